#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

// Making a new information base: the administrator, the global options, and this station pointed at it.
struct InitOptions
{
    QString ibpath; // folder or postgresql:// URI; empty: the program folder
    QString adminPassword; // as typed; never stored in the clear
    QString orga = QStringLiteral("Organizzazione A");
    QString orga01 = QStringLiteral("Organizzazione B");
};

namespace Setup {
// Refuses (nothing changed) when an information base is already there or the password is empty.
Result<void> initInfoBase(const QString& programFolder, const InitOptions& options);
// Whether the information base holds the user AMMINISTRATORE (not deleted).
Result<bool> hasAdministrator(const QString& programFolder, const QString& ibpath);
// Gives an existing information base a user AMMINISTRATORE who can log in, and points this station
// at it: adds one when there is none; restores one that cannot log in (validity not covering today,
// no password, held back by failed attempts) with the new password and a validity from today to
// 31-12-2099. Refused, nothing changed, when he can log in already. Returns what was done, to show.
Result<QStringList> addAdministrator(const QString& programFolder, const InitOptions& options);
// init plus demo workers, holidays and options; returns the random administrator password.
// An empty adminPassword means a random one.
Result<QString> createDemo(const QString& programFolder, const QString& ibpath = {}, const QString& adminPassword = {});
QString randomPassword(int length = 10);
// Points this station at an information base that is already there (it must open and hold every
// table; nothing is created): the ibpath of the station record, and the backup folder moved off
// the base as the station settings do. Returns what may be shown of the place.
Result<QString> useInfoBase(const QString& programFolder, const QString& ibpath);
} // namespace Setup
