/*
 * Turns what is typed or kept in a spreadsheet about workers into checked values for the registry.
 * Tables of specifications tie each field and limit to its option, its heading and its rule, and
 * the same converters serve single values and sheets. For a sheet the path is readSheet, which
 * gives rows of text, then checkSheet, which gives rows ready to store and a list of refusals,
 * then store, which adds them in one call. apply is the other way in: it sets fields, rotation and
 * limits on a registry one by one.
 */
#include "archives/WorkerInput.h"

#include "archives/EmployeeRegistry.h"
#include "archives/HolidayArchive.h"
#include "archives/WeeklyPattern.h"
#include "common/Vocabulary.h"
#include "infobase/DbfFile.h"
#include "infobase/Record.h"
#include "infobase/SchemaNames.h"

#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>

namespace WorkerInput {

namespace {

const QStringList& dayNames()
{
    static const QStringList d { QStringLiteral("Lunedì"),
        QStringLiteral("Martedì"),
        QStringLiteral("Mercoledì"),
        QStringLiteral("Giovedì"),
        QStringLiteral("Venerdì"),
        QStringLiteral("Sabato"),
        QStringLiteral("Domenica") };
    return d;
}

// Headings and shift names are compared in this form, so case and repeated spaces do not matter.
QString normal(const QString& s) { return s.simplified().toUpper(); }

// --- the spreadsheet file: a zip archive of XML parts ---

quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    // Starts from the last byte, the most significant one: the bytes 50 4B 05 06 give 0x06054b50.
    // There is no range check here, so the caller must know that at + bytes lies within the array.
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uchar(b.at(at + i));
    return v;
}

// Also the largest file that readXlsx and readCsv open.
constexpr qint64 kMaxPart = 64 * 1024 * 1024; // a sheet of workers is far smaller; a bomb is not read

// Returns just the wanted parts that the archive has; one that is absent is no error, so the
// caller must look for those it cannot do without. A damaged directory entry refuses the whole
// file, even if the entry is not a wanted one.
Result<QHash<QString, QByteArray>> unzip(const QByteArray& zip, const QStringList& wanted, const QString& file)
{
    const Error bad = makeError(ErrorKind::Invalid,
        QStringLiteral("%1: il file non è un foglio di calcolo XLSX leggibile.").arg(QFileInfo(file).fileName()));
    qsizetype end = -1;
    // The end record of a zip takes at least 22 bytes and may be followed by a comment of up to
    // 65535, so it is looked for backwards over that stretch. A file under 22 bytes makes i
    // negative and ends in the refusal below.
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 22 - 65535; --i) {
        if (le(zip, i, 4) == 0x06054b50) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return bad;
    const quint32 entries = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    QHash<QString, QByteArray> out;
    for (quint32 n = 0; n < entries; ++n) {
        // 46 bytes are the fixed part of a directory entry. Testing them first keeps the reads
        // that follow within the file; the name that comes after is tested separately.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50)
            return bad;
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extra = le(zip, at + 30, 2);
        const quint32 comment = le(zip, at + 32, 2);
        const qsizetype local = le(zip, at + 42, 4);
        if (at + 46 + nameLength > zip.size())
            return bad;
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // Moves on to the next entry before the test of the name, so that the continue for an
        // unwanted part does not read the same entry again.
        at += 46 + nameLength + extra + comment;
        if (!wanted.contains(name))
            continue;
        // The size in the directory decides how much memory is reserved below, so it is held to
        // the limit before anything is unpacked.
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50 || size > kMaxPart)
            return bad;
        // The lengths of the name and the extra field are read again from the local header,
        // because they may differ from those in the directory and the data begins after the local
        // ones.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + qsizetype(packed) > zip.size())
            return bad;
        // Method 0 is data stored as it is and 8 is deflate; a part packed in another way refuses
        // the file.
        if (method == 0) {
            out.insert(name, zip.mid(data, packed));
            continue;
        }
        if (method != 8)
            return bad;
        QByteArray plain(qsizetype(size), '\0');
        z_stream z {};
        // Negative window bits tell zlib to expect raw deflate data, as a zip holds it, without
        // the zlib header and checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return bad;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        z.avail_in = packed;
        z.next_out = reinterpret_cast<Bytef*>(plain.data());
        z.avail_out = size;
        // The whole output is asked for in one call, into a buffer of exactly the declared size.
        // Data that is cut short or would unpack to more does not reach Z_STREAM_END, and data
        // that unpacks to less fails the test of total_out.
        const int r = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (r != Z_STREAM_END || z.total_out != size)
            return bad;
        out.insert(name, plain);
    }
    return out;
}

