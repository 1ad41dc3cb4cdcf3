#pragma once

#include "common/OpenWork.h"
#include "common/Result.h"
#include "infobase/EditScope.h"
#include "infobase/Record.h"
#include "roster/Assignment.h"
#include "common/DayArray.h"
#include "roster/MonthGrid.h"
#include "archives/MonthWishes.h"
#include "roster/Planner.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

class Cursor;
class Database;

// One entry of the navigation list: " 09 - 2019" for September 2019.
struct NavEntry
{
    QString NavKey;
    int anno = 0;
    int mese = 0;
};

// One row of the workers offered by the duty slots.
struct WorkerEntry
{
    QString cono; // display name
    qint64 codice = 0;
};

// A cell of the card that this station and another one both changed, to different values. The card
// note is the cell of page 0, day 0, column 0.
struct ContestedCell
{
    char page = 'A'; // 'A', 'B', or 0 for the card note
    int day = 0;
    int column = 0; // 1-4, 6, 7 of the day arrays
    QString mine; // as this station's user left it
    QString theirs; // as the other station stored it
};

// The month card on display and every command on it, for the roster form and the command line
// alike. It works in place on the shared monthcrd and employee cursors and on the day arrays it is
// given (the session's wt, wtk, dd). Whether there is unsaved work is the mode: anything other than
// Looking holds an open transaction whose changes live only in the arrays and the cursor's buffer.
class Workcard : public OpenWork
{
public:
    using Mode = EditMode;

    Workcard(Database& db, Cursor& monthcrd, Cursor& employee, DayArray& wt, DayArray& wtk, DayLabels& dd);
    // What a card works on and who works on it: the session hands over its own (Session::cardParts).
    struct Parts
    {
        Database& db;
        Cursor& monthcrd;
        Cursor& employee;
        DayArray& wt;
        DayArray& wtk;
        DayLabels& dd;
        QString user;
        QString station; // who the history names beside the user
        bool mayNew = true;
        bool mayModify = true;
        bool mayKill = true;
    };
    explicit Workcard(const Parts& parts);

    // Author of the stamps and what the user may do (gs_username, gs_new, gs_modify, gs_kill).
    QString user;
    QString station;
    bool mayNew = true;
    bool mayModify = true;
    bool mayKill = true;

    // Builds Worker and NavList, mode Looking, monthcrd in order v1; the current card is not moved.
    Result<void> load();

    Mode mode() const override { return m_mode; }
    const QVector<WorkerEntry>& workers() const { return m_workers; }
    const QVector<NavEntry>& navList() const { return m_nav; }
    int navTotal() const { return int(m_nav.size()); }
    int navCurrent() const { return m_navCurrent; } // 1-based, as the counter shows it
    int navEntry() const { return m_navEntry; } // 0-based current entry of the list
    bool navBeforeFirst() const { return m_navBof; }
    QString navIndex() const; // NavKey of the current entry

    // The card on display (a blank record when there is none).
    const Record& card() const;
    int year() const;
    int month() const;
    const MonthLabels& labels() const { return m_labels; }
    // The day rows of organisation A ('A') or B, as the arrays hold them now.
    const DayArray& days(char page) const { return page == 'A' ? m_wt : m_wtk; }
    Cursor& monthcrd() const { return m_monthcrd; }
    Database& database() const { return m_db; }
    Cursor& employee() const { return m_employee; }

    // Moving in Looking. Previous goes to newer months, Next to older ones. The result says which
    // message the form shows; the card is moved and loaded either way.
    enum class Move { Moved, FirstCard, LastCard };
    Move previous();
    Move next();
    // The navigation box: makes entry `index` current without touching the counter; the form then
    // calls showNavEntry() when the box loses the focus. Refused outside Looking.
    bool chooseNavEntry(int index);
    void showNavEntry(); // MoveToCard + GetData + ShowMonth

