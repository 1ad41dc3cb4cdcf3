/*
 * Keeps the holidays on a borrowed cursor and adds, changes and deletes them one edit at a time.
 * startAdding() or startEditing() leaves Looking, confirm() writes the entry and annul() drops it;
 * add() and remove() run the whole course in one call. The commits carry a callback that brings
 * the yearly marks along in the same write. m_everyYear holds those marks in memory: readMarks()
 * fills it, and deletes and confirmed entries change it only after their commit has succeeded.
 */
#include "archives/HolidayArchive.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "infobase/Cursor.h"
#include "archives/HolidayYears.h"
#include "infobase/Database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kHdate = Field::hdate;
const QString kHdesc = Field::hdesc;

// The edit stays open, as after a failed write: the user may try again.
Error fieldsNotSet()
{
    return Error { ErrorKind::Database,
        QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
        QStringLiteral("the holiday row did not take its fields") };
}
const QString kNoSelection = QStringLiteral("Non è stata effetuata alcuna selezione.");
} // namespace

HolidayArchive::HolidayArchive(Cursor& lmh)
    : m_lmh(lmh)
{
}

HolidayArchive::~HolidayArchive() = default;

Result<void> HolidayArchive::orderBy(const QString& tag)
{
    // The cursor goes to the first row even when the order is refused; the result still tells of
    // the refusal.
    auto r = m_lmh.setOrder(tag);
    m_lmh.first();
    return r;
}

void HolidayArchive::first() { m_lmh.first(); }

bool HolidayArchive::goTo(qint64 id) { return m_lmh.goTo(id); }

bool HolidayArchive::atEnd() const { return m_lmh.eof(); }

qint64 HolidayArchive::currentId() const { return m_lmh.recno(); }

const Record& HolidayArchive::current() const { return m_lmh.record(); }

QVector<Record> HolidayArchive::rows() const { return m_lmh.rows(); }

Result<QString> HolidayArchive::deleteQuestion() const
{
    if (m_lmh.eof() || !current().date(kHdate).isValid())
        return makeError(ErrorKind::NotFound, kNoSelection);
    return deleteQuestion(current().date(kHdate), current().trimmed(kHdesc));
}

Result<QDate> HolidayArchive::removeCurrent(Recurrence recurrence)
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Errore interno: modifica in corso."));
    if (m_lmh.eof())
        return makeError(ErrorKind::NotFound, kNoSelection);
    Database& db = *m_lmh.database();
    // Copied before markDeleted(), because the callback and the update of m_everyYear need them
    // once the row is marked.
    const QDate date = current().date(kHdate);
    const QString description = current().trimmed(kHdesc);
    EditScope edit(m_lmh);
    m_lmh.markDeleted();
    // A holiday entered again on that date later starts as a one-off; the mark goes on a year later
    // unless the user ended it.
    QDate movedTo;
    auto r = edit.commit({}, [&db, date, description, recurrence, &movedTo]() -> Result<void> {
        // A row without a valid date has no mark to carry on, so it is just deleted.
        if (!date.isValid())
            return {};
        auto next = HolidayYears::removedInsideWrite(db, date, description, recurrence == Recurrence::MovesOn);
        if (!next)
            return next.error();
        movedTo = next.value();
        return {};
    }); // a failed one is dropped as the scope goes
    if (!r)
        return r.error();
    m_everyYear.remove(date);
    if (movedTo.isValid()) {
        m_everyYear.insert(movedTo);
        (void)m_lmh.requery(); // the row of the next year may be new
    }
    return movedTo;
}

Result<void> HolidayArchive::readMarks()
{
    auto marked = HolidayYears::everyYearDates(*m_lmh.database());
    if (!marked)
        return marked.error();
    m_everyYear = marked.value();
    return {};
}

std::optional<QString> HolidayArchive::recurrenceQuestion() const
{
    if (m_lmh.eof())
        return std::nullopt;
    const QDate date = current().date(kHdate);
    if (!everyYear(date))
        return std::nullopt;
    return QStringLiteral("La festività del %1 torna ogni anno.\nTerminare qui la ripetizione?\n"
                          "(Altrimenti la ripetizione passa al %2.)")
        .arg(dateText(date), dateText(HolidayYears::nextYearsDay(date)));
}

Result<int> HolidayArchive::addNational(int year)
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Errore interno: modifica in corso."));
    auto added = HolidayYears::addNational(*m_lmh.database(), year);
    if (!added)
        return added;
    // Written past the cursor: it reads them again, in date order.
    (void)m_lmh.requery();
    (void)orderBy(kHdate);
    return added;
}

int HolidayArchive::nationalYear(int workYear) const
{
    // The year of the holiday on display wins, then a positive work year, then the current one:
    // with 25-12-2025 shown the answer is 2025 even if workYear is 2024.
    const QDate shown = m_lmh.eof() ? QDate() : current().date(kHdate);
    if (shown.isValid())
        return shown.year();
    return workYear > 0 ? workYear : Clock::today().year();
}

