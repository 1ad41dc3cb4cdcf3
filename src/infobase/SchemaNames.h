/*
 * Holds the text of table and field names as shared string constants, with no logic of its own.
 * Being inline variables, they are one object each across the whole program, and an ordinary
 * namespace-scope object in a source file that includes this header is initialised after them, so
 * it may read them. QStringLiteral keeps the characters in static data, so copying a constant
 * allocates nothing. Fields are looked up by this text at run time, so the value, not the C++
 * identifier, has to match the schema.
 */
#pragma once

#include <QString>

// The names of the tables and of their fields, each written once: code names a table or a field
// through these, so a misspelt name does not build. A new table adds its name to Table, a new field
// its name to Field (alphabetical), one line each. Day fields (g01..k31) come from Schema::dayField.
namespace Table {
// The station's own table, apart from those of the information base. Schema::find goes by exact
// name, so the capitals here and in USERS count, and MEMORY and gmemory are two unrelated tables.
// The order of the lines in this namespace has no effect.
inline const QString MEMORY = QStringLiteral("MEMORY");
inline const QString USERS = QStringLiteral("USERS");
// The global options. ClosingPrints::make takes the first row and falls back on a blank record
// when the table is empty, so a reader must not count on a row being there.
inline const QString gmemory = QStringLiteral("gmemory");
inline const QString lmh = QStringLiteral("lmh");
inline const QString monthcrd = QStringLiteral("monthcrd");
inline const QString employee = QStringLiteral("employee");
// The table's text and its Schema function are not spelt alike for every table: login_attempt goes
// with loginAttempts(), lmh_every with everyYearHolidays(). A lookup by name needs the text
// written here.
inline const QString login_attempt = QStringLiteral("login_attempt");
inline const QString card_history = QStringLiteral("card_history");
inline const QString absence = QStringLiteral("absence");
inline const QString rotation = QStringLiteral("rotation");
inline const QString lmh_year = QStringLiteral("lmh_year");
inline const QString lmh_every = QStringLiteral("lmh_every");
} // namespace Table

