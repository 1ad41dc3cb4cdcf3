/*
 * Makes the PDFs kept with a closed month and closes the month with them. closeMonth hands make to
 * CardVersions::close as a callback, so the prints are made from the card that close supplies. Any
 * read or PDF that fails returns its error in place of the files, so an incomplete set is never
 * returned.
 */
#include "reports/ClosingPrints.h"

#include "archives/HolidayArchive.h"
#include "infobase/Database.h"
#include "infobase/Schema.h"
#include "reports/MonthHours.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"

namespace ClosingPrints {

Result<CardVersions::Files> make(const Database& db, const Record& card, const QDateTime& printedAt)
{
    const int anno = int(card.integer(Field::anno));
    const int mese = int(card.integer(Field::mese));
    auto options = db.selectAll(Table::gmemory);
    if (!options)
        return options.error();
    // With no options row a blank record stands in, so the prints are still made, with blank
    // values for the options.
    const Record gmemory = options.value().isEmpty() ? Record(&Schema::gmemory()) : options.value().first();
    auto holidays = HolidayArchive::monthHolidays(db, anno, mese);
    if (!holidays)
        return holidays.error();
    CardVersions::Files files;
    for (int organisation : { 1, 2 }) {
        const Report sheet = ReportLayouts::worksheet(card,
            organisation,
            gmemory.trimmed(organisation == 2 ? Field::orga01 : Field::orga),
            holidays.value(),
            printedAt);
        auto pdf = ReportPainter::pdf(sheet);
        if (!pdf)
            return pdf.error();
        (organisation == 2 ? files.worksheetB : files.worksheetA) = pdf.value().bytes;
    }
    // Unlike the worksheets, the hours are computed from the base, not from the card passed in.
    auto hours = MonthHours::compute(db, anno, mese, gmemory);
    if (!hours)
        return hours.error();
    auto pdf = ReportPainter::pdf(MonthHours::report(hours.value(), printedAt));
    if (!pdf)
        return pdf.error();
    files.hours = pdf.value().bytes;
    return files;
}

Result<int>
closeMonth(Database& db, int anno, int mese, const QString& user, const QString& station, const QDateTime& when)
{
    // The same time goes to the prints and to the close, so the two agree.
    return CardVersions::close(
        db, anno, mese, [&](const Record& card) { return make(db, card, when); }, user, station, when);
}

} // namespace ClosingPrints