    void MoveToCard();
    void GetData();
    bool RecordData();
    const MonthLabels& ShowMonth(); // labels, dd, holiday flags and absences of the current card
    // The absence that covers day `day` for the worker a card cell names ("Malattia dal 03-02-2025 al
    // 07-02-2025"); empty when that worker is at work or the cell names nobody. As read by ShowMonth.
    QString absenceOf(int day, const QString& cell) const;
    // The station the history rows name: the session's, else this machine's user and host.
    QString historyStation() const;
    // The month's wishes of each worker by his display name, as read by ShowMonth.
    const QHash<QString, MonthWishes>& wishes() const { return m_wishes; }
    // The hard wish ("Non disponibile ...") that keeps the worker a cell names off that day; empty
    // when none.
    QString unavailableOf(int day, const QString& cell) const;
    // The stored card of the month before the card on display, as ShowMonth read it; nullptr when that
    // month has no card (or it could not be read).
    struct MonthBefore
    {
        DayArray wt, wtk;
    };
    const MonthBefore* monthBefore() const { return m_before ? &*m_before : nullptr; }
    // While one lives, ShowMonth reads what it takes from the base around the card (the local
    // holidays, the absences and wishes, the month before) once per month shown: a move that shows the card and
    // then redraws it reads them once. Only for a command that changes none of them.
    class ReadOnce
    {
    public:
        explicit ReadOnce(Workcard& card)
            : m_card(card)
        {
            ++m_card.m_readOnce;
        }
        ~ReadOnce()
        {
            if (--m_card.m_readOnce == 0)
                m_card.m_readFor.reset();
        }
        ReadOnce(const ReadOnce&) = delete;
        ReadOnce& operator=(const ReadOnce&) = delete;

    private:
        Workcard& m_card;
    };
    // Makes current the card of that year and month; false when there is none.
    bool goToCard(int year, int month);
    // Re-reads the current card from storage (another station's change shows) and loads the arrays.
    void reload();

    // Edits of the card's own fields, refused (false) in Looking; a year outside 1..9999 is refused.
    bool setYear(int year);
    bool setMonth(int month);
    bool setNote(const QString& note);
    // A day cell of organisation A (page 'A') or B; the note column keeps 39 characters.
    bool setCell(char page, int day, int column, const QString& value);

    // Commands. Each begin* opens the session transaction and changes the mode.
    Result<void> beginNew(const QDate& today); // the card of today's year and month
    Result<void> beginNextMonth(); // the month after the card on display
    Result<void> beginModify();
    // The whole-staff generation into the arrays only (after the new-card question); a worker away
    // is taken out of the slots of his days away, whoever put him there.
    Result<void> generateIntoArrays();
    // Stores the arrays with stamps and howmany. Refused with "Scheda Lavoro Mensile già presente."
    // (ErrorKind::DuplicateKey) when another card has the year and month; a failed commit keeps the
    // mode, the buffer, the arrays and the transaction.
    Result<void> confirm(const QDateTime& now);
    void annul();
    // The confirm of the end of work, at the present time, and its way out.
    Result<void> confirm() override;
    void discard() override { annul(); }
    // Marks the card deleted and moves to the one before it in v1 order; rolled back on failure.
    Result<void> deleteCurrent();
    // The generation command in Looking: whole staff, store, stamps, commit; rolled back and the
    // arrays reloaded from the stored card on failure.
    Result<void> makeTurn(const QDateTime& now);
    // A new card (Adding only) takes the duties of the stored card of that month, weekday on weekday
    // (CardCopy), but for a worker away on a day; its day notes and card note stay. NotFound when
    // that month has no card.
    Result<void> copyFrom(int year, int month);
    // The same from the month before the card being added.
    Result<void> copyPrevious();
    // One worker into the arrays (edit modes only); ErrorKind::NotFound when no worker has the code.
    Result<void> addWorker(qint64 code);

    // After another station stored the card being modified (the confirm failed with Conflict): the
    // card as stored now becomes the one edited, and this station's own changes since the edit began
    // are applied on top of it. A cell changed on one side only takes that side's value; a cell both
    // changed to different values keeps this station's value and is listed for the user to choose.
    // The year and the month follow the same rule, this station's change winning. NotFound when the
    // card was deleted meanwhile; nothing changes then, nor on any other failure.
    Result<QVector<ContestedCell>> reloadAndReapply();
    // What an edit step changes: the day texts of both organisations, the card note, the year and the
    // month. The form keeps these for undo and redo.
    struct EditState
    {
        DayArray wt, wtk;
        QString annota;
        qint64 anno = 0;
        qint64 mese = 0;
        bool operator==(const EditState&) const = default;
    };
    EditState editState() const;
    // Puts the card back to a state taken during this edit; refused (false) in Looking.
    bool restore(const EditState& state);