namespace Field {
inline const QString al = QStringLiteral("al");
// A field constant is not tied to a table, so the compiler accepts it with any record. Writing
// anno where annota is meant still builds; if the table lacks the field, TableDef::fieldIndex
// answers -1, and if it has both, the wrong one is read.
inline const QString anno = QStringLiteral("anno");
inline const QString annota = QStringLiteral("annota");
inline const QString blocked = QStringLiteral("blocked");
inline const QString cap = QStringLiteral("cap");
inline const QString clist = QStringLiteral("clist");
inline const QString codice = QStringLiteral("codice");
inline const QString colonna = QStringLiteral("colonna");
inline const QString comune = QStringLiteral("comune");
inline const QString created = QStringLiteral("created");
inline const QString createdby = QStringLiteral("createdby");
inline const QString dal = QStringLiteral("dal");
inline const QString dopo = QStringLiteral("dopo");
inline const QString dug = QStringLiteral("dug");
inline const QString email = QStringLiteral("email");
inline const QString escludi = QStringLiteral("escludi");
inline const QString evento = QStringLiteral("evento");
inline const QString failures = QStringLiteral("failures");
inline const QString garbage = QStringLiteral("garbage");
inline const QString giorno = QStringLiteral("giorno");
inline const QString gsanno = QStringLiteral("gsanno");
inline const QString gsdata = QStringLiteral("gsdata");
inline const QString gsmese = QStringLiteral("gsmese");
// An underscore sorts before the letters, so the h_ names stand ahead of hdate, as the n_ names do
// ahead of nc and the ti_ names ahead of tipo.
inline const QString h_matg = QStringLiteral("h_matg");
inline const QString h_mats = QStringLiteral("h_mats");
inline const QString h_notg = QStringLiteral("h_notg");
inline const QString h_pomg = QStringLiteral("h_pomg");
inline const QString h_poms = QStringLiteral("h_poms");
inline const QString hdate = QStringLiteral("hdate");
inline const QString hdesc = QStringLiteral("hdesc");
inline const QString holdutc = QStringLiteral("holdutc");
inline const QString howmany = QStringLiteral("howmany");
inline const QString ibbackup = QStringLiteral("ibbackup");
inline const QString ibbkgen = QStringLiteral("ibbkgen");
inline const QString ibbktime = QStringLiteral("ibbktime");
inline const QString ibpath = QStringLiteral("ibpath");
inline const QString inizio = QStringLiteral("inizio");
inline const QString localita = QStringLiteral("localita");
inline const QString luname = QStringLiteral("luname");
inline const QString manager = QStringLiteral("manager");
inline const QString maxnotti = QStringLiteral("maxnotti");
// Goes with anno to tell which month a card belongs to. ClosingPrints::make reads both as integers
// from the card and passes them on to find the month's holidays and hours.
inline const QString mese = QStringLiteral("mese");
inline const QString modify = QStringLiteral("modify");
inline const QString modifyby = QStringLiteral("modifyby");
inline const QString n_matg = QStringLiteral("n_matg");
inline const QString n_mats = QStringLiteral("n_mats");
inline const QString n_notg = QStringLiteral("n_notg");
inline const QString n_pomg = QStringLiteral("n_pomg");
inline const QString n_poms = QStringLiteral("n_poms");
inline const QString nc = QStringLiteral("nc");
// The name of organisation 1 in the global options; orga01 is that of organisation 2. The suffix
// is therefore one less than the number the code passes around: organisation 2 reads orga01 and is
// lettered B in the calendar UIDs.
inline const QString orga = QStringLiteral("orga");
inline const QString orga01 = QStringLiteral("orga01");
inline const QString paese = QStringLiteral("paese");
inline const QString prima = QStringLiteral("prima");
inline const QString prov = QStringLiteral("prov");
inline const QString quando = QStringLiteral("quando");
inline const QString ruolo = QStringLiteral("ruolo");
inline const QString sesso = QStringLiteral("sesso");
inline const QString settimana = QStringLiteral("settimana");
inline const QString sigla = QStringLiteral("sigla");
inline const QString stazione = QStringLiteral("stazione");
inline const QString tcognome = QStringLiteral("tcognome");
inline const QString tel_casa = QStringLiteral("tel_casa");
inline const QString tel_fax = QStringLiteral("tel_fax");
inline const QString tel_mobile = QStringLiteral("tel_mobile");
inline const QString tel_uffici = QStringLiteral("tel_uffici");
inline const QString tf_fnot = QStringLiteral("tf_fnot");
inline const QString tf_mat = QStringLiteral("tf_mat");
inline const QString tf_mat01 = QStringLiteral("tf_mat01");
inline const QString tf_not = QStringLiteral("tf_not");
inline const QString tf_not01 = QStringLiteral("tf_not01");
inline const QString tf_pom = QStringLiteral("tf_pom");
inline const QString tf_pom01 = QStringLiteral("tf_pom01");
inline const QString ti_fnot = QStringLiteral("ti_fnot");
inline const QString ti_mat = QStringLiteral("ti_mat");
inline const QString ti_mat01 = QStringLiteral("ti_mat01");
inline const QString ti_not = QStringLiteral("ti_not");
inline const QString ti_not01 = QStringLiteral("ti_not01");
inline const QString ti_pom = QStringLiteral("ti_pom");
inline const QString ti_pom01 = QStringLiteral("ti_pom01");
inline const QString tipo = QStringLiteral("tipo");
inline const QString tnome = QStringLiteral("tnome");
inline const QString udata = QStringLiteral("udata");
inline const QString uname = QStringLiteral("uname");
inline const QString upass = QStringLiteral("upass");
inline const QString uprofile = QStringLiteral("uprofile");
inline const QString urights = QStringLiteral("urights");
inline const QString utente = QStringLiteral("utente");
inline const QString utime = QStringLiteral("utime");
inline const QString val = QStringLiteral("val");
inline const QString vdal = QStringLiteral("vdal");
inline const QString wsname = QStringLiteral("wsname");
} // namespace Field
