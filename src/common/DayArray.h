#pragma once

#include <QString>

#include <array>

// One organisation's days of the card on display: 31 rows of 7 columns, 1-based as the card
// speaks of them. Columns 1-4, 6, 7 are texts; column 5 is the holiday flag (0 or 1).
class DayArray
{
public:
    static constexpr int Days = 31;
    static constexpr int Columns = 7;
    // The columns by name; plain numbers still index them, as the stored day texts are laid out so.
    enum Column : int {
        MorningGuard = 1,
        AfternoonGuard = 2,
        NightGuard = 3,
        Note = 4,
        Holiday = 5,
        MorningService = 6,
        AfternoonService = 7,
    };
    static constexpr int HolidayColumn = Holiday;
    // The six text columns, in their order on the card.
    static constexpr std::array<int, 6> TextColumns { MorningGuard,
        AfternoonGuard,
        NightGuard,
        Note,
        MorningService,
        AfternoonService };
    // The five shift slots, in their order on the card.
    static constexpr std::array<int, 5> SlotColumns { MorningGuard,
        AfternoonGuard,
        NightGuard,
        MorningService,
        AfternoonService };

    // "Mattino Guardia" ... "Pomeriggio Servizio" for a shift slot; empty for any other column.
    static QString slotName(int column)
    {
        switch (column) {
        case MorningGuard:
            return QStringLiteral("Mattino Guardia");
        case AfternoonGuard:
            return QStringLiteral("Pomeriggio Guardia");
        case NightGuard:
            return QStringLiteral("Notte Guardia");
        case MorningService:
            return QStringLiteral("Mattino Servizio");
        case AfternoonService:
            return QStringLiteral("Pomeriggio Servizio");
        default:
            return {};
        }
    }
    // "MG", "PG", "NG", "MS", "PS" for a shift slot; empty for any other column.
    static QString slotCode(int column)
    {
        const QString name = slotName(column);
        if (name.isEmpty())
            return {};
        return QString(name.front()) + name.at(name.indexOf(QLatin1Char(' ')) + 1);
    }

    QString text(int day, int column) const { return m_text[day - 1][column - 1]; }
    void setText(int day, int column, const QString& s) { m_text[day - 1][column - 1] = s; }
    int holiday(int day) const { return m_holiday[day - 1]; }
    void setHoliday(int day, int flag) { m_holiday[day - 1] = flag ? 1 : 0; }
    void clear()
    {
        for (auto& row : m_text)
            row.fill(QString());
        m_holiday.fill(0);
    }
    bool operator==(const DayArray&) const = default;

private:
    std::array<std::array<QString, Columns>, Days> m_text {};
    std::array<int, Days> m_holiday {};
};

using DayLabels = std::array<QString, DayArray::Days>; // dd
