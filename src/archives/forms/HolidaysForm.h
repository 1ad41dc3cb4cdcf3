#pragma once

#include "archives/HolidayArchive.h"
#include "common/Answer.h"
#include "common/OpenWork.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordListModel;
class Session;

// "usm_lmh": the archive of local and movable holidays, a view over HolidayArchive. Browses the
// shared lmh table in date or description order; adds (one after the other), modifies and deletes.
class HolidaysForm : public QDialog
{
    Q_OBJECT
public:
    using Mode = HolidayArchive::Mode;

    explicit HolidaysForm(Session& session, QWidget* parent = nullptr);
    ~HolidaysForm() override;

    Mode mode() const { return m_archive.mode(); }
    Answer answer() const { return m_answer; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setMode(); // the buttons and boxes of the archive's mode
    void redraw();
    void showCurrent();
    void orderBy(const QString& tag);
    void rowChosen(const QModelIndex& index);

    bool allowed(int position); // the session's right, or its refusal shown
    void addEntity();
    void modifyEntity();
    void deleteEntity();
    void confirm();
    void annul();
    void closeWith(Answer answer);
    // The national holidays of a year the user names, added at once.
    void addNational();

    // The date typed in the date box; false (after telling the user) when it is missing or wrong.
    bool enteredDate(QDate& date);

    Session& m_session;
    HolidayArchive m_archive;
    OpenWorkList::Registration m_openWork;
    Answer m_answer = Answer::Fail;

    RecordListModel* m_model;
    QTableView* m_list;
    QLineEdit* m_date;
    QLineEdit* m_desc;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    QPushButton* m_national;
    QCheckBox* m_every;
    QPushButton* m_confirm;
    QPushButton* m_annul;
    QPushButton* m_exitClose;
    QPushButton* m_closeSelect;
};
