/*
 * Builds tables of cells from statistics or cards and turns them into an xlsx workbook or CSV
 * text. statistics() and card() fill a Sheet with typed QVariant cells, and the type of each cell
 * later decides how it is written. writeXlsx() loads the spreadsheet library on demand, builds the
 * workbook in a scratch folder and then saves it to the requested path. csv() formats the same
 * cells as text, with separator, decimal sign and quoting chosen by CsvLocale; the file prefix
 * comes separately from csvFileStart().
 */
#include "reports/Spreadsheet.h"

#include "common/OutputTarget.h"
#include "common/SavedFile.h"
#include "common/Vocabulary.h"
#include "roster/CardStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace Spreadsheet {

namespace {

Error writeFailure(const QString& path, const QString& cause)
{
    return makeError(ErrorKind::Io,
        QStringLiteral("Impossibile scrivere il foglio di calcolo %1.").arg(QDir::toNativeSeparators(path)),
        cause);
}

// Double is included, but writeXlsx() tests for it earlier to give it two decimals, so there this
// picks out the integers.
bool isNumber(const QVariant& v)
{
    const int type = v.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong || type == QMetaType::Double;
}

// Widest text of a column, for a width that shows it whole (Excel counts characters).
double columnWidth(const Sheet& sheet, int column)
{
    // value() gives an empty string for a column without a header, and shorter rows are skipped
    // below, so uneven sheets can be measured. A date counts as 10 characters, the length of
    // dd/mm/yyyy.
    qsizetype widest = sheet.headers.value(column).size();
    for (const auto& row : sheet.rows) {
        if (column >= row.size())
            continue;
        const QVariant& v = row.at(column);
        const qsizetype size = v.typeId() == QMetaType::QDate ? 10 : v.toString().size();
        widest = std::max(widest, size);
    }
    // The limits keep an empty column usable and a long note from filling the screen: 0 characters
    // give width 6, 10 give 12, 200 give 62.
    return double(std::clamp<qsizetype>(widest, 4, 60)) + 2.0;
}

// The spreadsheet library is loaded with the first workbook written: it brings a cryptography
// library that every other command and report would otherwise map, relocate and keep resident.
struct Xlsx
{
// Each listed function becomes a pointer member of the same name, its type taken from the
// library's own header. The same list drives the lookup in xlsx(), so a function added to it is
// both declared and resolved.
#define BRIVO_XLSX_CALL(name) decltype(&::name) name = nullptr;
#define BRIVO_XLSX_CALLS(X)                                                                                            \
    X(workbook_new_opt)                                                                                                \
    X(workbook_add_format)                                                                                             \
    X(workbook_add_worksheet)                                                                                          \
    X(workbook_close)                                                                                                  \
    X(format_set_bold)                                                                                                 \
    X(format_set_bg_color)                                                                                             \
    X(format_set_bottom)                                                                                               \
    X(format_set_num_format)                                                                                           \
    X(worksheet_write_string)                                                                                          \
    X(worksheet_write_number)                                                                                          \
    X(worksheet_write_datetime)                                                                                        \
    X(worksheet_set_column)                                                                                            \
    X(worksheet_freeze_panes)                                                                                          \
    X(worksheet_autofilter)                                                                                            \
    X(lxw_strerror)
    BRIVO_XLSX_CALLS(BRIVO_XLSX_CALL)
#undef BRIVO_XLSX_CALL
    QString missing; // why the library is not there; empty when every call is
};

const Xlsx& xlsx()
{
    // Runs once, on the first call, and the outcome is kept: after a failed load, later calls
    // return the same reason without trying again.
    static const Xlsx calls = [] {
        Xlsx x;
        // The version comes from the header this code is compiled with, so the library loaded
        // matches the declared function types.
        static QLibrary library(QStringLiteral("xlsxwriter"), QString::fromLatin1(LXW_SOVERSION));
        if (!library.load()) {
            x.missing = library.errorString();
            return x;
        }
// Only the first name that cannot be found is recorded. Callers must check `missing` before using
// a pointer, since some may still be null.
#define BRIVO_XLSX_RESOLVE(name)                                                                                       \
    x.name = reinterpret_cast<decltype(x.name)>(library.resolve(#name));                                               \
    if (!x.name && x.missing.isEmpty())                                                                                \
        x.missing = QStringLiteral("libxlsxwriter: " #name);
        BRIVO_XLSX_CALLS(BRIVO_XLSX_RESOLVE)
#undef BRIVO_XLSX_RESOLVE
        return x;
    }();
    return calls;
}
#undef BRIVO_XLSX_CALLS

// The workbook as libxlsxwriter builds it, closed on every path.
struct Workbook
{
    const Xlsx& x;
    lxw_workbook* book = nullptr;
    ~Workbook()
    {
        if (book)
            x.workbook_close(book);
    }
    lxw_error close()
    {
        // workbook_close() frees the workbook even when it reports an error, so the pointer is
        // cleared whatever the result; otherwise the destructor would close it a second time.
        const lxw_error e = x.workbook_close(book);
        book = nullptr;
        return e;
    }
};

QString cellText(const QVariant& v, CsvLocale locale)
{
    // Text for CSV cells and for the workbook cells that are neither numbers nor dates from 1900
    // on. Only doubles get two decimals; integer counts go through toString() and stay whole.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return csvNumber(v.toDouble(), locale);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

} // namespace

// Replaces refused characters with spaces, collapses the spaces, strips outer apostrophes, then
// shortens and numbers the name until it is free. "A/B: notte" becomes "A B notte".
QString sheetName(const QString& wanted, const QStringList& taken)
{
    QString base;
    for (const QChar c : wanted.trimmed()) {
        // Excel refuses these in a sheet name, and an apostrophe at either end.
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            base += QLatin1Char(' ');
        else
            base += c;
    }
    base = base.simplified();
    while (base.startsWith(QLatin1Char('\'')) || base.endsWith(QLatin1Char('\'')))
        base = base.startsWith(QLatin1Char('\'')) ? base.mid(1) : base.chopped(1);
    if (base.isEmpty())
        base = QStringLiteral("Foglio");
    // Excel treats sheet names that differ only in case as the same, so the comparison ignores
    // case.
    auto free = [&](const QString& name) {
        return std::none_of(
            taken.begin(), taken.end(), [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
    };
    // Excel allows 31 characters in a sheet name. The suffix counts towards them: if a
    // 31-character name is taken, the next try keeps 27 characters and adds the 4 of " (2)"; from
    // " (10)" on, 26 are kept.
    QString name = base.left(31).trimmed();
    for (int n = 2; !free(name); ++n) {
        const QString tail = QStringLiteral(" (%1)").arg(n);
        name = base.left(31 - tail.size()).trimmed() + tail;
    }
    return name;
}

Result<void> writeXlsx(const QVector<Sheet>& sheets, const QString& path)
{
    // The library writes through its own file calls: it gets a scratch folder of ours, and the
    // finished file goes to its place in one step, so a failure never leaves half a workbook there.
    if (const QString why = OutputTarget::refusal(path); !why.isEmpty())
        return makeError(ErrorKind::Refused, why);
    // Asked for only after the path has been accepted, so a refused path does not load the
    // library.
    const Xlsx& x = xlsx();
    if (!x.missing.isEmpty())
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile scrivere il foglio di calcolo %1: la libreria dei fogli di calcolo "
                           "(libxlsxwriter) non è installata.")
                .arg(QDir::toNativeSeparators(path)),
            x.missing);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return writeFailure(path, scratch.errorString());
    // The library takes plain char paths. These byte arrays are named variables because the
    // options and the call below receive pointers into them.
    const QByteArray scratchPath = QDir::toNativeSeparators(scratch.path()).toLocal8Bit();
    const QByteArray bookPath = QDir::toNativeSeparators(scratch.filePath(QStringLiteral("book.xlsx"))).toLocal8Bit();
    lxw_workbook_options options {};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(scratchPath.constData());
    options.use_zip64 = LXW_FALSE;
    // Declared after the scratch folder, so on an early return it is destroyed first: the workbook
    // is closed while its folder still exists.
    Workbook wb { x };
    wb.book = x.workbook_new_opt(bookPath.constData(), &options);
    if (!wb.book)
        return writeFailure(path, QStringLiteral("workbook_new_opt"));

    lxw_format* heading = x.workbook_add_format(wb.book);
    x.format_set_bold(heading);
    x.format_set_bg_color(heading, 0xDDDDDD);
    x.format_set_bottom(heading, LXW_BORDER_THIN);
    lxw_format* money = x.workbook_add_format(wb.book);
    x.format_set_num_format(money, "0.00");
    lxw_format* date = x.workbook_add_format(wb.book);
    x.format_set_num_format(date, "dd/mm/yyyy");

    QStringList taken;
    for (const Sheet& sheet : sheets) {
        // Names already used in this workbook are passed along, so two pages of the same name get
        // distinct sheets.
        const QString name = sheetName(sheet.name, taken);
        taken << name;
        lxw_worksheet* ws = x.workbook_add_worksheet(wb.book, name.toUtf8().constData());
        if (!ws)
            return writeFailure(path, QStringLiteral("workbook_add_worksheet: %1").arg(name));
        for (int c = 0; c < sheet.headers.size(); ++c) {
            x.worksheet_write_string(ws, 0, lxw_col_t(c), sheet.headers.at(c).toUtf8().constData(), heading);
            x.worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnWidth(sheet, c), nullptr);
        }
        for (int r = 0; r < sheet.rows.size(); ++r) {
            // Row 0 holds the headers, so data row 0 goes to sheet row 1.
            const lxw_row_t row = lxw_row_t(r + 1);
            const auto& cells = sheet.rows.at(r);
            for (int c = 0; c < cells.size(); ++c) {
                const QVariant& v = cells.at(c);
                const lxw_col_t col = lxw_col_t(c);
                lxw_error e = LXW_NO_ERROR;
                // The order of the tests matters: null cells are left blank, and doubles come
                // before the general number test, which would also accept them and write them
                // without the "0.00" format. Thus 12.5 shows as 12.50, while a count of 3 shows as
                // 3.
                if (v.isNull()) {
                    continue;
                } else if (v.typeId() == QMetaType::Double) {
                    e = x.worksheet_write_number(ws, row, col, v.toDouble(), money);
                } else if (isNumber(v)) {
                    e = x.worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
                } else if (v.typeId() == QMetaType::QDate && v.toDate().year() >= 1900) {
                    const QDate d = v.toDate();
                    lxw_datetime when { d.year(), d.month(), d.day(), 0, 0, 0.0 };
                    e = x.worksheet_write_datetime(ws, row, col, &when, date);
                } else {
                    // Dates before 1900 have no serial number in a spreadsheet: they stay text.
                    const QString text = cellText(v, CsvLocale::Plain);
                    if (!text.isEmpty())
                        e = x.worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
                }
                // The first refused cell, such as a text beyond the library's length limit, ends
                // the whole export. Nothing has been written to the requested path by then.
                if (e != LXW_NO_ERROR)
                    return writeFailure(path, QString::fromUtf8(x.lxw_strerror(e)));
            }
        }
        x.worksheet_freeze_panes(ws, 1, 0);
        // The filter covers the header and all data: with 3 rows it spans rows 0 to 3. Without
        // headers the last column would be -1, hence the check.
        if (!sheet.headers.isEmpty())
            x.worksheet_autofilter(ws, 0, 0, lxw_row_t(sheet.rows.size()), lxw_col_t(sheet.headers.size() - 1));
    }
    // The library assembles and writes the file only on closing, so write errors appear here and
    // the file cannot be read back earlier.
    if (const lxw_error e = wb.close(); e != LXW_NO_ERROR)
        return writeFailure(path, QString::fromUtf8(x.lxw_strerror(e)));

    QFile made(scratch.filePath(QStringLiteral("book.xlsx")));
    if (!made.open(QIODevice::ReadOnly))
        return writeFailure(path, made.errorString());
    // QSaveFile collects the data in a temporary file and replaces the target on commit. The chain
    // of conditions stops at the first failure, so an incomplete write is not committed and an
    // existing file at the path stays as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !SavedFile::write(out, made.readAll()) || !SavedFile::commit(out)) {
        if (SavedFile::diskFull(out))
            return makeError(ErrorKind::Io, SavedFile::diskFullMessage(path), out.errorString());
        return writeFailure(path, out.errorString());
    }
    return {};
}

// Only "it", in either case, selects Italian; other names, including "it_IT" and an empty one,
// give Plain.
CsvLocale csvLocale(const QString& name)
{
    return name.compare(QLatin1String("it"), Qt::CaseInsensitive) == 0 ? CsvLocale::Italian : CsvLocale::Plain;
}

// Italian numbers use the comma as decimal sign, so the fields need another separator: "1,50;2" is
// two cells.
QChar csvSeparator(CsvLocale locale) { return locale == CsvLocale::Italian ? QLatin1Char(';') : QLatin1Char(','); }

namespace {
// A text a spreadsheet would run as a formula: it begins with =, +, -, @, a tab or a carriage
// return. A number ("-1,50") stays a number.
bool startsAsFormula(const QString& s)
{
    if (s.isEmpty())
        return false;
    const QChar c = s.front();
    if (c != QLatin1Char('=') && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('@')
        && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
        return false;
    // The pattern must cover the entire text: "-1,50" is a number, while "-1+A1" and "+39 055"
    // count as formulas.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return !number.match(s).hasMatch();
}
} // namespace

// The apostrophe is added before quoting, so it ends up inside the quotes: in Italian, =A1;B1
// becomes "'=A1;B1". Plain output leaves the text without an apostrophe.
QString csvField(const QString& text, CsvLocale locale)
{
    // The file made for a spreadsheet never carries a formula in from a worker's name or a note.
    const QString s = locale == CsvLocale::Italian && startsAsFormula(text) ? QLatin1Char('\'') + text : text;
    // Text with spaces at either end is quoted too, so that a reader does not drop them. Inner
    // quotes are doubled: a "b" becomes "a ""b""".
    if (s.contains(csvSeparator(locale)) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s != s.trimmed()) {
        QString q = s;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}

// Each cell is quoted before joining, so separators inside a cell cannot be taken for field
// limits. The line end is included, and callers can simply append lines.
QString csvLine(const QStringList& cells, CsvLocale locale)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString& c : cells)
        quoted << csvField(c, locale);
    return quoted.join(csvSeparator(locale)) + QLatin1Char('\n');
}

QString csvNumber(double value, CsvLocale locale)
{
    // QString::number() writes a dot and no thousands separator whatever the system locale, so one
    // replacement is enough: 1234.5 gives 1234.50 or, in Italian, 1234,50.
    QString text = QString::number(value, 'f', 2);
    if (locale == CsvLocale::Italian)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Without rows the result is the header line alone. The prefix from csvFileStart() is not
// included: whoever writes a file must put it first.
QString csv(const Sheet& sheet, CsvLocale locale)
{
    QString out = csvLine(sheet.headers, locale);
    for (const auto& row : sheet.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << cellText(v, locale);
        out += csvLine(cells, locale);
    }
    return out;
}

QByteArray csvFileStart(CsvLocale locale)
{
    // These bytes are the UTF-8 byte order mark, by which a spreadsheet recognises the encoding;
    // the text after them must therefore be UTF-8.
    return locale == CsvLocale::Italian ? QByteArray("\xEF\xBB\xBF") : QByteArray();
}

// Keeps the rows in the order given, so the caller sorts them beforehand. The header list sets how
// many cells are asked of columnValue(); the row's note has no column and is left out.
Sheet statistics(const QVector<ShiftStatistics::StatusRow>& tlSinossi, const QString& name)
{
    Sheet sheet;
    sheet.name = name;
    sheet.headers = ShiftStatistics::columnNames();
    for (const auto& row : tlSinossi) {
        QVector<QVariant> cells;
        for (int c = 0; c < sheet.headers.size(); ++c)
            cells << ShiftStatistics::columnValue(row, c);
        sheet.rows << cells;
    }
    return sheet;
}

Sheet card(const DayArray& days, int year, int month, const QString& name)
{
    Sheet sheet;
    sheet.name = name;
    sheet.headers = QStringList { QStringLiteral("Giorno"),
        QStringLiteral("Data"),
        QStringLiteral("Giorno della Settimana"),
        QStringLiteral("Festivo") };
    // Slot headers and slot cells below both walk SlotColumns, which keeps them aligned; a column
    // added here needs its cell at the same place in each row.
    for (int column : DayArray::SlotColumns)
        sheet.headers << DayArray::slotName(column);
    sheet.headers << QStringLiteral("Nota");
    // A card of no real month (month 0) shows all its rows, as its grid does.
    const int last = month >= 1 && month <= 12 ? GetDaysOfMonth(year, month) : DayArray::Days;
    for (int d = 1; d <= last; ++d) {
        // For month 0 the date is invalid, so date and weekday become null cells and are written
        // blank, while the day number and the slots still appear.
        const QDate date(year, month, d);
        QVector<QVariant> cells { d,
            date.isValid() ? QVariant(date) : QVariant(),
            date.isValid() ? QVariant(GetWeekDay(date)) : QVariant(),
            days.holiday(d) == 1 ? QStringLiteral("Sì") : QStringLiteral("No") };
        // Blank slots become empty strings, not nulls; writeXlsx() leaves both unwritten.
        for (int column : DayArray::SlotColumns)
            cells << days.text(d, column).trimmed();
        cells << days.text(d, DayArray::Note).trimmed();
        sheet.rows << cells;
    }
    return sheet;
}

// One sheet per page of the card, wt first, both for the same month. Equal page names are allowed
// here, because writeXlsx() makes them distinct.
QVector<Sheet>
card(const DayArray& wt, const DayArray& wtk, int year, int month, const QString& orga, const QString& orga01)
{
    return { card(wt, year, month, CardStore::pageName(1, orga)),
        card(wtk, year, month, CardStore::pageName(2, orga01)) };
}

} // namespace Spreadsheet
