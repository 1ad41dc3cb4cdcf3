#include "roster/Workcard.h"

#include "archives/AbsenceArchive.h"
#include "archives/WishArchive.h"
#include "archives/HolidayArchive.h"
#include "archives/HolidayYears.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "common/Vocabulary.h"
#include "common/Workplace.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"
#include "roster/CardCopy.h"
#include "roster/CardHistory.h"
#include "roster/CardLocks.h"
#include "roster/CardStore.h"
#include "roster/CardVersions.h"
#include "roster/WorkerShifts.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>

namespace {
const QString kAnno = Field::anno;
const QString kMese = Field::mese;
const QString kV1 = QStringLiteral("v1");

Error refused() { return makeError(ErrorKind::Refused, QStringLiteral("Operazione non consentita all'utente.")); }

// The first card of a year brings its national holidays; a failure never stops the card, the year
// is filled at its next card instead.
void fillHolidays(Database& db, int year)
{
    if (auto r = HolidayYears::fillYear(db, year); !r)
        logFailure(r.error(), lcRoster());
}
} // namespace

Workcard::Workcard(Database& db, Cursor& monthcrd, Cursor& employee, DayArray& wt, DayArray& wtk, DayLabels& dd)
    : m_db(db)
    , m_monthcrd(monthcrd)
    , m_employee(employee)
    , m_wt(wt)
    , m_wtk(wtk)
    , m_dd(dd)
{
}

Workcard::Workcard(const Parts& parts)
    : Workcard(parts.db, parts.monthcrd, parts.employee, parts.wt, parts.wtk, parts.dd)
{
    user = parts.user;
    station = parts.station;
    mayNew = parts.mayNew;
    mayModify = parts.mayModify;
    mayKill = parts.mayKill;
}

Result<void> Workcard::load()
{
    // Narrow reads: the lists need a few columns, not the 62 day texts of every card.
    QSqlQuery q(m_db.sql());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %6 = 0 ORDER BY %5")
                    .arg(Field::codice, Field::tcognome, Field::tnome, Table::employee, Field::id)
                    .arg(Field::deleted)))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura dei turnisti non riuscita."), q.lastError().text());
    m_workers.clear();
    while (q.next())
        m_workers.push_back(
            { Assignment::displayName(q.value(1).toString(), q.value(2).toString()), q.value(0).toLongLong() });
    q.finish();

    if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %5 = 0 ORDER BY %1 DESC, %2 DESC, %4")
                    .arg(Field::anno, Field::mese, Table::monthcrd, Field::id)
                    .arg(Field::deleted)))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura delle schede non riuscita."), q.lastError().text());
    m_nav.clear();
    while (q.next()) {
        NavEntry e;
        e.anno = q.value(0).toInt();
        e.mese = q.value(1).toInt();
        e.NavKey = QStringLiteral(" %1 - %2").arg(e.mese, 2, 10, QLatin1Char('0')).arg(e.anno, 4, 10, QLatin1Char('0'));
        m_nav.push_back(e);
    }
    q.finish();

    // The box and the counter name the card shown (after an archive or a deletion that is not the
    // newest); the newest entry only when the card shown is not in the list.
    m_navEntry = 0;
    if (!m_monthcrd.eof()) {
        const int anno = int(m_monthcrd.record().integer(kAnno));
        const int mese = int(m_monthcrd.record().integer(kMese));
        for (int i = 0; i < m_nav.size(); ++i) {
            if (m_nav.at(i).anno == anno && m_nav.at(i).mese == mese) {
                m_navEntry = i;
                break;
            }
        }
    }
    m_navCurrent = m_nav.isEmpty() ? 0 : m_navEntry + 1;
    m_navBof = m_nav.isEmpty();
    m_mode = Mode::Looking;
    if (m_monthcrd.order() != kV1 || m_monthcrd.descending())
        return m_monthcrd.setOrder(kV1);
    return {};
}

QString Workcard::navIndex() const { return m_navEntry < m_nav.size() ? m_nav.at(m_navEntry).NavKey : QString(); }

const Record& Workcard::card() const { return m_monthcrd.record(); }

int Workcard::year() const { return int(card().integer(kAnno)); }

int Workcard::month() const { return int(card().integer(kMese)); }

// Sets the entry and its counter before the card is fetched, because MoveToCard may correct both
// when the card has gone.
void Workcard::setNavTo(int entry)
{
    m_navEntry = entry;
    m_navCurrent = m_nav.isEmpty() ? 0 : std::min(entry, navTotal() - 1) + 1;
    showNavEntry();
}

// Entry 0 is the newest card, so this goes towards newer ones. Reaching the start takes one extra
// step: from entry 1 the first call shows entry 0, the second just sets m_navBof and still says
// Moved, and the third says FirstCard.
Workcard::Move Workcard::previous()
{
    Move result = Move::Moved;
    int entry = m_navEntry;
    if (m_navBof) {
        result = Move::FirstCard;
    } else if (entry == 0) {
        m_navBof = true;
    } else {
        --entry;
    }
    setNavTo(entry);
    return result;
}

