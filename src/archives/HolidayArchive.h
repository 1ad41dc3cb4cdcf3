#pragma once

#include "common/OpenWork.h"
#include "common/Result.h"
#include "infobase/EditScope.h"
#include "infobase/Record.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class Cursor;
class Database;

// The archive of local and movable holidays (table lmh): the one editor the holidays form and
// brivo-cli share. It browses the shared lmh cursor and adds, modifies and deletes holidays under
// one rule, no two holidays on one date, checked inside the write so that two stations cannot store
// the same date. Whether there is unsaved work is the mode: Editing and Adding hold an open edit.
// The cursor is borrowed and must outlive the archive; an edit still open when it goes is dropped.
class HolidayArchive : public OpenWork
{
public:
    using Mode = EditMode;

    explicit HolidayArchive(Cursor& lmh);
    ~HolidayArchive() override;
    HolidayArchive(const HolidayArchive&) = delete;
    HolidayArchive& operator=(const HolidayArchive&) = delete;

    Mode mode() const override { return m_mode; }

    // Browsing: the list in the order of a tag ("hdate" or "hdesc") and the current holiday.
    Result<void> orderBy(const QString& tag); // then on the first row
    void first();
    bool goTo(qint64 id);
    bool atEnd() const;
    qint64 currentId() const; // 0 at end of list
    const Record& current() const;
    QVector<Record> rows() const;

    // The deletion question for the current holiday; "Non è stata effetuata alcuna selezione."
    // (ErrorKind::NotFound) when there is none.
    Result<QString> deleteQuestion() const;
    // What becomes of the every-year mark of a holiday deleted: it passes to the same day of the next
    // year (that year's row is added when missing), or the holiday stops coming back.
    enum class Recurrence { MovesOn, Ends };
    // Deletes the current holiday at once, and its mark as asked, in one write; on failure nothing is
    // left buffered. Returns the date the mark passed to, invalid when it had none or it ended.
    Result<QDate> removeCurrent(Recurrence recurrence = Recurrence::MovesOn);

    // The every-year marks of the stored holidays, read again (the list shows them beside each row);
    // a failed read keeps those read before.
    Result<void> readMarks();
    // Whether the holiday of `date` comes back every later year, as last read or written here.
    bool everyYear(const QDate& date) const { return m_everyYear.contains(date); }
    // For the current holiday when it comes back every year: the question whether its deletion ends
    // the repetition ("La festività del ... torna ogni anno. ..."); nothing for any other holiday.
    std::optional<QString> recurrenceQuestion() const;

    // The national holidays of `year` missing from the list, added at once, the list read again in
    // date order; how many were added. Refused while an edit is open.
    Result<int> addNational(int year);
    // The year the national holidays are first offered for: the current holiday's, else the work year
    // (when known), else this year.
    int nationalYear(int workYear) const;

    // Adding begins an edit with empty values.
    void startAdding();
    // Editing the current holiday; refused like deleteQuestion() when there is none.
    Result<void> startEditing();
    // Writes the values typed. Success goes back to Looking on the holiday stored. Refusals keep the
    // mode and the edit: an invalid date ("Informazioni incomplete.", ErrorKind::Invalid) or one
    // another holiday has ("Codice già presente.", ErrorKind::DuplicateKey). A failed write keeps an
    // addition open; a modification goes back to Looking, and so does one whose holiday another
    // station deleted meanwhile (ErrorKind::NotFound).
    Result<void> confirm(const QDate& date, const QString& description);
    // The values typed so far, for a confirm asked from outside (the end of work): the same steps.
    void setEntry(const QDate& date, const QString& description);
    // Whether the holiday being typed comes back every later year: stored by the confirm in the same
    // write as the holiday (a moved holiday takes its mark along). Unset, the marks stay as they are.
    void setEveryYearEntry(bool everyYear) { m_entryEveryYear = everyYear; }
    Result<void> confirm() override;
    // Drops the edit and goes back to Looking.
    void annul();
    void discard() override { annul(); }

    // One holiday added or deleted at once (brivo-cli): the same steps as the form's.
    Result<void> add(const QDate& date, const QString& description, bool everyYear = false);
    // ErrorKind::NotFound when no holiday has that date.
    Result<QDate> remove(const QDate& date, Recurrence recurrence = Recurrence::MovesOn);

    // "dd-mm-yyyy", the way the forms show dates; empty for an invalid date.
    static QString dateText(const QDate& date);
    // A date typed as dd-mm-yyyy or yyyy-mm-dd (also with '/' or '.'); invalid otherwise.
    static QDate parseDate(const QString& text);
    // The date of the form's date box (blanks where nothing was typed): "Informazioni incomplete."
    // when empty, "Data non valida." when it is no calendar date (both ErrorKind::Invalid).
    static Result<QDate> typedDate(const QString& text);
    // The deletion question: "Conferma l'eliminazione di ", a line break, date, " - ", description, " ?".
    static QString deleteQuestion(const QDate& date, const QString& description);

    // The local and movable holidays stored for one month: the one reader of them, for the card, its
    // prints and brivo-cli. A failed read is an error, never an empty month.
    static Result<QSet<QDate>> monthHolidays(const Database& db, int year, int month);
    // Whether a stored holiday other than `exceptId` falls on `date`.
    static Result<bool> dateTaken(const Database& db, const QDate& date, qint64 exceptId = 0);
    // The unique-date rule as a check run inside a commit's write: "Codice già presente." with
    // ErrorKind::DuplicateKey when another holiday has the date.
    static std::function<Result<void>()> uniqueDate(const Database& db, const QDate& date, qint64 exceptId = 0);

private:
    void backToLooking();
    // The mark just stored for `date`, when one was asked.
    void marked(const QDate& date, const std::optional<bool>& everyYear);

    Cursor& m_lmh;
    Mode m_mode = Mode::Looking;
    std::optional<EditScope> m_edit;
    qint64 m_editingId = 0; // the holiday modified, or the row appended for an addition
    std::optional<bool> m_entryEveryYear;
    QSet<QDate> m_everyYear;
    QDate m_entryDate;
    QString m_entryDescription;
};
