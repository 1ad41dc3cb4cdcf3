#pragma once

#include "archives/EmployeeRegistry.h"
#include "archives/FinderSearch.h"
#include "common/Answer.h"

#include <QDialog>

class Cursor;
class QLineEdit;
class QTableView;
class RecordListModel;
class Session;

// "fis_employee": picks a worker by typing the beginning of the name. Leaves the shared employee
// table in name order (v2): on the chosen worker after ENTER, on the worker current before opening
// after ESC or the close box.
class EmployeeFinder : public QDialog
{
    Q_OBJECT
public:
    // ByName starts on the first worker whose name key begins with `text`, First on the first worker.
    EmployeeFinder(Session& session, FinderSearch::SeekMode seekMode, const QString& text, QWidget* parent = nullptr);

    Answer answer() const { return m_answer; }
    const FinderSearch& search() const { return m_search; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { cancel(); }
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void handle(int code);
    void followTable();
    void cancel();

    Cursor& m_employee;
    EmployeeRegistry m_registry; // looking only: the seeks by name
    qint64 m_before = 0;
    Answer m_answer = Answer::Fail;
    bool m_done = false;
    FinderSearch m_search;
    RecordListModel* m_model;
    QTableView* m_list;
    QLineEdit* m_text;
};