// Goes towards older cards. With three cards, a call from entry 1 shows entry 2 and says Moved;
// the next runs to 3, says LastCard and stays on 2.
Workcard::Move Workcard::next()
{
    Move result = Move::Moved;
    int entry = m_navEntry;
    if (entry >= navTotal()) {
        result = Move::LastCard;
        entry = navTotal() - 1;
    } else {
        m_navBof = false;
        if (++entry >= navTotal()) {
            result = Move::LastCard;
            entry = navTotal() - 1;
        }
    }
    // An empty list leaves entry at -1, which must not become the stored position.
    setNavTo(std::max(entry, 0));
    return result;
}

// Records the choice without fetching the card; showNavEntry does that. It refuses during an edit,
// when the cursor has to stay on the row being worked on.
bool Workcard::chooseNavEntry(int index)
{
    if (m_mode != Mode::Looking || index < 0 || index >= navTotal())
        return false;
    m_navEntry = index;
    m_navBof = false;
    return true;
}

// The order matters: GetData copies the row the cursor stands on, and ShowMonth takes year and
// month from that row.
void Workcard::showNavEntry()
{
    MoveToCard();
    GetData();
    ShowMonth();
}

void Workcard::MoveToCard()
{
    if (m_monthcrd.order() != kV1 || m_monthcrd.descending())
        logIfFailed(m_monthcrd.setOrder(kV1), lcRoster());
    if (m_navEntry < m_nav.size()) {
        const NavEntry& e = m_nav.at(m_navEntry);
        // A row another station deleted leaves the order while the seek lands on it: check what is current.
        if (m_monthcrd.seek(CardStore::cardKey(e.anno, e.mese), Cursor::Match::Exact) && year() == e.anno
            && month() == e.mese)
            return;
    }
    // Deleted since the list was built: the earliest card, which the box and the counter then name.
    m_monthcrd.first();
    syncNavToCard();
}

// Points box and counter at the card under the cursor. Without a match they stay as they were; if
// a month is listed twice, the first entry is taken.
void Workcard::syncNavToCard()
{
    if (m_monthcrd.eof())
        return;
    for (int i = 0; i < m_nav.size(); ++i) {
        if (m_nav.at(i).anno == year() && m_nav.at(i).mese == month()) {
            m_navEntry = i;
            m_navCurrent = i + 1;
            m_navBof = false;
            return;
        }
    }
}

bool Workcard::goToCard(int year, int month)
{
    if (m_monthcrd.order() != kV1 || m_monthcrd.descending())
        logIfFailed(m_monthcrd.setOrder(kV1), lcRoster());
    return m_monthcrd.seek(CardStore::cardKey(year, month), Cursor::Match::Exact) && this->year() == year
        && this->month() == month;
}

void Workcard::reload()
{
    // A row without an id, or one with pending changes, is not fetched again.
    if (const qint64 id = m_monthcrd.recno(); id > 0 && !m_monthcrd.isModified(id)) {
        m_monthcrd.goTo(id);
        if (m_monthcrd.recno() != id) {
            // Deleted elsewhere: the earliest card, as a move to a deleted card does.
            m_monthcrd.first();
            syncNavToCard();
        }
    }
    GetData();
    ShowMonth();
}

void Workcard::GetData() { CardStore::GetData(card(), m_wt, m_wtk); }

bool Workcard::RecordData() { return CardStore::RecordData(m_monthcrd, m_wt, m_wtk); }

QSet<QDate> Workcard::localHolidays() const
{
    auto dates = HolidayArchive::monthHolidays(m_db, year(), month());
    if (dates)
        return dates.value();
    // The month is still shown, with the national holidays only; the cause is not lost.
    logFailure(dates.error(), lcRoster());
    return {};
}

const MonthLabels& Workcard::ShowMonth()
{
    const std::pair<int, int> shown { year(), month() };
    if (m_readOnce == 0 || m_readFor != shown) {
        m_holidays = localHolidays();
        loadAbsences();
        loadMonthBefore();
        if (m_readOnce > 0)
            m_readFor = shown;
    }
    m_labels = MonthGrid::ShowMonth(year(), month(), m_holidays, m_wt, m_wtk, m_dd);
    return m_labels;
}

void Workcard::loadMonthBefore()
{
    m_before.reset();
    const QDate first(year(), month(), 1);
    if (!first.isValid())
        return;
    const QDate before = first.addMonths(-1);
    auto stored = CardStore::readMonthDays(m_db, before.year(), before.month());
    if (!stored) {
        // The card is still checked, on its own; the cause is not lost.
        logFailure(stored.error(), lcRoster());
        return;
    }
    if (stored.value().found)
        m_before = MonthBefore { stored.value().wt, stored.value().wtk };
}

