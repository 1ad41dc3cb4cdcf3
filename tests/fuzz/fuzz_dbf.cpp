// The table reader on any pair of files: the first two bytes give the length of the table file, the
// rest after it is its memo file (none when empty). A table read whole has a value for every column
// of every row, and one that the writer takes again reads back to the same values.
#include "infobase/DbfFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool put(const QString& path, const char* data, qsizetype size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data, size) == size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (size < 2 || !dir.isValid())
        return 0;
    const qsizetype tableSize = std::min<qsizetype>(qsizetype(size - 2), (qsizetype(data[0]) << 8) | data[1]);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const QString table = dir.filePath(QStringLiteral("TURNI.DBF"));
    const QString memo = dir.filePath(QStringLiteral("TURNI.FPT"));
    QFile::remove(memo);
    if (!put(table, bytes, tableSize))
        abort();
    if (qsizetype(size - 2) > tableSize && !put(memo, bytes + tableSize, qsizetype(size - 2) - tableSize))
        abort();

    const auto read = Dbf::read(table);
    if (!read) {
        if (read.message().isEmpty())
            abort(); // a refusal always says why
        return 0;
    }
    for (const Dbf::Row& row : read.value().rows) {
        if (row.values.size() != read.value().columns.size())
            abort();
    }

    const QString again = dir.filePath(QStringLiteral("COPIA.DBF"));
    QFile::remove(again);
    QFile::remove(dir.filePath(QStringLiteral("COPIA.FPT")));
    if (!Dbf::write(again, read.value().columns, read.value().rows))
        return 0;
    const auto back = Dbf::read(again);
    if (!back || back.value().rows.size() != read.value().rows.size())
        abort();
    for (qsizetype r = 0; r < back.value().rows.size(); ++r) {
        const Dbf::Row& a = read.value().rows.at(r);
        const Dbf::Row& b = back.value().rows.at(r);
        if (a.deleted != b.deleted || a.values.size() != b.values.size())
            abort();
        for (qsizetype c = 0; c < a.values.size(); ++c) {
            if (a.values.at(c).isNull() != b.values.at(c).isNull() || a.values.at(c) != b.values.at(c))
                abort();
        }
    }
    return 0;
}
