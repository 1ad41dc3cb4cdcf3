#pragma once

#include "common/Result.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class Session;

// "primoavvio": what a station without an information base offers instead of a message and the
// exit: a new base, one that is already there, or the demonstration base.
class FirstDayForm : public QDialog
{
    Q_OBJECT
public:
    FirstDayForm(Session& session, const Error& why, QWidget* parent = nullptr);

private:
    void create();
    void useExisting();
    void demo();

    Session& m_session;
};

// "nuovabase", "basesistente", "basedemo": the place and, for a new base, the organisations and the
// administrator's password typed twice. Each runs the same core call as its brivo-cli command and
// closes only when it succeeded; a refusal is said and the boxes keep what was typed.
class FirstDayBaseDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Create, UseExisting, Demo };
    FirstDayBaseDialog(Session& session, Kind kind, QWidget* parent = nullptr);
    // What was done, to tell the user once the dialog is closed.
    const QStringList& done() const { return m_done; }

private:
    void confirm();

    Session& m_session;
    Kind m_kind;
    QLineEdit* m_place = nullptr;
    QLineEdit* m_orga = nullptr;
    QLineEdit* m_orga01 = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_again = nullptr;
    QStringList m_done;
};

namespace Forms {
// Opens the station table; a damaged one is repaired first (what can be read is kept, and the user
// is told what was done). The error when it cannot be opened even so.
Result<void> openStationAtStart(Session& session, QWidget* parent);
// Opens the information base the station names. When none is there, the first-day form is offered
// until one opens (the station record is read again) or the user leaves. Empty when the base is
// open; otherwise the program's exit code (0 when the user chose to leave).
std::optional<int> openInfoBaseAtStart(Session& session, QWidget* parent);
} // namespace Forms