void Workcard::loadWishes()
{
    m_wishes.clear();
    auto wishes = WishArchive::monthWishes(m_db, year(), month());
    if (!wishes) {
        // The card still shows, its wishes unchecked; the cause is not lost.
        logFailure(wishes.error(), lcRoster());
        return;
    }
    for (const WorkerEntry& w : std::as_const(m_workers)) {
        if (const auto it = wishes.value().constFind(w.codice); it != wishes.value().constEnd() && !it->isEmpty())
            m_wishes.insert(w.cono, *it);
    }
}

QString Workcard::unavailableOf(int day, const QString& cell) const
{
    const QString name = cell.trimmed();
    if (name.isEmpty())
        return {};
    for (auto it = m_wishes.cbegin(); it != m_wishes.cend(); ++it) {
        if (it.key().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return it->broken(day);
    }
    return {};
}

void Workcard::loadAbsences()
{
    loadWishes();
    m_absent.clear();
    auto absences = AbsenceArchive::monthAbsences(m_db, year(), month());
    if (!absences) {
        // The card still shows, unmarked; the cause is not lost.
        logFailure(absences.error(), lcRoster());
        return;
    }
    if (absences.value().isEmpty())
        return;
    const AbsenceArchive::MonthIndex index = AbsenceArchive::indexByDay(absences.value(), year(), month());
    // The card names workers, not codes: every worker of that name counts.
    for (const WorkerEntry& w : std::as_const(m_workers)) {
        const auto days = index.value(w.codice);
        for (auto it = days.cbegin(); it != days.cend(); ++it)
            m_absent[it.key()].insert(w.cono.toUpper(), it.value().describe());
    }
}

// The whole cell has to equal the display name, apart from case and surrounding blanks. An empty
// result means no known absence, which is also the answer when the absences could not be read.
QString Workcard::absenceOf(int day, const QString& cell) const
{
    const auto it = m_absent.constFind(day);
    if (it == m_absent.constEnd())
        return {};
    return it->value(cell.trimmed().toUpper());
}

Result<void> Workcard::checkPeriod(int year, int month)
{
    if (!validYear(year))
        return makeError(ErrorKind::Invalid, kBadYear);
    if (month < 1 || month > 12)
        return makeError(ErrorKind::Invalid, kBadMonth);
    return {};
}

// A month that already has a card is accepted here; confirm is where that is tested.
bool Workcard::setYear(int year)
{
    return m_mode != Mode::Looking && validYear(year) && m_monthcrd.setValue(kAnno, year);
}

bool Workcard::setMonth(int month)
{
    return m_mode != Mode::Looking && month >= 1 && month <= 12 && m_monthcrd.setValue(kMese, month);
}

bool Workcard::setNote(const QString& note)
{
    return m_mode != Mode::Looking && m_monthcrd.setValue(Field::annota, note);
}

// The range tests protect the arrays, which index with day - 1 and column - 1 unchecked. The
// holiday column is refused because ShowMonth owns the flags. Days beyond the end of the month are
// accepted, as the arrays have 31 rows for any month.
bool Workcard::setCell(char page, int day, int column, const QString& value)
{
    if (m_mode == Mode::Looking || day < 1 || day > DayArray::Days || column < 1 || column > DayArray::Columns
        || column == DayArray::HolidayColumn)
        return false;
    DayArray& days = page == 'A' ? m_wt : m_wtk;
    if (column == DayArray::Note) {
        // The note as the card keeps it: leading blanks dropped, then 39 characters.
        qsizetype lead = 0;
        while (lead < value.size() && value.at(lead).isSpace())
            ++lead;
        days.setText(day, column, value.mid(lead, CardStore::SlotWidth));
    } else {
        days.setText(day, column, value);
    }
    return true;
}

Result<void> Workcard::beginAdding(int year, int month)
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Una scheda è già in lavorazione."));
    if (!mayNew)
        return refused();
    if (auto r = checkPeriod(year, month); !r)
        return r;
    m_edit.emplace(m_monthcrd);
    m_mode = Mode::Adding;
    m_copiedLocks.clear();
    m_monthcrd.append();
    m_monthcrd.setValue(kAnno, year);
    m_monthcrd.setValue(kMese, month);
    m_baseHowmany = 0;
    m_base = card();
    m_contested.clear();
    fillHolidays(m_db, year);
    GetData();
    ShowMonth();
    return {};
}

Result<void> Workcard::beginNew(const QDate& today) { return beginAdding(today.year(), today.month()); }

// Follows the card on display, not the newest one: from 12-2024 it begins 01-2025.
Result<void> Workcard::beginNextMonth()
{
    if (m_monthcrd.eof()) // no card on display: there is no month to follow, take today's
        return beginNew(Clock::today());
    const int y = year(), m = month();
    return m == 12 ? beginAdding(y + 1, 1) : beginAdding(y, m + 1);
}