// Reads the letters of a cell reference as a number in base 26 with A = 1, then counts from 0.
// "AB12" gives 1 * 26 + 2 = 28, so 27. A reference without letters gives -1, which readXlsx leaves
// out.
int columnOf(const QString& ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

Result<QVector<QStringList>> readXlsx(const QString& file)
{
    QFile f(file);
    if (f.size() > kMaxPart || !f.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io, QStringLiteral("Il file %1 non si legge.").arg(QFileInfo(file).fileName()));
    const QByteArray zip = f.readAll();
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QString book = QStringLiteral("xl/workbook.xml");
    // The archive is unpacked in two passes, because the name of the sheet part is known only
    // after the workbook and its relations have been read.
    auto parts = unzip(zip, { rels, book, QStringLiteral("xl/sharedStrings.xml") }, file);
    if (!parts)
        return parts.error();
    // The first sheet of the workbook, through its relation.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    {
        QString firstId;
        QXmlStreamReader x(parts->value(book));
        // Stops at the first sheet element that carries an id, so the other sheets of the workbook
        // are not read.
        while (!x.atEnd() && firstId.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute& a : x.attributes()) {
                    if (a.name() == Field::id)
                        firstId = a.value().toString();
                }
            }
        }
        QXmlStreamReader r(parts->value(rels));
        while (!firstId.isEmpty() && !r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship")
                && r.attributes().value(QLatin1String("Id")) == firstId) {
                QString target = r.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading slash counts from the root of the archive, and the names
                // in a zip have no such slash. Any other target is relative to the folder of the
                // workbook: "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
                sheetPath = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                break;
            }
        }
    }
    auto sheet = unzip(zip, { sheetPath }, file);
    if (!sheet)
        return sheet.error();
    if (!sheet->contains(sheetPath))
        return makeError(ErrorKind::Invalid,
            QStringLiteral("%1: il foglio di calcolo non ha fogli.").arg(QFileInfo(file).fileName()));

    QStringList shared;
    {
        QXmlStreamReader x(parts->value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inItem = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inItem) {
                // One item may be split into several runs of text with their own formatting; they
                // are joined into one string.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // An empty item is added as well, because the cells refer to these strings by
                // position. A workbook without this part just leaves the list empty.
                shared << current;
                inItem = false;
            }
        }
    }

    QVector<QStringList> rows;
    QXmlStreamReader x(sheet->value(sheetPath));
    int rowIndex = -1;
    QString type;
    int column = 0;
    QString value;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            // Rows are numbered from 1 in the file. When the number is absent the conversion gives
            // 0, so the index is -1 and the row goes after those read so far.
            rowIndex = x.attributes().value(QLatin1String("r")).toInt() - 1;
            if (rowIndex < 0)
                rowIndex = int(rows.size());
            // Tested before the padding below, so that a huge row number in the file cannot create
            // that many empty rows.
            if (rowIndex > 100000)
                return makeError(
                    ErrorKind::Invalid, QStringLiteral("%1: troppe righe.").arg(QFileInfo(file).fileName()));
            // A sheet may leave out empty rows. If row 5 follows row 2, two empty ones are added,
            // so that the index here still matches the number the user sees.
            while (rows.size() <= rowIndex)
                rows.push_back({});
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            // The type and the text are gathered per cell and used at its end tag, when both are
            // complete.
            type = x.attributes().value(QLatin1String("t")).toString();
            column = columnOf(x.attributes().value(QLatin1String("r")).toString());
            value.clear();
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            // Takes the stored value as well as text written straight into the cell. The formula
            // of a cell is passed over; its last result is in the value.
            value += x.readElementText();
        } else if (x.isEndElement() && x.name() == QLatin1String("c") && rowIndex >= 0 && column >= 0
            && column < 1000) {
            QString text = value;
            // The value of such a cell is a position in the shared strings. One that is out of
            // range or not a number gives an empty text.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                text = ok ? shared.value(i) : QString();
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            }
            QStringList& r = rows[rowIndex];
            // Empty cells may be missing from the file, so the row is filled up to this column and
            // the later ones keep their place.
            while (r.size() <= column)
                r << QString();
            r[column] = text;
        }
    }
    // A sheet that breaks off halfway is refused whole; the rows read up to there are not
    // returned.
    if (x.hasError())
        return makeError(ErrorKind::Invalid,
            QStringLiteral("%1: il foglio di calcolo è danneggiato.").arg(QFileInfo(file).fileName()),
            x.errorString());
    return rows;
}