    // The value chosen for a contested cell: the other station's or this station's own.
    bool choose(const ContestedCell& cell, bool theirs);

    // Who stored the card being modified last, for the user whose confirm it made fail: its stamp and
    // the station its history names; `deleted` when it is no longer stored.
    struct LastSave
    {
        bool deleted = false;
        QString user;
        QString station;
        QDateTime when;
    };
    Result<LastSave> lastSave() const;

    // Whether the edit under way changed anything since it began (or since its last reload): a cell,
    // the card note, the year or the month.
    bool hasChanges() const;
    // The filled cells of the card on display that the whole-staff generation would change: the hand
    // work it would replace. The arrays are left as they are.
    Result<int> generationReplaces();
    // The whole-staff generation inside a modification (Editing only), stored by its confirm as a
    // generation.
    Result<void> generateInEdit();

    static inline const QString kDuplicate = QStringLiteral("Scheda Lavoro Mensile già presente.");
    static inline const QString kBadYear = QStringLiteral("Anno non valido: indicare un anno da 1 a 9999.");
    static inline const QString kBadMonth = QStringLiteral("Mese non valido: indicare un mese da 1 a 12.");
    // The years a card can have: the calendar has no year 0 and the key keeps four digits.
    static bool validYear(int year) { return year >= 1 && year <= 9999; }
    // kBadYear or kBadMonth (ErrorKind::Invalid) for a year or month no card can have.
    static Result<void> checkPeriod(int year, int month);

    // A card of that month, generated from the staff's patterns and stored (demo and set-up).
    static Result<void> createGenerated(Database& db, int year, int month, const QString& user);

private:
    Result<void> beginAdding(int year, int month);
    Result<qint64> duplicates() const;
    void setNavTo(int entry);
    void syncNavToCard(); // the entry of the card on display, when the list has one
    QSet<QDate> localHolidays() const;
    // Inside the card's write: the cells this write changes against `before` (blank for a new card).
    Result<void> writeHistory(const Record& before, const QString& evento, const QDateTime& now);
    // The stored card as this write finds it, read under the write's lock.
    Result<Record> storedCard() const;
    // The card as it stood when this modification began (or was last reloaded), which the write's
    // row-version test requires the stored card to be; the stored card when the two versions differ.
    Result<Record> editedFrom() const;
    void loadAbsences(); // and the wishes
    void loadWishes();
    void loadMonthBefore();
    // Empties the duty slots of the card's days that name a worker away that day.
    void dropAbsentees();

    Database& m_db;
    Cursor& m_monthcrd;
    Cursor& m_employee;
    DayArray& m_wt;
    DayArray& m_wtk;
    DayLabels& m_dd;
    Mode m_mode = Mode::Looking;
    std::optional<EditScope> m_edit; // open in Adding and Editing
    QVector<WorkerEntry> m_workers;
    QVector<NavEntry> m_nav;
    int m_navEntry = 0;
    int m_navCurrent = 1;
    bool m_navBof = true;
    qint64 m_baseHowmany = 0; // howmany when the edit began: a repeated confirm adds 1 only once
    Record m_base; // the card as read when the edit began (or last reloaded): what "changed" means
    QVector<ContestedCell> m_contested; // of the last reload: the other station's values a confirm may replace
    QString m_editEvent; // what the confirm of a modification records: a modification or a generation
    MonthLabels m_labels {};
    QHash<int, QHash<QString, QString>> m_absent; // day -> upper-case display name -> absence
    std::optional<MonthBefore> m_before;
    QHash<QString, MonthWishes> m_wishes; // display name -> wishes of the month
    QVector<Planner::Cell> m_copiedLocks; // the locks a copy brings to the card being added
    QSet<QDate> m_holidays; // the local holidays of the month, as ShowMonth read them
    int m_readOnce = 0;
    std::optional<std::pair<int, int>> m_readFor; // year and month read under a ReadOnce
};