Result<void> Workcard::beginModify()
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Una scheda è già in lavorazione."));
    if (!mayModify)
        return refused();
    if (m_monthcrd.eof())
        return makeError(ErrorKind::NotFound, QStringLiteral("Nessuna scheda in visione."));
    // Said before the user types; the confirm asks again inside its write.
    if (auto r = CardVersions::refuseClosed(m_db, year(), month()); !r)
        return r;
    m_edit.emplace(m_monthcrd);
    m_mode = Mode::Editing;
    m_baseHowmany = card().integer(Field::howmany);
    m_base = card();
    m_contested.clear();
    m_editEvent = CardHistory::kModified;
    return {};
}

Result<void> Workcard::generateIntoArrays()
{
    if (auto r = checkPeriod(year(), month()); !r)
        return r;
    auto staff = Assignment::readStaff(m_db);
    if (!staff)
        return staff.error();
    if (auto r = Assignment::readAbsences(m_db, year(), month(), staff.value()); !r)
        return r;
    Assignment::generate(staff.value(), year(), month(), m_wt, m_wtk);
    // A worker away, or not available, keeps no slot of those days, not even one an earlier filling
    // gave him.
    dropAbsentees();
    return {};
}

void Workcard::dropAbsentees()
{
    loadAbsences();
    const int days = GetDaysOfMonth(year(), month());
    for (int day = 1; day <= days; ++day) {
        for (DayArray* array : { &m_wt, &m_wtk }) {
            for (int column : DayArray::SlotColumns) {
                const QString cell = array->text(day, column);
                if (!absenceOf(day, cell).isEmpty() || !unavailableOf(day, cell).isEmpty())
                    array->setText(day, column, QString());
            }
        }
    }
}

Result<void> Workcard::copyFrom(int fromYear, int fromMonth)
{
    if (m_mode != Mode::Adding)
        return makeError(ErrorKind::Invalid, QStringLiteral("La copia riempie solo una scheda nuova."));
    if (auto r = checkPeriod(fromYear, fromMonth); !r)
        return r;
    if (auto r = checkPeriod(year(), month()); !r)
        return r;
    auto source = CardStore::storedCard(m_db, fromYear, fromMonth);
    const QString missing = QStringLiteral("Scheda Lavoro Mensile %1 - %2 non presente: nulla da copiare.")
                                .arg(fromMonth, 2, 10, QLatin1Char('0'))
                                .arg(fromYear, 4, 10, QLatin1Char('0'));
    if (!source)
        return source.kind() == ErrorKind::NotFound ? makeError(ErrorKind::NotFound, missing) : source.error();
    if (source.value().isNull())
        return makeError(ErrorKind::NotFound, missing);
    auto locks = CardLocks::read(m_db, fromYear, fromMonth);
    if (!locks)
        return locks.error();
    CardCopy::fill(source.value(), year(), month(), m_wt, m_wtk);
    // The slots the user kept from the planner stay kept on the copy.
    m_copiedLocks = CardLocks::copied(locks.value(), fromYear, fromMonth, year(), month());
    ShowMonth();
    // As the generation: a worker away on a day takes none of its duties.
    dropAbsentees();
    return {};
}

// The month before the one being edited: a card for 01-2025 copies from 12-2024. copyFrom does the
// tests for mode and period.
Result<void> Workcard::copyPrevious()
{
    const int y = year(), m = month();
    return m == 1 ? copyFrom(y - 1, 12) : copyFrom(y, m - 1);
}

Result<void> Workcard::addWorker(qint64 code)
{
    if (m_mode == Mode::Looking)
        return makeError(ErrorKind::Refused, QStringLiteral("Aggiungere un turnista solo modificando la scheda."));
    if (auto r = checkPeriod(year(), month()); !r)
        return r;
    return Assignment::addemployeetomonthcardwork(m_employee, code, year(), month(), m_wt, m_wtk);
}

Result<qint64> Workcard::duplicates() const
{
    // Every station's stored cards of that month other than this one, plus this one as now edited.
    auto n = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %5 = 0 AND %2 = ? AND %3 = ? "
                                        "AND %4 <> ?")
                             .arg(Table::monthcrd, Field::anno, Field::mese, Field::id)
                             .arg(Field::deleted),
        { qlonglong(year()), qlonglong(month()), m_monthcrd.recno() });
    if (!n)
        return n.error();
    return n.value().toLongLong() + 1;
}