Result<QVector<QStringList>> readCsv(const QString& file)
{
    QFile f(file);
    if (f.size() > kMaxPart || !f.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io, QStringLiteral("Il file %1 non si legge.").arg(QFileInfo(file).fileName()));
    QByteArray bytes = f.readAll();
    // Taken off the bytes before either decoding, so the Windows-1252 reading below does not see
    // the mark either.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) // a sheet saved by an older spreadsheet in the Windows code page
        text = Dbf::fromWindows1252(bytes);
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(firstEnd < 0 ? text.size() : firstEnd);
    // The first line decides for the whole file. "Cognome;Nome;Sesso" has two semicolons and no
    // comma, so the semicolon is taken; with equal counts it is the comma.
    const QChar sep
        = first.count(QLatin1Char(';')) > first.count(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
    QVector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Between quotes, separators and line breaks are part of the cell. A doubled quote stands
        // for one: "Rossi ""Bis""" in the file gives Rossi "Bis".
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == sep) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A carriage return and a line feed together end one row, not two; either of them
            // alone ends a row as well.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << cell;
            cell.clear();
            // A blank line becomes a row with one empty cell. It is kept, so that the row numbers
            // in later messages do not shift, and checkSheet skips it.
            rows << row;
            row.clear();
        } else {
            cell += c;
        }
    }
    // The last line may lack a line break; without this step its row would be lost.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

} // namespace

const QVector<FieldSpec>& specs()
{
    // Built once and never changed, so the pointers that byOption and sheetHeaders take into it
    // stay valid.
    static const QVector<FieldSpec> all = [] {
        QVector<FieldSpec> s {
            { Field::tcognome, QStringLiteral("--cognome"), QStringLiteral("Cognome"), Kind::Text, 40 },
            { Field::tnome, QStringLiteral("--nome"), QStringLiteral("Nome"), Kind::Text, 40 },
            { Field::sesso, QStringLiteral("--sesso"), QStringLiteral("Sesso"), Kind::Sex, 1 },
            { Field::escludi, QStringLiteral("--escludi"), QStringLiteral("Escludi"), Kind::Flag, 1 },
            { Field::dug, QStringLiteral("--via"), QStringLiteral("Via/Piazza"), Kind::Text, 60 },
            { Field::nc, QStringLiteral("--civico"), QStringLiteral("Num.Civico"), Kind::Text, 10 },
            { Field::cap, QStringLiteral("--cap"), QStringLiteral("CAP"), Kind::Digits, 6 },
            { Field::localita, QStringLiteral("--localita"), QStringLiteral("Località"), Kind::Text, 40 },
            { Field::comune, QStringLiteral("--comune"), QStringLiteral("Comune"), Kind::Upper, 40 },
            { Field::prov, QStringLiteral("--prov"), QStringLiteral("Prov."), Kind::Upper, 2 },
            { Field::paese, QStringLiteral("--paese"), QStringLiteral("Paese"), Kind::Upper, 30 },
            { Field::tel_casa, QStringLiteral("--tel-casa"), QStringLiteral("Casa"), Kind::Text, 20 },
            { Field::tel_uffici, QStringLiteral("--tel-ufficio"), QStringLiteral("Ufficio"), Kind::Text, 20 },
            { Field::tel_mobile, QStringLiteral("--cellulare"), QStringLiteral("Cellulare"), Kind::Text, 20 },
            { Field::tel_fax, QStringLiteral("--telefax"), QStringLiteral("Telefax"), Kind::Text, 20 },
            { Field::email, QStringLiteral("--email"), QStringLiteral("Email"), Kind::Text, 60 },
            { Field::annota, QStringLiteral("--note"), QStringLiteral("Annotazioni"), Kind::Memo, 0 }
        };
        for (int org = 0; org < 2; ++org) {
            for (int d = 1; d <= 7; ++d) {
                // The labels of the two organisations are the same seven weekdays. The option and
                // the field name tell them apart here, and sheetHeaders puts the organisation in
                // front of the label.
                const QString field = WeeklyPattern::field(org, d);
                s.push_back({ field, QStringLiteral("--") + field, dayNames().at(d - 1), Kind::Pattern, 20 });
            }
        }
        return s;
    }();
    return all;
}

// The whole option is compared, dashes and case included. The caller must be ready for a null
// pointer.
const FieldSpec* byOption(const QString& option)
{
    for (const FieldSpec& s : specs()) {
        if (s.option == option)
            return &s;
    }
    return nullptr;
}

// Returns the text as Support().service spells it, not as it was typed, so that what is stored can
// be found again. Nothing or a dash stands for the first row, the one without a fixed shift.
Result<QString> patternText(const QString& typed)
{
    const QString t = normal(typed);
    if (t.isEmpty() || t == QLatin1String("-"))
        return Support().service.value(0);
    for (const QString& s : Support().service) {
        if (normal(s) == t && !t.isEmpty())
            return s;
    }
    // Reached only when no row matches: the message lists the shifts that may be typed, without
    // blank rows.
    QStringList names;
    for (const QString& s : Support().service) {
        if (!s.trimmed().isEmpty())
            names << s.trimmed();
    }
    return makeError(ErrorKind::Invalid,
        QStringLiteral("\"%1\" non è un turno (%2).").arg(typed.trimmed(), names.join(QStringLiteral(", "))));
}

