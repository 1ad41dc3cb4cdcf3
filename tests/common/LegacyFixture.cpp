/*
 * Creates and alters DBF test tables: Python scripts write them, while small helpers overwrite
 * bytes or read the header directly.
 */
#include "LegacyFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace LegacyFixture {

bool python(const QStringList& args, QByteArray* out, QString* why)
{
    const QString system = QStringLiteral("/usr/bin/python3");
    QProcess p;
    p.start(QFileInfo::exists(system) ? system : QStringLiteral("python3"),
        QStringList { QStringLiteral("-W"), QStringLiteral("ignore") } + args);
    // The reason joins the script's error output with Qt's own text, which covers an interpreter
    // that never started.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("python3-dbf: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

bool makeSite(const QString& folder, QString* why)
{
    return python({ QStringLiteral(BRIVO_TEST_DATA "/legacy/make_site.py"), folder }, nullptr, why);
}

bool patch(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile f(path);
    // ReadWrite keeps the existing content; WriteOnly alone would truncate the file.
    return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
}

bool layout(const QString& path, int* header, int* recordLength)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Both lengths are little-endian 16-bit values: bytes C1 02 give 193 + 2 * 256 = 705. The
    // uchar casts stop bytes above 7F from turning negative.
    const QByteArray h = f.read(12);
    if (h.size() < 12)
        return false;
    *header = uchar(h.at(8)) | (uchar(h.at(9)) << 8);
    *recordLength = uchar(h.at(10)) | (uchar(h.at(11)) << 8);
    return true;
}

} // namespace LegacyFixture
