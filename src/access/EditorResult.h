#pragma once

#include "access/FixedText.h"

#include <QDate>
#include <QString>

// What the user authorisation editor hands the user management: 254 characters.
//   1-20 code   21-40 password of the first box   42 outcome   43-48 six rights flags
//   61-99 role   120-129 short sign   130-139 / 140-149 first and last day as dd-MM-yyyy
//   151-200 long name   202-241 list text
// When the outcome is not "1" only the outcome is written.
struct EditorResult
{
    static constexpr int kLength = 254;

    QString code;
    QString password;
    ResultOutcome outcome = ResultOutcome::Blank;
    QString rights; // decoded: positions 43-59 as they stand (six flags and eleven blanks)
    QString role;
    QString sigla;
    QDate vdal;
    QDate val;
    QString luname;
    QString clist;

    QString encode() const;
    // Texts trimmed (rights excepted); an empty or unreadable day gives an invalid date.
    static EditorResult decode(const QString& text);
    // A day as the result carries it; blanks for an empty date.
    static QString dayText(const QDate& d);
};