Result<QVariant> convert(const FieldSpec& spec, const QString& typed)
{
    // A note keeps the spaces and line breaks at its ends; the other kinds are trimmed before the
    // length is measured.
    const QString t = spec.kind == Kind::Memo ? typed : typed.trimmed();
    // A maxLength of 0 sets no limit. A pattern is not measured, since patternText accepts only a
    // text from the vocabulary.
    if (spec.maxLength > 0 && t.size() > spec.maxLength && spec.kind != Kind::Pattern)
        return makeError(ErrorKind::Invalid, QStringLiteral("il testo supera %1 caratteri.").arg(spec.maxLength));
    switch (spec.kind) {
    case Kind::Text:
    case Kind::Memo:
        return QVariant(t);
    case Kind::Upper:
        return QVariant(t.toUpper());
    case Kind::Digits:
        for (QChar c : t) {
            // isDigit also accepts the digits of other scripts, so the code is limited to ASCII as
            // well. An empty text passes.
            if (!c.isDigit() || c.unicode() > 127)
                return makeError(ErrorKind::Invalid, QStringLiteral("\"%1\" non è un CAP di sole cifre.").arg(t));
        }
        return QVariant(t);
    case Kind::Sex: {
        const QString u = t.toUpper();
        // An empty text is refused here, unlike a text or a postal code left blank.
        if (u != QLatin1String("M") && u != QLatin1String("F"))
            return makeError(ErrorKind::Invalid, QStringLiteral("\"%1\" non è M o F.").arg(t));
        return QVariant(u);
    }
    case Kind::Flag: {
        const QString u = t.toUpper();
        if (u.isEmpty() || u == QLatin1String("0") || u == QLatin1String("NO") || u == QLatin1String("FALSE"))
            return QVariant(qlonglong(0));
        if (u == QLatin1String("1") || u == QLatin1String("SI") || u == QStringLiteral("SÌ") || u == QLatin1String("X")
            || u == QLatin1String("TRUE"))
            return QVariant(qlonglong(1));
        return makeError(ErrorKind::Invalid, QStringLiteral("\"%1\" non è 0 o 1.").arg(t));
    }
    case Kind::Pattern: {
        auto p = patternText(t);
        if (!p)
            return p.error();
        return QVariant(p.value());
    }
    }
    return makeError(ErrorKind::Invalid, QStringLiteral("valore non valido."));
}

// Blank parts count, so thirteen semicolons alone make a valid week without fixed shifts. The
// first part that patternText refuses ends the reading, and its error is returned.
Result<QStringList> weekTexts(const QString& typed)
{
    const QStringList parts = typed.split(QLatin1Char(';'));
    if (parts.size() != 14)
        return makeError(ErrorKind::Invalid,
            QStringLiteral("una settimana ha 14 turni separati da \";\" (A da lunedì a domenica, poi B), non %1.")
                .arg(parts.size()));
    QStringList out;
    for (const QString& p : parts) {
        auto t = patternText(p);
        if (!t)
            return t.error();
        out << t.value();
    }
    return out;
}

const QVector<LimitSpec>& limitSpecs()
{
    // Like specs(), it must stay unchanged after it is built, because sheetHeaders keeps pointers
    // to its entries.
    static const QVector<LimitSpec> all {
        { Limit::MaxShifts, QStringLiteral("--max-turni"), QStringLiteral("Turni al Mese al massimo") },
        { Limit::MaxNights, QStringLiteral("--max-notti"), QStringLiteral("Notti al Mese al massimo") },
        { Limit::Organisations, QStringLiteral("--organizzazioni"), QStringLiteral("Organizzazioni ammesse") },
        { Limit::Columns, QStringLiteral("--turni-ammessi"), QStringLiteral("Turni ammessi") },
    };
    return all;
}

// Only the limits that were typed are written over; the others keep the value that limit came
// with. This lets apply change one limit of a worker without touching the rest.
void LimitEdit::applyTo(WorkerLimit& limit) const
{
    if (maxShifts)
        limit.maxShifts = *maxShifts;
    if (maxNights)
        limit.maxNights = *maxNights;
    if (organisations)
        limit.organisations = *organisations;
    if (columns)
        limit.columns = *columns;
}

