/*
 * Has Python's icalendar module parse a calendar and hands its view back as JSON. Calendar bytes
 * are first written to a temporary file, so both entry points end in the same reader. That reader
 * looks for a usable interpreter on each call, then runs a short script whose standard output is
 * the JSON.
 */
#include "IcsReadBack.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace IcsReadBack {

namespace {

// Times are decoded before printing, so a wrong zone definition shows up as a wrong offset in the
// ISO text. A missing DESCRIPTION or TZID becomes an empty string instead of an error.
const char* const kReader = R"(
import json, sys
from icalendar import Calendar
cal = Calendar.from_ical(open(sys.argv[1], 'rb').read())
zones = [str(z['TZID']) for z in cal.walk('VTIMEZONE')]
events = []
for e in cal.walk('VEVENT'):
    events.append({'uid': str(e['UID']), 'summary': str(e['SUMMARY']),
                   'description': str(e.get('DESCRIPTION', '')),
                   'start': e.decoded('DTSTART').isoformat(), 'end': e.decoded('DTEND').isoformat(),
                   'tzid': str(e['DTSTART'].params.get('TZID', ''))})
print(json.dumps({'zones': zones, 'events': events}))
)";

QString python()
{
    // The interpreter that has the Debian package's module: a private python first in PATH may not.
    const QStringList candidates { QStandardPaths::findExecutable(QStringLiteral("python3")),
        QStringLiteral("/usr/bin/python3") };
    // Being installed is not enough: each candidate must actually import the module, and the first
    // that does is used.
    for (const QString& p : candidates) {
        if (p.isEmpty())
            continue;
        QProcess probe;
        probe.start(p, { QStringLiteral("-c"), QStringLiteral("import icalendar") });
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return p;
    }
    return {};
}

} // namespace

QJsonObject readFile(const QString& file, QString& why)
{
    const QString py = python();
    if (py.isEmpty()) {
        why = QStringLiteral("python3 with the icalendar module (python3-icalendar) is missing");
        return {};
    }
    QProcess p;
    p.start(py, { QStringLiteral("-c"), QString::fromUtf8(kReader), file });
    // A script error, such as an unparsable calendar, ends with a nonzero code and its traceback
    // becomes the reason.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        why = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject read(const QByteArray& ics, QString& why)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("turni.ics"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(ics) != ics.size()) {
        why = QStringLiteral("cannot write the file");
        return {};
    }
    // Flushes the bytes, since another process opens the file by name.
    f.close();
    return readFile(file, why);
}

} // namespace IcsReadBack
