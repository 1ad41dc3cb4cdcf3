/*
 * Holds the open tables and shared variables of one working session. openStation reads the station
 * record and derives the path of the information base from it; openInfoBase opens that base with
 * USERS and gmemory; after the login, openAllTables or openTables adds the rest. All cursors sit
 * in one list, whichever database they belong to, and table() finds them by name. Each cursor
 * depends on its Database, and the station settings on the MEMORY cursor, so closing goes
 * settings, cursors, database.
 */
#include "shell/Session.h"

#include "common/Log.h"
#include "common/OutputTarget.h"
#include "common/Workplace.h"
#include "infobase/Location.h"
#include "infobase/SchemaNames.h"
#include "shell/Mirroring.h"
#include "shell/StationSessions.h"

#include <QDir>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Code that appends a file name to these variables needs the separator at the end; a root folder
// already has it and does not get a second.
QString withSeparator(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}
} // namespace

Session::Session(const QString& programFolder)
    : m_programFolder(QDir::cleanPath(programFolder))
{
    gs_lrp = withSeparator(m_programFolder);
    gs_logicpath = gs_lrp;
    gs_imago = withSeparator(QDir(m_programFolder).filePath(QStringLiteral("imago")));
    isl_ruoli = roles();
    allocateDayArrays();
}

Session::~Session()
{
    // The settings go before the MEMORY cursor they work on. closeInfoBase then signs the session
    // off while its base is still open, and the station's cursor is cleared while m_station
    // stands.
    m_stationSettings.reset();
    closeInfoBase();
    m_cursors.clear();
}

Result<void> Session::registerLive()
{
    if (!m_infoBase)
        return makeError(ErrorKind::Database, QStringLiteral("Base di informazioni chiusa."));
    // A second call keeps the first registration. The user name is passed as it is at this moment,
    // so the login must come first.
    if (m_liveId)
        return {};
    const Cursor* m = table(Table::MEMORY);
    const QString station = m && !m->eof() ? m->trimmed(Field::wsname) : QString();
    auto id = StationSessions::registerSession(*m_infoBase, station, gs_username);
    if (!id)
        return id.error();
    m_liveId = id.value();
    return {};
}

QStringList Session::roles()
{
    QStringList r;
    // Padding brings each text to 17 characters: "UTENTE OPERATIVO" has 16 and gets one space,
    // "SUPER UTENTE" has 12 and gets five. Code that compares with these entries must pad or trim.
    for (const char* name : { "AMMINISTRATORE", "UTENTE OPERATIVO", "CONSULTAZIONE", "SUPER UTENTE" })
        r << QString::fromLatin1(name).leftJustified(17, QLatin1Char(' '));
    return r;
}

Cursor* Session::table(const QString& name) const
{
    for (const auto& c : m_cursors) {
        if (c->def().name() == name)
            return c.get();
    }
    return nullptr;
}

int Session::transactionLevel() const { return m_infoBase ? m_infoBase->transactionLevel() : 0; }

// Made at the first request and dropped whenever the MEMORY cursor is replaced, so a caller should
// not keep the reference across openStation or openTables.
StationSettings& Session::stationSettings()
{
    if (!m_stationSettings)
        m_stationSettings = std::make_unique<StationSettings>(memory(), m_programFolder);
    return *m_stationSettings;
}

Result<void> Session::openCursor(Database& db, const QString& name, const QString& tag)
{
    // A table already open under its name is closed first and opened anew.
    if (name == Table::MEMORY)
        m_stationSettings.reset();
    m_cursors.erase(
        std::remove_if(m_cursors.begin(), m_cursors.end(), [&](const auto& c) { return c->def().name() == name; }),
        m_cursors.end());
    // The cursor joins the list only once it is open, so table() does not hand out one that
    // failed. Pointers got earlier for the same name are no longer valid after this call.
    auto cursor = std::make_unique<Cursor>(db, name);
    if (auto r = cursor->open(tag); !r)
        return r;
    m_cursors.push_back(std::move(cursor));
    return {};
}

Result<void> Session::openStation()
{
    auto db = Database::openStation(m_programFolder, QStringLiteral("station"));
    if (!db)
        return db.error();
    // Assigning m_station destroys the former Database, so the settings and the cursor over it
    // must go first.
    m_stationSettings.reset();
    m_cursors.erase(
        std::remove_if(
            m_cursors.begin(), m_cursors.end(), [](const auto& c) { return c->def().name() == Table::MEMORY; }),
        m_cursors.end());
    m_station = std::move(db.value());
    if (auto r = openCursor(*m_station, Table::MEMORY); !r)
        return r;
    memory().first();
    gs_anno = int(memory().record().integer(Field::gsanno));
    gs_ruolo = memory().trimmed(Field::ruolo).toUpper();
    computeInfoPath();
    // No output the user names may replace this station's files or its kept copies.
    OutputTarget::guardFolder(m_programFolder);
    // The folder of the kept copies comes from the station record, so this guard can be set only
    // after MEMORY is open.
    OutputTarget::guardTree(Mirroring::generationsFolder(Mirroring::destinationFolder(*this)));
    return {};
}