// The edit changes only when the text is accepted; after an error it still holds what it held
// before. The names of the two organisations are passed on so that they can be typed in place of a
// letter or number.
Result<void>
typedLimit(LimitEdit& edit, const LimitSpec& spec, const QString& typed, const QString& orgaA, const QString& orgaB)
{
    switch (spec.limit) {
    case Limit::MaxShifts:
    case Limit::MaxNights: {
        auto n = WorkerLimits::typedMaximum(typed);
        if (!n)
            return n.error();
        (spec.limit == Limit::MaxShifts ? edit.maxShifts : edit.maxNights) = n.value();
        return {};
    }
    case Limit::Organisations: {
        auto o = WorkerLimits::typedOrganisations(typed, orgaA, orgaB);
        if (!o)
            return o.error();
        edit.organisations = o.value();
        return {};
    }
    case Limit::Columns: {
        auto c = WorkerLimits::typedColumns(typed);
        if (!c)
            return c.error();
        edit.columns = c.value();
        return {};
    }
    }
    return {};
}

QString limitText(const WorkerLimit& limit, const LimitSpec& spec, const QString& orgaA, const QString& orgaB)
{
    switch (spec.limit) {
    case Limit::MaxShifts:
    case Limit::MaxNights: {
        const int n = spec.limit == Limit::MaxShifts ? limit.maxShifts : limit.maxNights;
        // 0 stands for no limit, and the text says so instead of showing a bare zero that reads
        // like a ban.
        return n > 0 ? QString::number(n) : QStringLiteral("0 (nessun limite)");
    }
    case Limit::Organisations:
        return WorkerLimits::organisationsText(limit.organisations, orgaA, orgaB);
    case Limit::Columns:
        return WorkerLimits::columnsText(limit.columns);
    }
    return {};
}

QString limitSummary(const WorkerLimit& limit, const QString& orgaA, const QString& orgaB)
{
    // Only what restricts the worker is listed. Ten shifts at most, no limit on nights and
    // everything else allowed give "al massimo 10 turni"; a worker without limits gives an empty
    // text.
    QStringList parts;
    if (limit.maxShifts > 0)
        parts << QStringLiteral("al massimo %1 turni").arg(limit.maxShifts);
    if (limit.maxNights > 0)
        parts << QStringLiteral("al massimo %1 notti").arg(limit.maxNights);
    if (!(limit.organisations[0] && limit.organisations[1]))
        parts << QStringLiteral("solo %1").arg(WorkerLimits::organisationsText(limit.organisations, orgaA, orgaB));
    if (limit.columns != WorkerLimit::everyColumn())
        parts << QStringLiteral("turni: %1").arg(WorkerLimits::columnsText(limit.columns));
    return parts.join(QStringLiteral("; "));
}

Result<QDate> typedStart(const QString& typed)
{
    const QString t = typed.trimmed();
    // A time is accepted only if it is midnight, the form a date takes when a spreadsheet writes
    // it out with its time.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T]00:00(:00)?)?$"));
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            return d;
        // A text in this form that is no real day, such as the thirtieth of February, is refused
        // here and not tried in the other forms.
        return makeError(ErrorKind::Invalid, QStringLiteral("Data non valida."));
    }
    // A date cell of a spreadsheet keeps the days since 30 December 1899.
    static const QRegularExpression serial(QStringLiteral("^\\d{1,6}(\\.0+)?$"));
    // One to six digits are always taken as a count of days, before typedDate can see them. "3.0"
    // gives the third day after the base date.
    if (serial.match(t).hasMatch())
        return QDate(1899, 12, 30).addDays(qint64(t.toDouble()));
    return HolidayArchive::typedDate(t);
}

// Stops at the first value the registry refuses and does not take back those set before it.
Result<void> apply(EmployeeRegistry& registry, const QHash<QString, QVariant>& values, const Cycle& cycle)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!registry.setValue(it.key(), it.value()))
            return makeError(ErrorKind::Invalid, QStringLiteral("Il campo %1 non si imposta.").arg(it.key()));
    }
    // The number of weeks comes before the later weeks, because these are tested against
    // registry.rotation().weeks(). 0 means that the caller named no number, and the worker keeps
    // the present one.
    if (cycle.weeks > 0 && !registry.setWeeks(cycle.weeks))
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Le settimane della rotazione vanno da 1 a %1.").arg(WeeklyPattern::kMaxWeeks));
    if (cycle.start.isValid() && !registry.setCycleStart(cycle.start))
        return makeError(ErrorKind::Invalid, QStringLiteral("L'inizio della rotazione non si imposta."));
    for (auto it = cycle.later.cbegin(); it != cycle.later.cend(); ++it) {
        // Keys are the week numbers as the user counts them. Week 1 is refused because it belongs
        // to the plain fields in values.
        if (it.key() < 2 || it.key() > registry.rotation().weeks())
            return makeError(ErrorKind::Invalid,
                QStringLiteral("La rotazione ha %1 settimane: la settimana %2 non c'è.")
                    .arg(registry.rotation().weeks())
                    .arg(it.key()));
        for (int i = 0; i < it.value().size(); ++i) {
            if (!registry.setLaterValue(it.key(), i, it.value().at(i)))
                return makeError(ErrorKind::Invalid, QStringLiteral("La settimana %1 non si imposta.").arg(it.key()));
        }
    }
    if (!cycle.limits.isEmpty()) {
        // Starts from the limits the registry holds, so that those not named in the edit are
        // written back unchanged.
        WorkerLimit limit = registry.limit();
        cycle.limits.applyTo(limit);
        if (!registry.setLimit(limit))
            return makeError(ErrorKind::Invalid, QStringLiteral("I limiti del turnista non si impostano."));
    }
    return {};
}