Result<void> Workcard::confirm(const QDateTime& now)
{
    if (m_mode == Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Nessuna scheda in lavorazione."));
    if (auto r = checkPeriod(year(), month()); !r)
        return r;
    // A refused or failed save leaves the stamps as they were: the card shown was not stored.
    static const QStringList stampFields {
        Field::createdby, Field::created, Field::modifyby, Field::modify, Field::howmany
    };
    QVariantList stamps;
    for (const QString& f : stampFields)
        stamps << m_monthcrd.value(f);
    const auto restoreStamps = [&] {
        for (int i = 0; i < stampFields.size(); ++i)
            m_monthcrd.setValue(stampFields.at(i), stamps.at(i));
    };
    bool took = RecordData();
    if (m_mode == Mode::Adding)
        took = m_monthcrd.setValues({ { Field::createdby, user }, { Field::created, now } }) && took;
    took = m_monthcrd.setValues(
               { { Field::modifyby, user }, { Field::modify, now }, { Field::howmany, m_baseHowmany + 1 } })
        && took;
    if (!took) {
        restoreStamps();
        return makeError(ErrorKind::Database,
            QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
            QStringLiteral("the card did not take its fields"));
    }
    // The one-card-a-month test runs inside the write, under the table lock, so two stations adding
    // the same month at the same moment cannot both store it.
    const bool adding = m_mode == Mode::Adding;
    const auto unique = [&]() -> Result<void> {
        // A closed month says so before it says it has its card already.
        if (auto r = CardVersions::refuseClosed(m_db, year(), month()); !r)
            return r;
        auto count = duplicates();
        if (!count)
            return count.error();
        if (count.value() > 1)
            return makeError(ErrorKind::DuplicateKey, kDuplicate);
        // The history goes into the same write: a refused card leaves none.
        if (adding) {
            if (auto h = writeHistory(Record(), CardHistory::kCreated, now); !h)
                return h;
            return CardLocks::addInsideWrite(m_db,
                year(),
                month(),
                m_copiedLocks,
                [this](const Planner::Cell& c) { return days(c.page).text(c.day, c.column); },
                { user, historyStation(), now });
        }
        auto before = editedFrom();
        if (!before)
            return before.error();
        return writeHistory(before.value(), m_editEvent.isEmpty() ? CardHistory::kModified : m_editEvent, now);
    };
    if (auto r = m_edit->commit({}, unique); !r) {
        restoreStamps();
        return r;
    }
    m_edit.reset();
    m_contested.clear();
    if (m_mode == Mode::Adding)
        fillHolidays(m_db, year()); // the year may have been changed since the card was begun
    m_copiedLocks.clear();
    m_mode = Mode::Looking;
    return {};
}

Result<void> Workcard::confirm() { return confirm(Clock::now()); }

void Workcard::annul()
{
    if (m_mode == Mode::Looking)
        return;
    const bool wasAdding = m_mode == Mode::Adding;
    m_edit.reset();
    m_mode = Mode::Looking;
    m_copiedLocks.clear();
    m_contested.clear();
    if (wasAdding) {
        m_monthcrd.first();
        syncNavToCard();
    } else if (const qint64 id = m_monthcrd.recno(); id > 0)
        m_monthcrd.goTo(id); // the stored card as it is now
    GetData();
    ShowMonth();
}

namespace {
// A slot as every reader compares it: without surrounding blanks, cut as the card stores it.
QString slotValue(const QString& v) { return v.trimmed().left(CardStore::SlotWidth); }

// Three-way choice of one value: true when both sides changed it to different values.
template <typename T> bool merge(const T& base, const T& mine, const T& theirs, T& result)
{
    // With base X: mine X and theirs Y give Y; mine Y and theirs X give Y; Y on both sides gives
    // Y. None of these is a conflict. Mine Y and theirs Z keep Y and return true.
    if (mine == base || mine == theirs) {
        result = theirs;
        return false;
    }
    result = mine;
    return theirs != base;
}
} // namespace

Result<QVector<ContestedCell>> Workcard::reloadAndReapply()
{
    if (m_mode != Mode::Editing)
        return makeError(ErrorKind::Invalid, QStringLiteral("Nessuna scheda in modifica."));
    const qint64 id = m_monthcrd.recno();
    auto stored = m_db.readRow(m_monthcrd.def(), id);
    if (!stored) {
        if (stored.kind() == ErrorKind::NotFound)
            return makeError(ErrorKind::NotFound,
                QStringLiteral("La Scheda Lavoro Mensile è stata eliminata da un'altra stazione."));
        return stored.error();
    }
    const Record theirs = stored.value();
    DayArray baseA, baseB, theirA, theirB;
    CardStore::GetData(m_base, baseA, baseB);
    CardStore::GetData(theirs, theirA, theirB);

    QVector<ContestedCell> contested;
    DayArray mergedA = m_wt, mergedB = m_wtk;
    const struct
    {
        char page;
        const DayArray& base;
        const DayArray& mine;
        const DayArray& theirs;
        DayArray& merged;
    } pages[] = { { 'A', baseA, m_wt, theirA, mergedA }, { 'B', baseB, m_wtk, theirB, mergedB } };
    for (const auto& p : pages) {
        for (int day = 1; day <= DayArray::Days; ++day) {
            for (int column : DayArray::TextColumns) {
                const QString b = slotValue(p.base.text(day, column));
                const QString m = slotValue(p.mine.text(day, column));
                const QString t = slotValue(p.theirs.text(day, column));
                QString value;
                if (merge(b, m, t, value))
                    contested.push_back({ p.page, day, column, m, t });
                p.merged.setText(day, column, value);
            }
        }
    }
    const QString kAnnota = Field::annota;
    QString note;
    if (merge(m_base.text(kAnnota), card().text(kAnnota), theirs.text(kAnnota), note))
        contested.push_back({ 0, 0, 0, card().text(kAnnota), theirs.text(kAnnota) });
    qint64 anno = 0, mese = 0;
    merge(m_base.integer(kAnno), card().integer(kAnno), theirs.integer(kAnno), anno);
    merge(m_base.integer(kMese), card().integer(kMese), theirs.integer(kMese), mese);

    // The buffer starts again from the stored card, whose version the next confirm checks.
    m_monthcrd.revert();
    if (!m_monthcrd.goTo(id))
        return makeError(
            ErrorKind::NotFound, QStringLiteral("La Scheda Lavoro Mensile è stata eliminata da un'altra stazione."));
    m_base = m_monthcrd.record();
    m_baseHowmany = m_base.integer(Field::howmany);
    m_contested = contested;
    if (note != m_base.text(kAnnota))
        m_monthcrd.setValue(kAnnota, note);
    if (anno != m_base.integer(kAnno))
        m_monthcrd.setValue(kAnno, anno);
    if (mese != m_base.integer(kMese))
        m_monthcrd.setValue(kMese, mese);
    for (int day = 1; day <= DayArray::Days; ++day) {
        for (int column : DayArray::TextColumns) {
            m_wt.setText(day, column, mergedA.text(day, column));
            m_wtk.setText(day, column, mergedB.text(day, column));
        }
    }
    ShowMonth();
    return contested;
}

// A snapshot of what the user can edit: cells, note, year and month. restore puts it back.
Workcard::EditState Workcard::editState() const
{
    EditState s;
    s.wt = m_wt;
    s.wtk = m_wtk;
    // The holiday flags follow the month layout, not the edit.
    for (int day = 1; day <= DayArray::Days; ++day) {
        s.wt.setHoliday(day, 0);
        s.wtk.setHoliday(day, 0);
    }
    s.annota = card().text(Field::annota);
    s.anno = card().integer(kAnno);
    s.mese = card().integer(kMese);
    return s;
}

// Writes back note, year or month just where they differ from the buffer. ShowMonth comes last
// because the snapshot may belong to another month, with other labels, flags and absences.
bool Workcard::restore(const EditState& state)
{
    if (m_mode == Mode::Looking)
        return false;
    for (int day = 1; day <= DayArray::Days; ++day) {
        for (int column : DayArray::TextColumns) {
            m_wt.setText(day, column, state.wt.text(day, column));
            m_wtk.setText(day, column, state.wtk.text(day, column));
        }
    }
    if (card().text(Field::annota) != state.annota)
        m_monthcrd.setValue(Field::annota, state.annota);
    if (card().integer(kAnno) != state.anno)
        m_monthcrd.setValue(kAnno, state.anno);
    if (card().integer(kMese) != state.mese)
        m_monthcrd.setValue(kMese, state.mese);
    ShowMonth();
    return true;
}

// Settles one entry returned by reloadAndReapply. The user's own value is already in place, so the
// choice matters when theirs is taken. The setters refuse it once the edit is over.
bool Workcard::choose(const ContestedCell& cell, bool theirs)
{
    const QString& value = theirs ? cell.theirs : cell.mine;
    return cell.page == 0 ? setNote(value) : setCell(cell.page, cell.day, cell.column, value);
}

Result<void> Workcard::deleteCurrent()
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Una scheda è in lavorazione."));
    if (!mayKill)
        return refused();
    if (m_monthcrd.eof())
        return makeError(ErrorKind::NotFound, QStringLiteral("Nessuna scheda in visione."));
    const qint64 shown = m_monthcrd.recno();
    const int anno = year(), mese = month();
    // As stored: a save made meanwhile elsewhere makes the deletion fail on its row's version.
    const qint64 saves = card().integer(Field::howmany);
    EditScope edit(m_monthcrd);
    m_monthcrd.markDeleted();
    // One row says the card went; the rows before it stay, so the month keeps its history.
    const auto history = [&]() -> Result<void> {
        if (auto r = CardVersions::refuseClosed(m_db, anno, mese); !r)
            return r;
        if (auto r = CardStore::retireSequence(m_db, anno, mese, saves); !r)
            return r;
        return CardHistory::write(m_db,
            anno,
            mese,
            { { CardHistory::kDeleted, QChar(), 0, CardHistory::kCardColumn, {}, {} } },
            user,
            historyStation(),
            Clock::now());
    };
    if (auto r = edit.commit({}, history); !r) {
        edit.rollback();
        // Gone already: trying again later would never succeed, so say what happened.
        if (r.kind() == ErrorKind::Conflict) {
            if (auto row = m_db.readRow(Schema::monthcrd(), shown); !row && row.kind() == ErrorKind::NotFound)
                return makeError(ErrorKind::NotFound,
                    QStringLiteral("La Scheda Lavoro Mensile è già stata eliminata da un'altra stazione."));
        }
        m_monthcrd.goTo(shown); // the card the user meant to delete stays on screen
        return r;
    }
    m_monthcrd.skip(-1); // from the card after the deleted one to the card before it
    return {};
}

