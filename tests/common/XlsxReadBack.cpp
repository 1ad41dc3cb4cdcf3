/*
 * Hands a workbook to a short Python script in a child process and rebuilds the JSON it prints as
 * sheets, rows and cells. Script and parser share one layout, objects with name and rows and a
 * three-item array per cell, so a change to one needs the same change in the other. The dump turns
 * the result into text lines.
 */
#include "XlsxReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>

namespace {
// Dates become text because json.dumps cannot serialise them. The type name still comes from the
// original value, so such a cell arrives as "datetime" with a string value and no time of day.
const char* const kReader = R"(import datetime, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in book.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if isinstance(v, (datetime.date, datetime.datetime)):
                v = v.strftime("%Y-%m-%d")
            cells.append([type(c.value).__name__, v, c.number_format])
        rows.append(cells)
    out.append({"name": ws.title, "rows": rows})
print(json.dumps(out))
)";
} // namespace

QVector<XlsxSheet> readXlsxBack(const QString& file, QString* why)
{
    // Debian's python3-openpyxl serves the system's interpreter, whatever else comes first on PATH.
    const QString system = QStringLiteral("/usr/bin/python3");
    QProcess p;
    p.start(QFileInfo::exists(system) ? system : QStringLiteral("python3"),
        { QStringLiteral("-c"), QString::fromUtf8(kReader), file });
    // The wait also returns false when the interpreter never started; stderr is then empty and
    // errorString carries the reason.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("openpyxl: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    QVector<XlsxSheet> sheets;
    const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue& s : all) {
        XlsxSheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        for (const QJsonValue& r : s[QStringLiteral("rows")].toArray()) {
            QVector<XlsxCell> cells;
            for (const QJsonValue& c : r.toArray()) {
                const QJsonArray a = c.toArray();
                cells.push_back({ a.at(0).toString(), a.at(1).toVariant(), a.at(2).toString() });
            }
            sheet.rows.push_back(cells);
        }
        sheets.push_back(sheet);
    }
    if (sheets.isEmpty() && why)
        *why = QStringLiteral("openpyxl: no sheet");
    return sheets;
}

QString xlsxDump(const QVector<XlsxSheet>& sheets)
{
    QString out;
    for (const XlsxSheet& s : sheets) {
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows.at(r).size(); ++c) {
                const XlsxCell& cell = s.rows.at(r).at(c);
                if (cell.type == QLatin1String("NoneType"))
                    continue;
                // Zero-based columns become letters: 27 gives B from 27 % 26 and A from 27 / 26 -
                // 1, so AB. Two letters reach as far as 701, ZZ.
                const QString ref = QChar(u'A' + c % 26);
                out += QStringLiteral("%1!%2%3 %4 %5\n")
                           .arg(s.name, c >= 26 ? QChar(u'A' + c / 26 - 1) + ref : ref)
                           .arg(r + 1)
                           .arg(cell.type, cell.value.toString());
            }
        }
    }
    return out;
}
