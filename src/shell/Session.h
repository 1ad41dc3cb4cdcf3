#pragma once

#include "common/OpenWork.h"
#include "access/LoginResult.h"
#include "access/Rights.h"
#include "common/Result.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "roster/DayArray.h"
#include "roster/Workcard.h"
#include "shell/StationSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class MenuContext;

// The state every form of a working session reads and writes, with the start values of a new
// session, and the open tables: the station table and the information base stay open, one cursor
// per table shared by all forms, from start-up to the end of work.
class Session
{
public:
    explicit Session(const QString& programFolder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Start-up pieces, in the order the program calls them. Each leaves the session as it was on failure.
    Result<void> openStation(); // MEMORY from the program folder, its first record current
    void computeInfoPath(); // gs_infopath from ibpath; the program folder when empty
    Result<void> openInfoBase(); // the container, USERS and gmemory
    Result<void> openAllTables(); // lmh, monthcrd, employee too (after the login)
    // The station table and only these tables beside USERS and gmemory (a command that reads a few).
    Result<void> openTables(const QStringList& names);
    void allocateDayArrays(); // dd, wt, wtk to their start values
    void closeInfoBase();
    // The accepted user of a login, as both programs take it: code, role, short sign, list text,
    // rights, and the check the login asked for.
    void applyLogin(const LoginResult& accepted);
    // Counts this session as a live station of the information base (a check elsewhere then leaves
    // the base alone) until the session ends or the information base is closed.
    Result<void> registerLive();

    Database* station() const { return m_station.get(); }
    Database* infoBase() const { return m_infoBase.get(); }
    // The open table of that name (MEMORY, USERS, gmemory, lmh, monthcrd, employee); nullptr when closed.
    Cursor* table(const QString& name) const;
    Cursor& memory() const { return *table(Table::MEMORY); }
    // The editor of the station record, for as long as the station cursor stands (it must be open).
    StationSettings& stationSettings();
    // The card's tables, day arrays, user and rights (the tables must be open).
    Workcard::Parts cardParts();
    // This station as the card history names it: its number and the machine's name.
    // Who the card history names: "Stazione 3 - mario@pc-ufficio", or "mario@pc-ufficio" without a
    // station number.
    QString stationName() const;
    // Session transaction nesting (shown by Ctrl+F8): the information base's logical level.
    int transactionLevel() const;
    // The editors of the forms standing now (the card, a dialog's record): the end of work asks them.
    OpenWorkList& openWork() { return m_openWork; }
    // The menu bar of the main window over this session, which sets it for as long as it stands: a
    // form changing context reaches its own window, never another session's. Unset, nothing changes.
    std::function<void(MenuContext)> setMenus;

    static QStringList roles(); // isl_ruoli: four texts of 17 characters

    // Session variables.
    QString vrelease = QStringLiteral("Versione 3.02/2006 - 21 ott. 2011");
    QString gs_lrp; // program folder (native form, ending in a separator)
    QString gs_logicpath; // folder of the finder form: the program folder
    QString gs_imago; // picture folder
    QString xapptitle;
    QString gs_infopath; // information base: folder ending in a separator, or a postgresql:// URI
    bool gs_isserver = true;
    bool gs_ibcheck = false;
    QString gs_ibtype = QStringLiteral("Base Informativa CENTRALE");
    int gs_anno = 0;
    QString gs_manager;
    int em_number = 0;
    QString em_msg;
    QStringList checkSummary; // what the start-up check repaired, with its counts, or why it failed
    QString gs_username;
    QString gs_ruolo;
    // The accepted user's rights (urights, its whole string); add, modify and delete until a login.
    Rights rights = Rights::untilLogin();
    bool gs_new() const { return rights.mayInsert(); }
    bool gs_modify() const { return rights.mayModify(); }
    bool gs_kill() const { return rights.mayDelete(); }
    const QString& urights() const { return rights.text(); }
    QString gs_sigla;
    QString gs_clist;
    QStringList isl_ruoli;
    QString messagesended;
    DayLabels dd {};
    DayArray wt;
    DayArray wtk;

    const QString& programFolder() const { return m_programFolder; }

private:
    Result<void> openCursor(Database& db, const QString& table, const QString& tag = {});

    QString m_programFolder; // Qt form, no trailing separator
    std::unique_ptr<Database> m_station;
    std::unique_ptr<Database> m_infoBase;
    std::vector<std::unique_ptr<Cursor>> m_cursors;
    std::unique_ptr<StationSettings> m_stationSettings; // over the MEMORY cursor: goes before it
    OpenWorkList m_openWork;
    qint64 m_liveId = 0;
};
