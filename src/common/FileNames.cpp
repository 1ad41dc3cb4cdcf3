/*
 * Builds file names from free text, a period and an optional worker, cleaning the text parts
 * through safe.
 */
#include "common/FileNames.h"

namespace FileNames {

QString safe(const QString& text)
{
    // Trimming comes first, so outer blanks vanish instead of becoming underscores: " De Santis "
    // gives "De_Santis".
    QString out = text.trimmed();
    for (QChar& c : out) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return out;
}

QString month(const QString& what, int year, int month, const QString& worker)
{
    QString name = safe(what) + QLatin1Char('_') + QString::number(year);
    if (month > 0)
        name += QStringLiteral("-%1").arg(month, 2, 10, QLatin1Char('0'));
    if (!worker.trimmed().isEmpty())
        name += QLatin1Char('_') + safe(worker);
    return name;
}

} // namespace FileNames