Result<void> Workcard::makeTurn(const QDateTime& now)
{
    if (m_mode != Mode::Looking)
        return makeError(ErrorKind::Invalid, QStringLiteral("Una scheda è in lavorazione."));
    if (!mayModify)
        return refused();
    if (m_monthcrd.eof())
        return makeError(ErrorKind::NotFound, QStringLiteral("Nessuna scheda in visione."));
    if (auto r = checkPeriod(year(), month()); !r)
        return r;
    if (auto r = CardVersions::refuseClosed(m_db, year(), month()); !r)
        return r;
    EditScope edit(m_monthcrd);
    const qint64 howmany = card().integer(Field::howmany);
    Result<void> r = generateIntoArrays();
    if (r) {
        const bool took = RecordData()
            && m_monthcrd.setValues(
                { { Field::modifyby, user }, { Field::modify, now }, { Field::howmany, howmany + 1 } });
        if (!took)
            r = makeError(ErrorKind::Database,
                QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
                QStringLiteral("the card did not take its fields"));
        else
            r = edit.commit({}, [&]() -> Result<void> {
                auto before = storedCard();
                if (!before)
                    return before.error();
                return writeHistory(before.value(), CardHistory::kGenerated, now);
            });
    }
    if (!r) {
        edit.rollback();
        GetData(); // the card stays as stored, and the arrays show it
        ShowMonth();
        return r;
    }
    return {};
}

