/*
 * Builds the fixed word tables and answers calendar questions about weekday names, holidays and
 * month lengths. Support() hands out one constant copy, built at the first call and shared from
 * then on; the calendar functions neither read it nor keep any state of their own.
 */
#include "common/Vocabulary.h"

namespace {

QString padded(const char* utf8, int width)
{
    // Decoded first, so the width counts characters and not bytes: "Lunedì" is 7 bytes but 6
    // characters and gets 4 blanks for width 10. The last argument cuts a text that is too long,
    // so the width holds either way.
    return QString::fromUtf8(utf8).leftJustified(width, QLatin1Char(' '), true);
}

Vocabulary build()
{
    Vocabulary v;
    for (const char* m : { "Gennaio",
             "Febbraio",
             "Marzo",
             "Aprile",
             "Maggio",
             "Giugno",
             "Luglio",
             "Agosto",
             "Settembre",
             "Ottobre",
             "Novembre",
             "Dicembre" })
        v.yearmonth << padded(m, 10);
    // Row 6 keeps its small initial: stored texts and printed lists were made that way.
    for (const char* d : { "", "Lunedì", "Martedì", "Mercoledì", "Giovedì", "venerdì", "Sabato", "Domenica" })
        v.dayofweek << padded(d, 10);
    // The first row becomes 20 blanks, not an empty text.
    for (const char* s : { "",
             "Mattino Guardia",
             "Mattino Servizio",
             "Pomeriggio Guardia",
             "Pomeriggio Servizio",
             "Notte Guardia",
             "Mat.Guard.Pom.Serv.",
             "Mat.Guard.Pom.Guard.",
             "Mat.Serv.Pom.Serv.",
             "Mat.Serv.Pom.Guard." })
        v.service << padded(s, 20);
    const std::pair<const char*, const char*> types[] = {
        { "", "" },
        { "Ferie Anno Corrente", "=GL" },
        { "Ferie Anno Precedente", "=GL" },
        { "Festività Soppresse", "=GL" },
        { "Giorno di Recupero", "-GL" },
        { "Turno di Reperibilità", "+HL" },
        { "Malattia", "=GL" },
        { "Viaggio di Servizio", "+GL" },
        { "Turno di Monitoraggio", "+GL" },
        { "Non In Servizio", "+GL" },
        { "Missione", "+GL" },
        { "Sciopero", "+GL" },
        { "Giorno di Viaggio", "+GL" },
    };
    for (const auto& [desc, code] : types) {
        // Row 1 is empty in both columns, not padded.
        if (*desc == '\0')
            v.worktype.push_back({ QString(), QString() });
        else
            v.worktype.push_back({ padded(desc, 27), padded(code, 3) });
    }
    return v;
}

} // namespace

const Vocabulary& Support()
{
    static const Vocabulary vocabulary = build();
    return vocabulary;
}

QString GetWeekDay(const QDate& date)
{
    if (!date.isValid())
        return {};
    static const char* const names[] = { "Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica" };
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday; an invalid date gives 0 and would read
    // before the table, hence the check above. This table has its own capital "Venerdì", unlike
    // dayofweek.
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

bool IsHoliday(const QDate& date)
{
    if (!date.isValid())
        return false;
    // Saturday is 6 and Sunday 7, so one comparison covers both.
    return date.dayOfWeek() >= Qt::Saturday || IsFixedHoliday(date);
}

bool IsFixedHoliday(const QDate& date)
{
    if (!date.isValid())
        return false;
    const int d = date.day();
    const int m = date.month();
    return (m == 12 && (d == 25 || d == 26)) || (m == 8 && d == 15);
}

int GetDaysOfMonth(int year, int month)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        // Century years are leap only when divisible by 400: 2024 and 2000 give 29 days, 1900
        // gives 28.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    default:
        return 0;
    }
}
