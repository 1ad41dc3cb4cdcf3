/*
 * Reads a whole DBF table and its memo file into a Table in memory, and writes such tables out as
 * new files. read checks the header, the field descriptions and the size of the record area before
 * it decodes the first record, so the record offsets used later stay within the file. Each field
 * then goes through readValue, which hands memo pointers on to readMemo. write builds both files
 * in memory and creates them only after all values have been accepted. Table numbers are
 * little-endian and memo file numbers big-endian, hence the two sets of byte helpers.
 */
#include "infobase/DbfFile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>

namespace Dbf {

namespace {

// 0x80..0x9F of Windows-1252; the five holes keep their own code, as Windows maps them.
constexpr char16_t kHigh1252[32] = { 0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178 };

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kBacklinkSize = 263; // the container path a Visual FoxPro table keeps after its fields
constexpr int kMemoHeaderSize = 512;
constexpr int kMemoBlockSize = 64;

// Going through unsigned char keeps bytes from 0x80 up from being sign-extended, and each is
// widened before its shift so the top one cannot overflow an int. The bytes 2C 01 00 00 give 300.
quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
quint16 le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}
quint32 be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}
quint16 be16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16((u[0] << 8) | u[1]);
}
// Overwrites positions already present in b, lowest byte first: 360 in two bytes becomes 68 01.
// The caller must have sized the array, whereas appendBe makes it grow.
void putLe(QByteArray& b, int at, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void appendBe(QByteArray& b, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// How a file's code-page mark is decoded; nullptr when this program does not know it.
using Decoder = QString (*)(const QByteArray&);
QString fromCp850Or437(const QByteArray& bytes, const char* name)
{
    QStringDecoder d(name);
    return d.isValid() ? d.decode(bytes) : QString();
}
QString fromCp437(const QByteArray& b) { return fromCp850Or437(b, "IBM437"); }
QString fromCp850(const QByteArray& b) { return fromCp850Or437(b, "IBM850"); }

// The two IBM pages are probed at run time because their support depends on how Qt was built. A
// null result makes read refuse the file, rather than decode its texts with a wrong table.
Decoder decoderFor(unsigned char mark)
{
    switch (mark) {
    case 0x00: // none said: the stations' own Windows code page
    case 0x03:
    case 0x57:
        return &fromWindows1252;
    case 0x01:
        return QStringDecoder("IBM437").isValid() ? &fromCp437 : nullptr;
    case 0x02:
        return QStringDecoder("IBM850").isValid() ? &fromCp850 : nullptr;
    default:
        return nullptr;
    }
}

// strchr also finds the terminating zero of the list, so a zero type byte has to be excluded
// separately.
bool knownType(char t) { return std::strchr("CNFDTLMIYB", t) != nullptr && t != '\0'; }

// The width a fixed-size type must have; 0 for those whose width the file chooses.
int fixedWidth(char t)
{
    switch (t) {
    case 'D':
    case 'T':
    case 'Y':
    case 'B':
        return 8;
    case 'I':
        return 4;
    case 'L':
        return 1;
    default:
        return 0;
    }
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

Error damaged(const QString& path, const QString& what, const QString& cause = {})
{
    return makeError(ErrorKind::Invalid, QStringLiteral("%1: %2").arg(fileName(path), what), cause);
}

Error badValue(const QString& path, int record, const Column& c, const QString& what)
{
    return damaged(path, QStringLiteral("record %1, campo %2: %3").arg(record).arg(c.name, what));
}

// The memo file beside a table: same name, extension FPT in any case.
QString memoPathFor(const QString& dbfPath)
{
    const QFileInfo info(dbfPath);
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries) {
        const QFileInfo ei(e);
        if (ei.completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && ei.suffix().compare(QLatin1String("fpt"), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return {};
}

struct MemoFile
{
    QString path;
    QByteArray bytes;
    int blockSize = 0;
};

// Finds a memo at block number times block size. The block starts with four bytes that are not
// looked at here, then a four-byte big-endian length, and the text follows at byte 8. With blocks
// of 64, block 10 starts at 640 and its text at 648.
Result<QVariant>
readMemo(const MemoFile* memo, const QString& dbfPath, int record, const Column& c, quint32 block, Decoder decode)
{
    // Tested before the missing file, so a table whose memos are all empty can be read without an
    // .FPT.
    if (block == 0)
        return QVariant();
    if (!memo)
        return badValue(dbfPath, record, c, QStringLiteral("il file dei memo (.FPT) manca."));
    // The product needs 64 bits, since a damaged pointer may hold any 32-bit number. A block
    // inside the 512-byte header is refused too, as is one whose eight leading bytes would not
    // fit.
    const qint64 at = qint64(block) * memo->blockSize;
    const qint64 size = memo->bytes.size();
    if (at < kMemoHeaderSize || at + 8 > size)
        return badValue(dbfPath,
            record,
            c,
            QStringLiteral("il blocco %1 è oltre la fine di %2.").arg(block).arg(fileName(memo->path)));
    const quint32 length = be32(memo->bytes.constData() + at + 4);
    // The length comes from the file, so it is checked against the real size before mid, which
    // would otherwise quietly return a shorter text.
    if (at + 8 + qint64(length) > size)
        return badValue(dbfPath,
            record,
            c,
            QStringLiteral("il memo del blocco %1 va oltre la fine di %2.").arg(block).arg(fileName(memo->path)));
    if (length == 0)
        return QVariant(); // blank, as the writer leaves an empty text
    return QVariant(decode(memo->bytes.mid(at + 8, length)));
}

// Turns the c.length bytes at p into the variant the column type calls for. read has already
// checked the widths, so the fixed reads of 4 and 8 bytes stay within the field; with a smaller
// width they would run past it.
Result<QVariant>
readValue(const char* p, const Column& c, const QString& path, int record, Decoder decode, const MemoFile* memo)
{
    const QByteArray raw(p, c.length);
    switch (c.type) {
    case 'C':
        return QVariant(decode(raw));
    case 'N':
    case 'F': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        // "42" in a column without decimals becomes a qlonglong. Text with a point, or text that
        // toLongLong cannot take, such as "1E3", falls through to double.
        if (c.decimals == 0 && !t.contains('.')) {
            const qlonglong n = t.toLongLong(&ok);
            if (ok)
                return QVariant(n);
        }
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return badValue(path, record, c, QStringLiteral("\"%1\" non è un numero.").arg(QString::fromLatin1(t)));
        return QVariant(d);
    }
    case 'D': {
        if (raw.trimmed().isEmpty())
            return QVariant();
        const QDate d = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            return badValue(path, record, c, QStringLiteral("\"%1\" non è una data.").arg(QString::fromLatin1(raw)));
        return QVariant(d);
    }
    case 'T': {
        // Two little-endian numbers, the Julian day and the milliseconds since midnight: 2451545
        // and 3600000 mean 1 January 2000 at 01:00. Both zero is the blank value; 86400000 would
        // already be the next day and is refused.
        const quint32 day = le32(p);
        const quint32 ms = le32(p + 4);
        if (day == 0 && ms == 0)
            return QVariant();
        const QDate d = QDate::fromJulianDay(day);
        if (!d.isValid() || ms >= 86400000u)
            return badValue(path, record, c, QStringLiteral("la data e ora non è valida."));
        return QVariant(QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms))));
    }
    case 'L':
        switch (raw.at(0)) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QVariant(true);
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QVariant(false);
        case ' ':
        case '?':
            return QVariant();
        default:
            return badValue(path, record, c, QStringLiteral("il valore logico non è valido."));
        }
    case 'M': {
        quint32 block = 0;
        // A pointer of 4 bytes is binary, one of 10 is decimal text. A blank text pointer leaves
        // block at 0, which readMemo answers with a null value.
        if (c.length == 4) {
            block = le32(p);
        } else {
            const QByteArray t = raw.trimmed();
            bool ok = t.isEmpty();
            if (!ok)
                block = t.toUInt(&ok);
            if (!ok)
                return badValue(path, record, c, QStringLiteral("il puntatore al memo non è valido."));
        }
        return readMemo(memo, path, record, c, block, decode);
    }
    case 'I':
        // The step through qint32 restores the sign: FF FF FF FF gives -1, not 4294967295.
        return QVariant(qlonglong(qint32(le32(p))));
    case 'Y': {
        // An integer count of ten-thousandths: 12345 stands for 1.2345. memcpy is used because p
        // need not be aligned for a 64-bit read.
        qint64 v = 0;
        std::memcpy(&v, p, 8); // little-endian on every station this program runs on
        return QVariant(double(v) / 10000.0);
    }
    case 'B': {
        double v = 0;
        std::memcpy(&v, p, 8);
        if (!std::isfinite(v))
            return badValue(path, record, c, QStringLiteral("il numero non è valido."));
        return QVariant(v);
    }
    }
    return badValue(path, record, c, QStringLiteral("tipo di campo sconosciuto."));
}

} // namespace