QString Workcard::historyStation() const
{
    // Set-up and the demo write cards without a session: the machine still says where.
    return station.isEmpty() ? Workplace::userAtHost() : station;
}

// A missing row is reported as Conflict instead of NotFound, so a save treats a deletion by
// another station like any other change made there.
Result<Record> Workcard::storedCard() const
{
    auto stored = m_db.readRow(m_monthcrd.def(), m_monthcrd.recno());
    if (!stored && stored.kind() == ErrorKind::NotFound)
        return makeError(ErrorKind::Conflict,
            QStringLiteral("La scheda è stata modificata o eliminata da un'altra stazione."),
            QStringLiteral("monthcrd id %1 no longer stored").arg(m_monthcrd.recno()));
    return stored;
}

Result<Record> Workcard::editedFrom() const
{
    // The commit writes the card only where it still has the version the edit began from, so the
    // card as read then is the stored one whenever this write lands: no need to read and decode it
    // again under the lock. Only when the cursor has re-read the card since is it read once more.
    const Record& edited = card();
    if (!m_base.isNull() && m_base.id() == edited.id() && m_base.rowVersion() == edited.rowVersion())
        return m_base;
    return storedCard();
}

Result<void> Workcard::writeHistory(const Record& before, const QString& evento, const QDateTime& now)
{
    const Record& after = card();
    QVector<CardHistory::Change> changes;
    if (before.isNull())
        changes.push_back({ evento, QChar(), 0, CardHistory::kCardColumn, {}, {} });
    const int anno = year(), mese = month();
    const int oldAnno = before.isNull() ? anno : int(before.integer(kAnno));
    const int oldMese = before.isNull() ? mese : int(before.integer(kMese));
    const bool moved = oldAnno != anno || oldMese != mese;
    // Every write of a card comes here under the card table's lock: a month closed meanwhile on
    // another station refuses it, the month it leaves as the month it goes to.
    if (auto r = CardVersions::refuseClosed(m_db, anno, mese); !r)
        return r;
    if (moved) {
        if (auto r = CardVersions::refuseClosed(m_db, oldAnno, oldMese); !r)
            return r;
    }
    const auto period = [](int y, int m) {
        return QStringLiteral("%1-%2").arg(m, 2, 10, QLatin1Char('0')).arg(y, 4, 10, QLatin1Char('0'));
    };
    const CardHistory::Change move {
        CardHistory::kPeriod, QChar(), 0, CardHistory::kCardColumn, period(oldAnno, oldMese), period(anno, mese)
    };
    if (moved)
        changes.push_back(move);
    const qsizetype first = changes.size();
    changes += CardHistory::changes(before, after, evento);
    // A contested cell stored with this station's value replaces what the other station stored.
    for (qsizetype i = first; i < changes.size(); ++i) {
        CardHistory::Change& c = changes[i];
        for (const ContestedCell& cell : std::as_const(m_contested)) {
            const bool note = cell.page == 0 && c.colonna == CardHistory::kNoteColumn;
            const bool same = note
                || (cell.page != 0 && c.orga == QLatin1Char(cell.page) && c.giorno == cell.day
                    && c.colonna == cell.column);
            if (same && slotValue(c.prima) == slotValue(cell.theirs) && slotValue(c.dopo) != slotValue(cell.theirs))
                c.evento = CardHistory::kMerged;
        }
    }
    if (moved) {
        // The month it left says where the card went.
        if (auto r = CardHistory::write(m_db, oldAnno, oldMese, { move }, user, historyStation(), now); !r)
            return r;
        if (auto r = CardStore::retireSequence(m_db, oldAnno, oldMese, before.integer(Field::howmany)); !r)
            return r;
    }
    return CardHistory::write(m_db, anno, mese, changes, user, historyStation(), now);
}

