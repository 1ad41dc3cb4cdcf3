#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class Session;

// The report of a site brought over from the earlier program: per table, records read, imported
// and refused with the reason.
class LegacyReportDialog : public QDialog
{
    Q_OBJECT
public:
    LegacyReportDialog(const QStringList& lines, bool stored, const QString& vrelease, QWidget* parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};

namespace Forms {
// "Importa da Versione Precedente ...": the administrator names the folder of the earlier tables;
// they are read into the base off the window's thread, under a progress message, and the report
// follows. A base that holds data already is replaced only after a question.
void runLegacyImport(Session& session, QWidget* parent);
} // namespace Forms