void HolidayArchive::startAdding()
{
    if (m_mode != Mode::Looking)
        return;
    // No row is appended yet: confirm() does that, and m_editingId at 0 tells it that none exists
    // so far.
    m_edit.emplace(m_lmh);
    m_mode = Mode::Adding;
    m_editingId = 0;
}

Result<void> HolidayArchive::startEditing()
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Errore interno: modifica in corso."));
    if (m_lmh.eof() || !current().date(kHdate).isValid())
        return makeError(ErrorKind::NotFound, kNoSelection);
    // Kept so that confirm() can go back to this row by its id, wherever the cursor stands by
    // then.
    m_editingId = m_lmh.recno();
    m_edit.emplace(m_lmh);
    m_mode = Mode::Editing;
    return {};
}

Result<void> HolidayArchive::confirm(const QDate& date, const QString& description)
{
    setEntry(date, description);
    return confirm();
}

void HolidayArchive::setEntry(const QDate& date, const QString& description)
{
    m_entryDate = date;
    m_entryDescription = description;
}

Result<void> HolidayArchive::confirm()
{
    const QDate date = m_entryDate;
    const QString description = m_entryDescription;
    if (m_mode == Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Errore interno: nessuna modifica in corso."));
    if (!date.isValid())
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    Database& db = *m_lmh.database();

    // Copied out because backToLooking() clears m_entryEveryYear before marked() needs it.
    const std::optional<bool> everyYear = m_entryEveryYear;
    // The date's rule, then its mark in the same write: a holiday never stays without the mark asked.
    const auto checkAndMark = [&db, date, description, everyYear](qint64 exceptId, const QDate& before) {
        // Builds the callback for one commit. The date is checked first, leaving out the row
        // exceptId. With no choice entered the marks stay as they are; otherwise a changed date
        // first loses its old mark: moving a holiday from 24-06 to 25-06 with the choice true
        // unmarks 24-06 and marks 25-06.
        return [&db, date, description, everyYear, exceptId, before]() -> Result<void> {
            if (auto r = uniqueDate(db, date, exceptId)(); !r)
                return r;
            if (!everyYear)
                return {};
            if (before.isValid() && before != date) {
                if (auto r = HolidayYears::markInsideWrite(db, before, {}, false); !r)
                    return r;
            }
            return HolidayYears::markInsideWrite(db, date, description, *everyYear);
        };
    };

    if (m_mode == Mode::Adding) {
        // A retry after a failed write fills the row appended the first time.
        if (m_editingId == 0 || !m_lmh.goTo(m_editingId)) {
            m_lmh.append();
            m_editingId = m_lmh.recno();
        }
        if (!m_lmh.setValues({ { kHdate, date }, { kHdesc, description.trimmed().toUpper() } }))
            return fieldsNotSet();
        // On failure the mode stays Adding and the edit stays open, so confirm() can be called
        // again or annul() can end it.
        if (auto r = m_edit->commit({}, checkAndMark(0, QDate())); !r)
            return r;
        backToLooking();
        marked(date, everyYear);
        return {};
    }

    // Deleted meanwhile by another station: nothing is left to modify.
    if (auto still = db.readRow(m_lmh.def(), m_editingId); !still || !m_lmh.goTo(m_editingId)) {
        backToLooking();
        (void)m_lmh.requery();
        return makeError(ErrorKind::NotFound, QStringLiteral("Registrazione non più presente."));
    }
    // Read from the table rather than the cursor, whose buffer may still hold the date of a
    // refused try; the mark to clear is that of the stored date.
    const auto stored = db.readRow(m_lmh.def(), m_editingId);
    const QDate before = stored ? stored.value().date(kHdate) : QDate();
    if (!m_lmh.setValues({ { kHdate, date }, { kHdesc, description.trimmed().toUpper() } }))
        return fieldsNotSet();
    auto r = m_edit->commit({}, checkAndMark(m_editingId, before));
    // Only a taken date keeps the edit open, so that another can be entered. Any other failed
    // commit ends it here, unlike in Adding.
    if (!r && r.kind() == ErrorKind::DuplicateKey)
        return r;
    backToLooking();
    if (r) {
        if (everyYear && before.isValid() && before != date)
            m_everyYear.remove(before);
        marked(date, everyYear);
    }
    return r;
}

void HolidayArchive::marked(const QDate& date, const std::optional<bool>& everyYear)
{
    // Brings m_everyYear in line after a commit: an unset choice changes nothing, false takes the
    // date out, true puts it in.
    if (!everyYear)
        return;
    if (!*everyYear) {
        m_everyYear.remove(date);
        return;
    }
    m_everyYear.insert(date);
    // The later years already filled received the holiday too, past the cursor.
    (void)m_lmh.requery();
}

void HolidayArchive::annul() { backToLooking(); }

void HolidayArchive::backToLooking()
{
    m_edit.reset(); // drops what the edit buffered unless it was committed
    m_mode = Mode::Looking;
    m_editingId = 0;
    // Cleared so that the choice made for one entry does not reach the next.
    m_entryEveryYear.reset();
}

Result<void> HolidayArchive::add(const QDate& date, const QString& description, bool everyYear)
{
    // A failed confirm() can leave the edit open for another try; this call makes none, so annul()
    // closes it. With everyYear false no choice is entered, and the marks are left alone.
    startAdding();
    if (everyYear)
        setEveryYearEntry(true);
    auto r = confirm(date, description);
    if (!r)
        annul();
    return r;
}

Result<QDate> HolidayArchive::remove(const QDate& date, Recurrence recurrence)
{
    // The seek needs date order, so the present order is put aside and set again whether or not
    // the holiday was found. The key is the date in digits: 1 May 2025 is sought as "20250501".
    const QString saved = m_lmh.order();
    if (auto r = m_lmh.setOrder(kHdate); !r)
        return r.error();
    Result<QDate> result = QDate();
    if (!m_lmh.seek(date.toString(QStringLiteral("yyyyMMdd")), Cursor::Match::Exact))
        result = makeError(ErrorKind::NotFound, QStringLiteral("Festività del %1 non presente.").arg(dateText(date)));
    else
        result = removeCurrent(recurrence);
    (void)m_lmh.setOrder(saved);
    return result;
}

QString HolidayArchive::dateText(const QDate& date) { return shownDate(date); }

QDate HolidayArchive::parseDate(const QString& text)
{
    // The place of the four-digit year tells the two forms apart: "1/5/2025" and "2025-5-1" both
    // give 1 May 2025. The patterns are anchored, so other text around a date is refused. A day
    // that does not exist, such as 31-02-2025, matches but gives an invalid QDate.
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QString t = text.trimmed();
    if (auto m = dayFirst.match(t); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (auto m = yearFirst.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

Result<QDate> HolidayArchive::typedDate(const QString& text)
{
    // A text of only dashes and blanks counts as incomplete rather than wrong. Otherwise blanks
    // are dropped before parsing: "1 -5 -2025" is read as "1-5-2025".
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    if (digits.trimmed().isEmpty())
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    QString typed = text;
    const QDate date = parseDate(typed.remove(QLatin1Char(' ')));
    if (!date.isValid())
        return makeError(ErrorKind::Invalid, QStringLiteral("Data non valida."));
    return date;
}

QString HolidayArchive::deleteQuestion(const QDate& date, const QString& description)
{
    return QStringLiteral("Conferma l'eliminazione di \n%1 - %2 ?").arg(dateText(date), description.trimmed());
}

Result<QSet<QDate>> HolidayArchive::monthHolidays(const Database& db, int year, int month)
{
    const QDate first(year, month, 1);
    // A month outside 1 to 12 gives an empty set, not an error.
    if (!first.isValid())
        return QSet<QDate>();
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE deleted = 0 AND %1 >= ? AND %1 <= ?").arg(Field::hdate, Table::lmh));
    q.addBindValue(db.toStorage(FieldType::Date, first));
    // The last day is the one before the first of the next month: for February 2024, 1 March less
    // one day is 29 February.
    q.addBindValue(db.toStorage(FieldType::Date, first.addMonths(1).addDays(-1)));
    if (!q.exec())
        return db.lastSqlError(Table::lmh, q.lastError().text());
    QSet<QDate> dates;
    while (q.next()) {
        const QDate d = Database::fromStorage(FieldType::Date, q.value(0)).toDate();
        if (d.isValid())
            dates.insert(d);
    }
    q.finish();
    return dates;
}

Result<bool> HolidayArchive::dateTaken(const Database& db, const QDate& date, qint64 exceptId)
{
    // Deleted rows do not count, so their date can be used again. exceptId leaves out the row
    // being edited, which may keep its own date; an add passes 0.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted = 0 AND %2 = ? AND %3 <> ?")
                           .arg(Table::lmh, Field::hdate, Field::id),
        { db.toStorage(FieldType::Date, date), exceptId });
    if (!n)
        return n.error();
    return n.value().toLongLong() > 0;
}

std::function<Result<void>()> HolidayArchive::uniqueDate(const Database& db, const QDate& date, qint64 exceptId)
{
    // The check runs when the returned function is called, not when it is made, so it sees the
    // table as it is at the write. db is held by reference and must outlive that function.
    return [&db, date, exceptId]() -> Result<void> {
        auto taken = dateTaken(db, date, exceptId);
        if (!taken)
            return taken.error();
        if (taken.value())
            return makeError(ErrorKind::DuplicateKey, QStringLiteral("Codice già presente."));
        return {};
    };
}