// Creates, fills and saves a card without a window, on cursors and arrays of its own. It goes
// through the same steps as a user: load, begin, generate, confirm. No station is set, so the
// history names the machine.
Result<void> Workcard::createGenerated(Database& db, int year, int month, const QString& user)
{
    Cursor monthcrd(db, Table::monthcrd);
    Cursor employee(db, Table::employee);
    if (auto r = monthcrd.open(kV1); !r)
        return r;
    if (auto r = employee.open(QStringLiteral("v1")); !r)
        return r;
    DayArray wt, wtk;
    DayLabels dd {};
    Workcard card(db, monthcrd, employee, wt, wtk, dd);
    card.user = user;
    if (auto r = card.load(); !r)
        return r;
    if (auto r = card.beginAdding(year, month); !r)
        return r;
    if (auto r = card.generateIntoArrays(); !r) {
        // The new row is still pending in the cursor, so the edit is dropped before the error is
        // returned.
        card.annul();
        return r;
    }
    if (auto r = card.confirm(Clock::now()); !r) {
        card.annul();
        return r;
    }
    return {};
}

Result<Workcard::LastSave> Workcard::lastSave() const
{
    LastSave out;
    const qint64 id = m_monthcrd.recno();
    auto stored = m_db.readRow(m_monthcrd.def(), id);
    // On view the card shown is what this station last read; in an edit, what the edit began from.
    const Record& read = m_mode == Mode::Looking || m_base.isNull() ? card() : m_base;
    int anno = int(read.integer(kAnno)), mese = int(read.integer(kMese));
    if (!stored) {
        if (stored.kind() != ErrorKind::NotFound)
            return stored.error();
        out.deleted = true;
    } else {
        out.user = stored.value().trimmed(Field::modifyby);
        out.when = stored.value().dateTime(Field::modify);
        anno = int(stored.value().integer(kAnno));
        mese = int(stored.value().integer(kMese));
    }
    auto last = CardHistory::latest(m_db, anno, mese);
    if (!last)
        return last.error();
    if (const auto& row = last.value(); row) {
        // A save that changed no cell leaves no row: an older row's station is not this save's.
        const bool sameSave = out.deleted
            || (out.when.isValid() && row->quando.isValid() && std::abs(row->quando.msecsTo(out.when)) < 1000);
        if (sameSave)
            out.station = row->stazione;
        if (out.deleted) {
            out.user = row->utente;
            out.when = row->quando;
        }
    }
    return out;
}

bool Workcard::hasChanges() const
{
    if (m_mode == Mode::Looking)
        return false;
    DayArray baseA, baseB;
    CardStore::GetData(m_base, baseA, baseB);
    for (int day = 1; day <= DayArray::Days; ++day) {
        for (int column : DayArray::TextColumns) {
            if (slotValue(baseA.text(day, column)) != slotValue(m_wt.text(day, column))
                || slotValue(baseB.text(day, column)) != slotValue(m_wtk.text(day, column)))
                return true;
        }
    }
    return card().text(Field::annota) != m_base.text(Field::annota) || card().integer(kAnno) != m_base.integer(kAnno)
        || card().integer(kMese) != m_base.integer(kMese);
}

Result<int> Workcard::generationReplaces()
{
    const DayArray wt = m_wt, wtk = m_wtk;
    Result<void> r = generateIntoArrays();
    int replaced = 0;
    for (int day = 1; day <= DayArray::Days; ++day) {
        for (int column : DayArray::TextColumns) {
            for (const auto& [before, now] : { std::pair { &wt, &m_wt }, std::pair { &wtk, &m_wtk } }) {
                const QString b = slotValue(before->text(day, column));
                if (!b.isEmpty() && b != slotValue(now->text(day, column)))
                    ++replaced;
                now->setText(day, column, before->text(day, column));
            }
        }
    }
    if (!r)
        return r.error();
    return replaced;
}

Result<void> Workcard::generateInEdit()
{
    if (m_mode != Mode::Editing)
        return makeError(ErrorKind::Invalid, QStringLiteral("Nessuna scheda in modifica."));
    if (auto r = generateIntoArrays(); !r)
        return r;
    m_editEvent = CardHistory::kGenerated;
    return {};
}
