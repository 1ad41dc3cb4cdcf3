// The day-text decoder on any stored text: the first byte picks the day (1-31) and how the rest is
// read (UTF-8 as the base gives it back, or raw UTF-16 as a QString may hold it). A decoded day
// stored again must be a day text of its full length, blank between its slots, that decodes to the
// same slots and that the base (UTF-8) keeps as it is.
#include "roster/CardStore.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {
// No half of a character of two UTF-16 units: what the base keeps as UTF-8 comes back the same.
bool wholeCharacters(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int day = data[0] % DayArray::Days + 1;
    const bool utf16 = data[0] >= 128;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const QString text = utf16 ? QString(reinterpret_cast<const QChar*>(bytes), qsizetype((size - 1) / 2))
                               : QString::fromUtf8(bytes, qsizetype(size - 1));
    // A text holds whole characters wherever it comes from (the base, a form): no half pair.
    if (!wholeCharacters(text))
        return 0;

    DayArray read;
    CardStore::decodeDay(text, read, day);
    const QString stored = CardStore::encodeDay(read, day);
    if (stored.size() != CardStore::DayTextLength || !wholeCharacters(stored) || !CardStore::validDayText(stored))
        std::abort();
    DayArray again;
    CardStore::decodeDay(stored, again, day);
    for (int column : DayArray::TextColumns) {
        if (again.text(day, column).trimmed() != read.text(day, column).trimmed().left(CardStore::SlotWidth).trimmed())
            std::abort();
    }
    if (CardStore::encodeDay(again, day) != stored)
        std::abort();
    return 0;
}