namespace {

// What a column of a sheet holds.
struct SheetColumn
{
    // Decides which of the members below have a meaning; the pointers stay null for the other
    // kinds.
    enum What { Nothing, Field, Weeks, Start, Later, Bound } what = Nothing;
    const FieldSpec* field = nullptr; // Field
    int week = 0; // Later: 2..8
    int index = 0; // Later: 0..13, as WeeklyPattern::fields()
    const LimitSpec* limit = nullptr; // Bound
    // Names the target and not the heading, so that two spellings of the same column in one sheet
    // are recognised as a repetition.
    QString key; // one column for each
};

// Maps each accepted heading, in the form normal() gives, to what its column holds. Several
// headings may lead to the same target and then share one key. The pointers lead into specs() and
// limitSpecs().
QHash<QString, SheetColumn> sheetHeaders(const QString& orgaA, const QString& orgaB)
{
    QHash<QString, SheetColumn> out;
    // An organisation goes by its letter and, if it has one, by its own name, so that either may
    // stand in a heading.
    const auto orgNames = [&](int org) {
        QStringList names { org == 0 ? QStringLiteral("A") : QStringLiteral("B") };
        const QString name = (org == 0 ? orgaA : orgaB).trimmed();
        if (!name.isEmpty())
            names << name;
        return names;
    };
    for (const FieldSpec& s : specs()) {
        SheetColumn c { SheetColumn::Field, &s, 0, 0, nullptr, s.field };
        if (s.kind != Kind::Pattern) {
            out.insert(normal(s.label), c);
            continue;
        }
        // Tells the organisations apart by the third character: "wd01" has a 0 there, "wd101" a 1.
        const int org = s.field.startsWith(QLatin1String("wd1")) ? 1 : 0;
        for (const QString& o : orgNames(org)) {
            out.insert(normal(o + QLatin1Char(' ') + s.label), c);
            // The first week can be written with or without its number, so a sheet may name all
            // its weeks in the same way.
            out.insert(normal(QStringLiteral("Settimana 1 ") + o + QLatin1Char(' ') + s.label), c);
        }
        out.insert(normal(s.field), c);
    }
    out.insert(normal(QStringLiteral("Settimane")),
        { SheetColumn::Weeks, nullptr, 0, 0, nullptr, QStringLiteral("settimane") });
    out.insert(normal(QStringLiteral("dal lunedì")), { SheetColumn::Start, nullptr, 0, 0, nullptr, Field::inizio });
    for (int week = 2; week <= WeeklyPattern::kMaxWeeks; ++week) {
        for (int i = 0; i < 14; ++i) {
            // In week 3, index 9 gives organisation 9 / 7 = 1, which is B, and day 9 % 7 = 2, a
            // Wednesday. Its heading is "Settimana 3 B Mercoledì" and its key "3/9".
            const int org = i / 7;
            const SheetColumn c {
                SheetColumn::Later, nullptr, week, i, nullptr, QStringLiteral("%1/%2").arg(week).arg(i)
            };
            for (const QString& o : orgNames(org))
                out.insert(normal(QStringLiteral("Settimana %1 %2 %3").arg(week).arg(o, dayNames().at(i % 7))), c);
        }
    }
    for (const LimitSpec& l : limitSpecs())
        out.insert(normal(l.label), { SheetColumn::Bound, nullptr, 0, 0, &l, l.label });
    return out;
}

} // namespace

