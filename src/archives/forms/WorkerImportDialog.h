#pragma once

#include "archives/WorkerInput.h"

#include <QDialog>

class EmployeeRegistry;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class Session;

// "Importa ...": the workers of a spreadsheet shown before they are stored, with every value the
// registry would refuse named by row and column; "Alt+C" stores them, each with a new code.
class WorkerImportDialog : public QDialog
{
    Q_OBJECT
public:
    WorkerImportDialog(Session& session, EmployeeRegistry& registry, const QString& file, QWidget* parent = nullptr);
    int storedCount() const { return m_stored; }
    const WorkerInput::SheetCheck& check() const { return m_check; }

private:
    void confirm();

    Session& m_session;
    EmployeeRegistry& m_registry;
    WorkerInput::SheetCheck m_check;
    QTableWidget* m_table = nullptr;
    QPlainTextEdit* m_refused = nullptr;
    QPushButton* m_confirm = nullptr;
    int m_stored = 0;
};

namespace Forms {
// The file chosen (FILE.xlsx or FILE.csv), then the preview. Returns how many workers were stored.
int runWorkerImport(Session& session, EmployeeRegistry& registry, QWidget* parent);
} // namespace Forms
