#pragma once

#include "archives/WishArchive.h"

#include <QVector>
#include <QWidget>

class Database;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class StrictDateBox;

// The page "Desideri" of the worker registry: the days the worker on display asks to be off or on a
// kind of duty, added and deleted one at a time through WishArchive, each stored at once. Only while
// the registry is browsing, and each command only with its right (insert, delete), as the absences.
class WishPage : public QWidget
{
    Q_OBJECT
public:
    explicit WishPage(Database& db, QWidget* parent = nullptr);

    // The worker whose wishes show (0: none) and what the user may do; reloads the list.
    void showWorker(qint64 codice, bool browsing, bool mayAdd, bool mayDelete);
    const QVector<Wish>& wishes() const { return m_wishes; }
    // The year a day is expected near (the session's work year); beyond two years either way the
    // page asks before storing it.
    void setWorkYear(int year) { m_workYear = year; }

    void addWish();
    void deleteWish();

private:
    void reload(const QDate& select = {});
    void rowChosen();
    void enableCommands();

    Database& m_db;
    qint64 m_codice = 0;
    int m_workYear = 0;
    bool m_browsing = false;
    bool m_mayAdd = false;
    bool m_mayDelete = false;
    QVector<Wish> m_wishes;

    QTreeWidget* m_list = nullptr;
    StrictDateBox* m_day = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
};