// Works on the cells alone, without the registry. It collects the refusals instead of stopping at
// the first, so that the user can correct a sheet in one go, and a row with a refusal is not among
// the rows returned.
SheetCheck checkSheet(const QVector<QStringList>& cells, const QString& orgaA, const QString& orgaB)
{
    SheetCheck out;
    if (cells.isEmpty()) {
        out.refused << QStringLiteral("riga 1: manca la riga delle intestazioni.");
        return out;
    }
    const QHash<QString, SheetColumn> byHeader = sheetHeaders(orgaA, orgaB);
    const QStringList& header = cells.first();
    // Gets exactly one entry for each heading, blank and unknown ones included, so that a position
    // here is the position of the cell in a row.
    QVector<SheetColumn> columns;
    QSet<QString> seen;
    int startColumn = -1;
    for (int c = 0; c < header.size(); ++c) {
        const QString h = normal(header.at(c));
        if (h.isEmpty()) {
            columns << SheetColumn {};
            continue;
        }
        const auto found = byHeader.constFind(h);
        if (found == byHeader.cend()) {
            out.refused << QStringLiteral("riga 1, colonna %1: intestazione sconosciuta \"%2\".")
                               .arg(c + 1)
                               .arg(header.at(c).trimmed());
            columns << SheetColumn {};
            continue;
        }
        if (seen.contains(found->key))
            out.refused << QStringLiteral("riga 1, colonna %1: \"%2\" è già in un'altra colonna.")
                               .arg(c + 1)
                               .arg(header.at(c).trimmed());
        else
            seen.insert(found->key);
        // Remembered so that a missing start can later be told from one that was refused.
        if (found->what == SheetColumn::Start)
            startColumn = c;
        columns << *found;
    }
    for (const QString& required : { Field::tcognome, Field::tnome }) {
        if (!seen.contains(required))
            out.refused << QStringLiteral("riga 1: manca la colonna %1.")
                               .arg(required == Field::tcognome ? QStringLiteral("Cognome") : QStringLiteral("Nome"));
    }
    // With a wrong header the rows are not looked at, since each would repeat the same mistake.
    if (!out.refused.isEmpty())
        return out;
    for (int r = 1; r < cells.size(); ++r) {
        const QStringList& row = cells.at(r);
        // A blank row is passed over but still counted, because the numbers in the messages come
        // from r.
        if (std::all_of(row.cbegin(), row.cend(), [](const QString& c) { return c.trimmed().isEmpty(); }))
            continue;
        SheetRow sr;
        sr.row = r + 1;
        bool ok = true;
        // Needs a column that has a heading, because it quotes it. The case of a value without a
        // heading builds its own message, as the cell may lie beyond the end of the header.
        const auto refuse = [&](int c, const QString& why) {
            out.refused << QStringLiteral("riga %1, colonna %2 (%3): %4")
                               .arg(r + 1)
                               .arg(c + 1)
                               .arg(header.at(c).trimmed(), why);
            ok = false;
        };
        int weeks = 0; // as the sheet says; 0 when it does not
        int lastWeek = 1; // the last week a cell fills
        QVector<int> laterColumns;
        LimitEdit limits;
        for (int c = 0; c < row.size(); ++c) {
            // A cell beyond the header gets a default SheetColumn, so it falls under Nothing.
            const SheetColumn column = columns.value(c);
            const QString cell = row.at(c);
            switch (column.what) {
            case SheetColumn::Nothing:
                if (!cell.trimmed().isEmpty()) {
                    out.refused
                        << QStringLiteral("riga %1, colonna %2: un valore senza intestazione.").arg(r + 1).arg(c + 1);
                    ok = false;
                }
                break;
            case SheetColumn::Field: {
                auto v = convert(*column.field, cell);
                if (!v)
                    refuse(c, v.message());
                else
                    sr.values.insert(column.field->field, v.value());
                break;
            }
            case SheetColumn::Weeks: {
                if (cell.trimmed().isEmpty())
                    break;
                // Reuses the reading of a whole number from the limits; the range from 1 to
                // kMaxWeeks is tested here.
                auto n = WorkerLimits::typedMaximum(cell);
                if (!n || n.value() < 1 || n.value() > WeeklyPattern::kMaxWeeks)
                    refuse(c,
                        QStringLiteral("\"%1\" non è un numero di settimane da 1 a %2.")
                            .arg(cell.trimmed())
                            .arg(WeeklyPattern::kMaxWeeks));
                else
                    weeks = n.value();
                break;
            }
            case SheetColumn::Start: {
                if (cell.trimmed().isEmpty())
                    break;
                auto d = typedStart(cell);
                if (!d)
                    refuse(c, QStringLiteral("\"%1\": %2").arg(cell.trimmed(), d.message()));
                else if (d.value().dayOfWeek() != 1)
                    refuse(c, QStringLiteral("il %1 non è un lunedì.").arg(HolidayArchive::dateText(d.value())));
                else
                    sr.rotation.start = d.value();
                break;
            }
            case SheetColumn::Later: {
                auto t = patternText(cell);
                if (!t) {
                    refuse(c, t.message());
                    break;
                }
                // Only a cell with a shift makes the rotation longer, so a sheet may have the
                // headings of all eight weeks while a worker uses one.
                if (!t.value().trimmed().isEmpty()) {
                    lastWeek = std::max(lastWeek, column.week);
                    laterColumns << c;
                }
                break;
            }
            case SheetColumn::Bound:
                if (auto l = typedLimit(limits, *column.limit, cell, orgaA, orgaB); !l)
                    refuse(c, l.message());
                break;
            }
        }
        // When the sheet does not say how many weeks there are, the last one filled decides:
        // shifts in week 3 alone give three weeks, with the second left blank.
        if (weeks == 0)
            weeks = lastWeek;
        // Waits until the whole row has been read, because the column with the number of weeks may
        // come after those of the shifts.
        for (int c : std::as_const(laterColumns)) {
            if (columns.at(c).week > weeks)
                refuse(c, QStringLiteral("la rotazione ha %1 settimane.").arg(weeks));
        }
        if (weeks > 1 && !sr.rotation.start.isValid()) {
            // The message is only for a start that is missing. One that was typed and refused
            // already has its own, but the row is dropped in both cases.
            if (startColumn < 0 || startColumn >= row.size() || row.at(startColumn).trimmed().isEmpty())
                out.refused << QStringLiteral(
                    "riga %1: una rotazione di %2 settimane vuole il lunedì d'inizio (colonna \"dal lunedì\").")
                                   .arg(r + 1)
                                   .arg(weeks);
            ok = false;
        }
        // weeks is at least 1 here, so the size is never negative. The new weeks hold empty texts
        // until the loop below fills them.
        sr.rotation.later.resize(weeks - 1);
        for (int c : std::as_const(laterColumns)) {
            const SheetColumn& column = columns.at(c);
            // later begins at week 2, hence the - 2. Weeks beyond the number stated were refused
            // above and have no place in the vector. Only cells that patternText accepted are in
            // laterColumns, so value() has something to return.
            if (column.week <= weeks)
                sr.rotation.later[column.week - 2][std::size_t(column.index)] = patternText(row.at(c)).value();
        }
        limits.applyTo(sr.limit);
        // Also catches a row that ends before the surname column, where no value was put in.
        if (sr.values.value(Field::tcognome).toString().isEmpty()) {
            out.refused << QStringLiteral("riga %1: il cognome è vuoto.").arg(r + 1);
            ok = false;
        }
        if (ok)
            out.rows << sr;
    }
    return out;
}

