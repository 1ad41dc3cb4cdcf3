#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// An .ics file read with python3-icalendar, a parser that is not ours: what it understood, as
// {"zones": [TZID...], "events": [{uid, summary, description, start, end, tzid}...]} with the times
// as ISO texts carrying their UTC offsets. Empty, with `why` set, when it could not be read.
namespace IcsReadBack {
QJsonObject read(const QByteArray& ics, QString& why);
QJsonObject readFile(const QString& file, QString& why);
} // namespace IcsReadBack
