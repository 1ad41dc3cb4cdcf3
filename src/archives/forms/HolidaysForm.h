#pragma once

#include "common/Answer.h"

#include <QDate>
#include <QDialog>

class Cursor;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordListModel;
class Session;

// "usm_lmh": the archive of local and movable holidays. Browses the shared lmh table in date or
// description order; adds (one after the other), modifies and deletes holidays, refusing a date
// already present.
class HolidaysForm : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Looking, Editing, Adding };

    explicit HolidaysForm(Session& session, QWidget* parent = nullptr);
    ~HolidaysForm() override;

    Mode mode() const { return m_mode; }
    Answer answer() const { return m_answer; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setMode(Mode mode);
    void redraw();
    void showCurrent();
    void orderBy(const QString& tag);
    void rowChosen(const QModelIndex& index);

    void addEntity();
    void modifyEntity();
    void deleteEntity();
    void confirm();
    void annul();
    void closeWith(Answer answer);

    // The date typed in the date box; false (after telling the user) when it is missing or wrong.
    bool enteredDate(QDate& date);

    Session& m_session;
    Cursor& m_lmh;
    Mode m_mode = Mode::Looking;
    Answer m_answer = Answer::Fail;
    qint64 m_editingId = 0;
    QDate m_editingDate;
    QString m_editingDesc;

    RecordListModel* m_model;
    QTableView* m_list;
    QLineEdit* m_date;
    QLineEdit* m_desc;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    QPushButton* m_confirm;
    QPushButton* m_annul;
    QPushButton* m_exitClose;
    QPushButton* m_closeSelect;
};