void Session::computeInfoPath()
{
    // A PostgreSQL address is kept as written, because a separator at its end would change it. A
    // path set in the record gets the separator, and an empty one gives the program folder.
    const QString ibpath = m_station ? memory().trimmed(Field::ibpath) : QString();
    if (ibpath.isEmpty())
        gs_infopath = gs_lrp;
    else if (Location::isPostgresUri(ibpath))
        gs_infopath = ibpath;
    else
        gs_infopath = withSeparator(Location::folderPath(ibpath));
}

Result<void> Session::openInfoBase()
{
    auto loc = Location::fromIbpath(gs_infopath, m_programFolder);
    if (!loc)
        return loc.error();
    auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("infobase"));
    if (!db)
        return db.error();
    // The former base goes first, with its cursors and its live registration; replacing m_infoBase
    // alone would leave cursors pointing to a destroyed Database.
    closeInfoBase();
    m_infoBase = std::move(db.value());
    if (!loc->isPostgres()) {
        OutputTarget::guardFolder(loc->folder);
        OutputTarget::guardTree(QDir(loc->folder).filePath(QStringLiteral("copie")));
    }
    // If the second table fails, the first is closed again with the base, so m_infoBase is not
    // left set with half of its two basic tables.
    for (const QString& t : { Table::USERS, Table::gmemory }) {
        if (auto r = openCursor(*m_infoBase, t); !r) {
            closeInfoBase();
            return r;
        }
    }
    table(Table::gmemory)->first();
    // The opening's reads are done: their cached pages go, and the heap's free pages with them,
    // before the login's password check needs its 19 MiB for a moment.
    m_infoBase->releaseMemory();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return {};
}

Result<void> Session::openAllTables()
{
    return openTables({ Table::lmh, Table::monthcrd, Table::employee, Table::absence, Table::rotation });
}

Result<void> Session::openTables(const QStringList& names)
{
    if (!m_infoBase) {
        if (auto r = openInfoBase(); !r)
            return r;
    }
    // m_station is used without a test, so openStation must have succeeded before. MEMORY is
    // opened anew and needs first() again to stand on its record.
    if (auto r = openCursor(*m_station, Table::MEMORY); !r)
        return r;
    memory().first();
    // The second text is the tag each cursor is opened with; empty means none is asked for.
    const std::pair<QString, QString> tables[] = { { Table::USERS, QStringLiteral("username") },
        { Table::gmemory, QString() },
        { Table::lmh, QStringLiteral("hdate") },
        { Table::monthcrd, QStringLiteral("v1") },
        { Table::employee, QStringLiteral("v1") },
        { Table::absence, QStringLiteral("v1") },
        { Table::rotation, QStringLiteral("v1") } };
    for (const auto& [table, tag] : tables) {
        // USERS and gmemory are opened anew whatever the caller names. A name not in this list is
        // passed over without an error, and tables not asked for keep the cursor they had.
        if (table != Table::USERS && table != Table::gmemory && !names.contains(table))
            continue;
        if (auto r = openCursor(*m_infoBase, table, tag); !r)
            return r;
    }
    return {};
}

void Session::allocateDayArrays()
{
    dd.fill(QString());
    wt.clear();
    wtk.clear();
}

void Session::closeInfoBase()
{
    // Signing off needs the open base, so it comes first. A failure is only logged and the id is
    // cleared all the same, so that closing can go on.
    if (m_liveId && m_infoBase)
        logIfFailed(StationSessions::unregisterSession(*m_infoBase, m_liveId), lcShell());
    m_liveId = 0;
    // Cursors are picked by their database, which leaves MEMORY open, as it belongs to the
    // station. They must go before the Database is destroyed.
    m_cursors.erase(
        std::remove_if(
            m_cursors.begin(), m_cursors.end(), [&](const auto& c) { return c->database() == m_infoBase.get(); }),
        m_cursors.end());
    m_infoBase.reset();
}

void Session::applyLogin(const LoginResult& accepted)
{
    gs_username = accepted.code;
    // The check is asked for by the flag '1' alone; any other character means no. The role set
    // below replaces the one openStation took from the station record.
    gs_ibcheck = accepted.checkFlag == QLatin1Char('1');
    rights = Rights(accepted.rights);
    gs_ruolo = accepted.role;
}

Workcard::Parts Session::cardParts()
{
    // The base and both tables are dereferenced without a test. The three rights are read at this
    // call, so parts made before a login do not show its rights.
    return Workcard::Parts { *infoBase(),
        *table(Table::monthcrd),
        *table(Table::employee),
        wt,
        wtk,
        dd,
        gs_username,
        stationName(),
        gs_new(),
        gs_modify(),
        gs_kill() };
}

QString Session::stationName() const
{
    // The station's own number, and who works at which machine: two stations on one machine, or one
    // machine shared by two system users, still read apart in the history.
    const Cursor* m = table(Table::MEMORY);
    const QString number = m && !m->eof() ? m->trimmed(Field::wsname) : QString();
    const QString where = Workplace::userAtHost();
    // A number of "0" is treated like an empty one, so such stations are told apart by user and
    // machine alone.
    return number.isEmpty() || number == QLatin1String("0") ? where
                                                            : QStringLiteral("Stazione %1 - %2").arg(number, where);
}
