#include "common/Collation.h"

#include <QCollator>
#include <QLocale>

namespace Collation {

int compare(const QString& a, const QString& b)
{
    // One per thread: a collator is not to be shared between threads.
    thread_local const QCollator italian = [] {
        QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
        c.setNumericMode(true);
        return c;
    }();
    return italian.compare(a, b);
}

} // namespace Collation
