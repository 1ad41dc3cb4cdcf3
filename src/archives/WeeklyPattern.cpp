#include "archives/WeeklyPattern.h"

#include "common/Vocabulary.h"

int serviceRow(const QString& stored)
{
    const QString wanted = stored.trimmed();
    if (wanted.isEmpty())
        return 1;
    const QStringList& rows = Support().service;
    for (int i = 1; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 1;
}

namespace WeeklyPattern {

QString field(int organisation, int weekday)
{
    return (organisation == 0 ? QStringLiteral("wd0%1") : QStringLiteral("wd10%1")).arg(weekday);
}

const QStringList& fields()
{
    static const QStringList all = [] {
        QStringList f;
        for (int org = 0; org < 2; ++org) {
            for (int d = 1; d <= 7; ++d)
                f << field(org, d);
        }
        return f;
    }();
    return all;
}

} // namespace WeeklyPattern