SheetCheck
checkSheet(EmployeeRegistry& registry, const QVector<QStringList>& cells, const QString& orgaA, const QString& orgaB)
{
    // The checks on the cells come first, and their refusals are kept along with those added here.
    SheetCheck check = checkSheet(cells, orgaA, orgaB);
    auto workers = registry.byCode();
    if (!workers) {
        check.refused << workers.message();
        return check;
    }
    auto key = [](const QString& surname, const QString& name) {
        // The separator keeps the two parts distinct: without it, "AB" with "C" and "A" with "BC"
        // would give the same key.
        return surname.trimmed().toUpper() + QLatin1Char('\x1f') + name.trimmed().toUpper();
    };
    QSet<QString> names;
    for (const Record& w : std::as_const(workers.value()))
        names.insert(key(w.text(Field::tcognome), w.text(Field::tnome)));
    QVector<SheetRow> kept;
    for (const SheetRow& row : std::as_const(check.rows)) {
        const QString surname = row.values.value(Field::tcognome).toString();
        const QString name = row.values.value(Field::tnome).toString();
        if (names.contains(key(surname, name)))
            check.refused
                << QStringLiteral("riga %1: %2 %3 è già nell'archivio dei turnisti.").arg(row.row).arg(surname, name);
        else
            kept << row;
        // Each row adds its own name, so that the same worker written twice in the sheet is
        // refused the second time.
        names.insert(key(surname, name));
    }
    check.rows = kept;
    return check;
}

// The rows go to the registry in a single call, and the message of a failure says that none was
// imported. Each draft carries its row number as a label, and the result is the number of workers
// added.
Result<int> store(EmployeeRegistry& registry, const QVector<SheetRow>& rows)
{
    QVector<EmployeeRegistry::Draft> drafts;
    for (const SheetRow& row : rows)
        drafts.push_back({ row.values, row.rotation, row.limit, QStringLiteral("riga %1").arg(row.row) });
    auto codes = registry.addAll(drafts);
    if (!codes)
        return makeError(
            codes.kind(), QStringLiteral("%1 (nessun turnista importato)").arg(codes.message()), codes.error().cause);
    return int(codes.value().size());
}

Result<QVector<QStringList>> readSheet(const QString& file)
{
    // The ending of the name alone decides the format, in any case of letters; the content is not
    // looked at here.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return readXlsx(file);
    if (suffix == QLatin1String("csv"))
        return readCsv(file);
    return makeError(
        ErrorKind::Invalid, QStringLiteral("Il file %1 non è .xlsx né .csv.").arg(QFileInfo(file).fileName()));
}

} // namespace WorkerInput