// Outside 0x80..0x9F a byte has the same number as its Unicode character, so only that range goes
// through the table: 0x80 becomes U+20AC, while 0xE0 stays U+00E0. Each byte yields one character
// and none is refused.
QString fromWindows1252(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        s.append(b >= 0x80 && b < 0xA0 ? QChar(kHigh1252[b - 0x80]) : QChar(char16_t(b)));
    }
    return s;
}

// The inverse of fromWindows1252: the position in the table plus 0x80 is the byte, so U+2019 at
// index 18 becomes 0x92. On failure `out` holds just the part converted so far.
bool toWindows1252(const QString& text, QByteArray* out)
{
    out->clear();
    out->reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out->append(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (kHigh1252[i] == u)
                found = i;
        }
        if (found < 0)
            return false;
        out->append(char(0x80 + found));
    }
    return true;
}

QString findTable(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries) {
        const QFileInfo ei(e);
        if (ei.completeBaseName().compare(name, Qt::CaseInsensitive) == 0
            && ei.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return {};
}

int Table::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Result<Table> read(const QString& dbfPath)
{
    QFile f(dbfPath);
    if (!f.open(QIODevice::ReadOnly))
        return makeError(
            ErrorKind::Io, QStringLiteral("%1: il file non si apre.").arg(fileName(dbfPath)), f.errorString());
    const QByteArray bytes = f.readAll();
    const qint64 size = bytes.size();
    const char* data = bytes.constData();
    if (size < kHeaderSize)
        return damaged(dbfPath, QStringLiteral("il file è troncato nell'intestazione."));

    // These offsets lie in the 32 bytes whose presence has just been checked. headerLength is
    // where the records begin; what lies between the end mark of the descriptions and that point,
    // such as the container path, is skipped.
    const quint32 count = le32(data + 4);
    const int headerLength = le16(data + 8);
    const int recordLength = le16(data + 10);
    const auto mark = static_cast<unsigned char>(data[29]);
    if (headerLength > size)
        return damaged(dbfPath, QStringLiteral("il file è troncato nell'intestazione."));

    Table table;
    table.path = dbfPath;
    int at = kHeaderSize;
    int width = 1; // the deleted flag
    // One 32-byte description per field until the 0x0D mark. Both bounds are tested against
    // headerLength, known to lie within the file, so a missing mark ends in an error instead of a
    // run into the records.
    for (;;) {
        if (at >= headerLength)
            return damaged(dbfPath, QStringLiteral("la fine della descrizione dei campi manca."));
        if (data[at] == '\x0D')
            break;
        if (at + kDescriptorSize > headerLength)
            return damaged(dbfPath, QStringLiteral("la descrizione dei campi è troncata."));
        const char* d = data + at;
        Column c;
        c.name = QString::fromLatin1(QByteArray(d, 11).split('\0').first()).trimmed().toUpper();
        c.type = d[11];
        c.length = static_cast<unsigned char>(d[16]);
        c.decimals = static_cast<unsigned char>(d[17]);
        if (c.name.isEmpty())
            return damaged(dbfPath, QStringLiteral("il campo %1 non ha nome.").arg(table.columns.size() + 1));
        if (!knownType(c.type))
            return damaged(dbfPath,
                QStringLiteral("campo %1: tipo di campo sconosciuto \"%2\".")
                    .arg(c.name, QString::fromLatin1(QByteArray(1, c.type))));
        const int fixed = fixedWidth(c.type);
        // readValue relies on these widths: 8, 4 or 1 for the fixed types, 4 or 10 for a memo
        // pointer, and at least 1 for the others.
        if ((fixed != 0 && c.length != fixed) || (c.type == 'M' && c.length != 4 && c.length != 10) || c.length == 0)
            return damaged(dbfPath, QStringLiteral("campo %1: larghezza %2 non valida.").arg(c.name).arg(c.length));
        width += c.length;
        table.columns.push_back(c);
        at += kDescriptorSize;
    }
    if (table.columns.isEmpty())
        return damaged(dbfPath, QStringLiteral("il file non ha campi."));
    // Records are cut by recordLength but fields by their own widths, so the two must agree: C 10
    // and N 8 need 1 + 10 + 8 = 19. Equality also rules out a zero divisor below, since width is
    // at least 2 here.
    if (width != recordLength)
        return damaged(dbfPath,
            QStringLiteral("la lunghezza del record (%1) non è la somma dei campi (%2).").arg(recordLength).arg(width));

    const Decoder decode = decoderFor(mark);
    if (!decode)
        return damaged(
            dbfPath, QStringLiteral("la pagina di codici 0x%1 non è conosciuta.").arg(mark, 2, 16, QLatin1Char('0')));

    qint64 body = size - headerLength;
    // The mark is optional. With records of 19 bytes, three of them and the mark make 58, and 58 %
    // 19 is 1.
    if (body % recordLength == 1 && data[size - 1] == '\x1A')
        --body; // the end-of-file mark
    if (body % recordLength != 0)
        return damaged(dbfPath, QStringLiteral("il file è troncato nel record %1.").arg(body / recordLength + 1));
    if (quint64(body / recordLength) != count)
        return damaged(dbfPath,
            QStringLiteral("l'intestazione dichiara %1 record, il file ne contiene %2.")
                .arg(count)
                .arg(body / recordLength));

    std::unique_ptr<MemoFile> memo;
    const bool hasMemo
        = std::any_of(table.columns.cbegin(), table.columns.cend(), [](const Column& c) { return c.type == 'M'; });
    // A missing memo file is no error yet: memo stays null, and readMemo complains only when a
    // record points to a block.
    if (hasMemo) {
        const QString memoPath = memoPathFor(dbfPath);
        if (!memoPath.isEmpty()) {
            QFile m(memoPath);
            if (!m.open(QIODevice::ReadOnly))
                return makeError(
                    ErrorKind::Io, QStringLiteral("%1: il file non si apre.").arg(fileName(memoPath)), m.errorString());
            memo = std::make_unique<MemoFile>();
            memo->path = memoPath;
            memo->bytes = m.readAll();
            // The block size sits in bytes 6 and 7, big-endian unlike the table's header. Zero
            // would place every block at offset 0.
            if (memo->bytes.size() < 8)
                return damaged(memoPath, QStringLiteral("il file è troncato nell'intestazione."));
            memo->blockSize = be16(memo->bytes.constData() + 6);
            if (memo->blockSize == 0)
                return damaged(memoPath, QStringLiteral("la dimensione dei blocchi è zero."));
        }
    }

    table.rows.reserve(int(count));
    for (quint32 r = 0; r < count; ++r) {
        const char* rec = data + headerLength + qint64(r) * recordLength;
        Row row;
        // Deleted records are kept and flagged, so rows has as many entries as the header declares
        // and the caller decides what to skip.
        if (rec[0] == '*')
            row.deleted = true;
        else if (rec[0] != ' ')
            return damaged(dbfPath, QStringLiteral("record %1: il segno di cancellazione non è valido.").arg(r + 1));
        int offset = 1;
        row.values.reserve(table.columns.size());
        for (const Column& c : std::as_const(table.columns)) {
            auto v = readValue(rec + offset, c, dbfPath, int(r + 1), decode, memo.get());
            if (!v)
                return v.error();
            row.values.push_back(v.value());
            offset += c.length;
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

Result<void> write(const QString& dbfPath, const QVector<Column>& columns, const QVector<Row>& rows)
{
    const QString memoPath
        = QFileInfo(dbfPath).path() + QLatin1Char('/') + QFileInfo(dbfPath).completeBaseName() + QStringLiteral(".FPT");
    const bool hasMemo = std::any_of(columns.cbegin(), columns.cend(), [](const Column& c) { return c.type == 'M'; });
    if (QFileInfo::exists(dbfPath) || (hasMemo && QFileInfo::exists(memoPath)))
        return makeError(ErrorKind::Io, QStringLiteral("%1: il file esiste già.").arg(fileName(dbfPath)));

    int recordLength = 1;
    for (const Column& c : columns) {
        // Ten characters leave at least one zero in the 11-byte name slot, which is where read
        // stops.
        if (!knownType(c.type) || c.name.size() > 10 || c.name.isEmpty())
            return makeError(
                ErrorKind::Invalid, QStringLiteral("%1: campo %2 non valido.").arg(fileName(dbfPath), c.name));
        recordLength += c.length;
    }
    // Two columns give 32 + 64 + 1 + 263 = 360, the 1 being the end mark. Filling the buffer with
    // zeros also supplies an empty container path and the bytes of each description not set below.
    const int headerLength = kHeaderSize + kDescriptorSize * int(columns.size()) + 1 + kBacklinkSize;

    QByteArray out(headerLength, '\0');
    out[0] = '\x30';
    const QDate today = QDate::currentDate();
    out[1] = char(today.year() % 100);
    out[2] = char(today.month());
    out[3] = char(today.day());
    putLe(out, 4, quint64(rows.size()), 4);
    putLe(out, 8, quint64(headerLength), 2);
    putLe(out, 10, quint64(recordLength), 2);
    out[28] = hasMemo ? '\x02' : '\0';
    out[29] = '\x03';
    int offset = 1;
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        const int at = kHeaderSize + kDescriptorSize * i;
        const QByteArray name = c.name.toUpper().toLatin1();
        std::memcpy(out.data() + at, name.constData(), size_t(name.size()));
        out[at + 11] = c.type;
        putLe(out, at + 12, quint64(offset), 4);
        out[at + 16] = char(c.length);
        out[at + 17] = char(c.decimals);
        offset += c.length;
    }
    out[kHeaderSize + kDescriptorSize * int(columns.size())] = '\x0D';

    // Built even without memo columns but saved only with them. The header bytes are reserved now
    // and filled in last, once the number of blocks is known.
    QByteArray memo(kMemoHeaderSize, '\0');
    auto fail = [&](int record, const Column& c, const QString& what) -> Result<void> {
        return badValue(dbfPath, record, c, what);
    };

    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        // Starting from blanks pads short texts on the right and leaves a null number or an
        // invalid date blank, which read returns as null.
        QByteArray rec(recordLength, ' ');
        rec[0] = row.deleted ? '*' : ' ';
        int pos = 1;
        for (int i = 0; i < columns.size(); ++i) {
            const Column& c = columns.at(i);
            const QVariant v = row.values.value(i);
            char* p = rec.data() + pos;
            switch (c.type) {
            case 'C': {
                QByteArray b;
                if (!toWindows1252(v.toString(), &b))
                    return fail(r + 1, c, QStringLiteral("un carattere non ha posto nella pagina di codici."));
                if (b.size() > c.length)
                    return fail(r + 1, c, QStringLiteral("il testo supera %1 caratteri.").arg(c.length));
                std::memcpy(p, b.constData(), size_t(b.size()));
                break;
            }
            case 'N':
            case 'F': {
                if (v.isNull())
                    break;
                QByteArray t;
                const double d = v.toDouble();
                // Without decimals, integers bypass double, which would turn 9007199254740993 into
                // 9007199254740992. With two decimals, 1.5 becomes "1.50" and reads back equal,
                // while 1.255 comes back as another number and is refused below.
                if (c.decimals == 0 && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int))
                    t = QByteArray::number(v.toLongLong());
                else if (c.decimals == 0)
                    t = QByteArray::number(qlonglong(std::llround(d)));
                else
                    t = QByteArray::number(d, 'f', c.decimals);
                // Rounded to the column's decimals the number would come back another: refused, not changed.
                if (c.decimals > 0
                        ? t.toDouble() != d
                        : (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int && std::round(d) != d))
                    return fail(
                        r + 1, c, QStringLiteral("il numero ha più decimali dei %1 della colonna.").arg(c.decimals));
                if (t.size() > c.length)
                    return fail(r + 1, c, QStringLiteral("il numero non sta in %1 cifre.").arg(c.length));
                std::memcpy(p + (c.length - t.size()), t.constData(), size_t(t.size()));
                break;
            }
            case 'D': {
                const QDate d = v.toDate();
                if (d.isValid()) {
                    const QByteArray t = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                    if (t.size() != 8)
                        return fail(r + 1, c, QStringLiteral("la data non ha quattro cifre d'anno."));
                    std::memcpy(p, t.constData(), 8);
                }
                break;
            }
            case 'T': {
                const QDateTime t = v.toDateTime();
                // The blanks already in rec would read as a day number, not as null; two zeros are
                // what readValue takes for blank.
                std::memset(p, 0, 8);
                if (t.isValid()) {
                    QByteArray b(8, '\0');
                    putLe(b, 0, quint64(t.date().toJulianDay()), 4);
                    putLe(b, 4, quint64(t.time().msecsSinceStartOfDay()), 4);
                    std::memcpy(p, b.constData(), 8);
                }
                break;
            }
            case 'L':
                p[0] = v.isNull() ? ' ' : (v.toBool() ? 'T' : 'F');
                break;
            case 'M': {
                QByteArray b(4, '\0');
                const QString text = v.toString();
                // An empty text takes no block: the pointer stays 0, so an empty text and a null
                // value both read back as null.
                if (!text.isEmpty()) {
                    QByteArray t;
                    if (!toWindows1252(text, &t))
                        return fail(r + 1, c, QStringLiteral("un carattere non ha posto nella pagina di codici."));
                    // The size is a multiple of 64 here, thanks to the 512-byte header and the
                    // padding below, so the division is exact. A first text of 100 characters
                    // takes block 8: its 108 bytes bring the size to 620, 20 of padding to 640,
                    // and the next text gets block 10. The outer remainder avoids adding a whole
                    // empty block when a text ends on a boundary.
                    const quint32 block = quint32(memo.size() / kMemoBlockSize);
                    appendBe(memo, 1, 4);
                    appendBe(memo, quint32(t.size()), 4);
                    memo.append(t);
                    const int pad = (kMemoBlockSize - memo.size() % kMemoBlockSize) % kMemoBlockSize;
                    memo.append(QByteArray(pad, '\0'));
                    putLe(b, 0, block, 4);
                }
                if (c.length != 4)
                    return fail(r + 1, c, QStringLiteral("il puntatore al memo ha 4 byte."));
                std::memcpy(p, b.constData(), 4);
                break;
            }
            case 'I': {
                QByteArray b(4, '\0');
                putLe(b, 0, quint64(quint32(qint32(v.toLongLong()))), 4);
                std::memcpy(p, b.constData(), 4);
                break;
            }
            case 'Y': {
                QByteArray b(8, '\0');
                // Stored in ten-thousandths, so 12.5 becomes 125000. Rounding matters because the
                // product can fall just below the whole number meant. A null value is stored as 0.
                putLe(b, 0, quint64(qint64(std::llround(v.toDouble() * 10000.0))), 8);
                std::memcpy(p, b.constData(), 8);
                break;
            }
            case 'B': {
                const double d = v.toDouble();
                std::memcpy(p, &d, 8);
                break;
            }
            }
            pos += c.length;
        }
        out.append(rec);
    }
    out.append('\x1A');

    if (hasMemo) {
        QByteArray head;
        // The first number is the next free block, 8 when no text was stored. Bytes 6 and 7 take
        // the block size, high byte first, as read expects it.
        appendBe(head, quint32(memo.size() / kMemoBlockSize), 4);
        std::memcpy(memo.data(), head.constData(), 4);
        memo[6] = char(kMemoBlockSize >> 8);
        memo[7] = char(kMemoBlockSize & 0xFF);
        // QSaveFile writes to a temporary file and puts it in place at commit. The memo goes
        // first, so the .DBF appears only once the texts its pointers need have been saved.
        QSaveFile m(memoPath);
        if (!m.open(QIODevice::WriteOnly) || m.write(memo) != memo.size() || !m.commit())
            return makeError(
                ErrorKind::Io, QStringLiteral("%1: il file non si scrive.").arg(fileName(memoPath)), m.errorString());
    }
    QSaveFile f(dbfPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        return makeError(
            ErrorKind::Io, QStringLiteral("%1: il file non si scrive.").arg(fileName(dbfPath)), f.errorString());
    return {};
}

} // namespace Dbf
