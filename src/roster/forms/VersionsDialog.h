#pragma once

#include "roster/CardVersions.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class Session;

// "versioni": the versions of a closed month, oldest first; the cells that changed from the version
// before the one chosen; its archived printouts saved again, byte for byte, once their hash holds.
class VersionsDialog : public QDialog
{
    Q_OBJECT
public:
    VersionsDialog(Session& session,
        int anno,
        int mese,
        const QVector<CardVersions::Version>& versions,
        QWidget* parent);

    QTableWidget* table() const { return m_table; }
    QTableWidget* changes() const { return m_changes; }
    // Saves the archived file of the chosen version where the user says (FileChoice).
    void saveFile(CardVersions::File which);
    // Reads the month's versions and shows them; a failed read is shown as a message instead.
    static void run(Session& session, QWidget* parent, int anno, int mese);

private:
    void showChanges();
    int chosen() const; // the version of the selected row; 0 when none

    Session& m_session;
    int m_anno;
    int m_mese;
    QVector<CardVersions::Version> m_versions;
    QTableWidget* m_table = nullptr;
    QTableWidget* m_changes = nullptr;
    QLabel* m_changesTitle = nullptr;
};
