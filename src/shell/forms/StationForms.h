#pragma once

#include "common/OpenWork.h"
#include "common/Result.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class Session;

// "access": the session-start form, before the information base is opened.
class SessionStartForm : public QDialog
{
    Q_OBJECT
public:
    explicit SessionStartForm(Session& session, QWidget* parent = nullptr);
    bool settingsChosen() const { return m_settings; }

private:
    Session& m_session;
    OpenWorkList::Registration m_openWork;
    bool m_settings = false;
};

// "topgate": the splash under the login.
class SplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit SplashForm(Session& session, QWidget* parent = nullptr);
};

// "sets": the station settings, bound to the station record's buffer.
class StationSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit StationSettingsForm(Session& session, QWidget* parent = nullptr);
    // The closing sequence of the "Alt+X" button: work year to the session, the backup folder kept
    // off the information base, the station record stored (a failure is said; the edits stay).
    void closeWithSequence();

private:
    QLineEdit* addFolderRow(class QGridLayout* grid,
        int row,
        const QString& label,
        const QString& field,
        const QString& pickName,
        const QString& tip);
    void chooseFolder(QLineEdit* edit, const QString& field);
    // Writes an accepted address into the station buffer; a refused one leaves the buffer as it was.
    Result<void> storeAddress(const QString& typed);

    Session& m_session;
    OpenWorkList::Registration m_openWork;
};

// A year box as the station forms show it: four digits, blank when 0.
QLineEdit* makeYearBox(QWidget* parent, qint64 value);

namespace Forms {
// Session start (access/sets) and splash (topgate).
void runSessionStart(Session& session, QWidget* parent);
// The splash belongs to the main window: the login over that window must not bury it.
QWidget* showSplash(Session& session, QWidget* mainWindow);
void runStationSettings(Session& session, QWidget* parent); // sets
} // namespace Forms
