// Another station: adds 1 to howmany of the only card, `attempts` times, and prints how many of its
// commits went through. A commit refused because another station was quicker is read again and retried
// on the next attempt, as a person would.
#include "infobase/Cursor.h"
#include "infobase/Database.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    auto loc = Location::fromIbpath(args.at(1), QString());
    if (!loc)
        return 2;
    auto db = Database::openInfoBase(loc.value());
    if (!db) {
        QTextStream(stderr) << db.message() << ' ' << db.error().cause << Qt::endl;
        return 1;
    }
    const int attempts = args.at(2).toInt();
    int committed = 0;
    int refused = 0;
    Cursor card(*db.value(), QStringLiteral("monthcrd"));
    if (!card.open(QStringLiteral("v1")))
        return 1;
    for (int i = 0; i < attempts; ++i) {
        card.first(); // re-reads the row as committed by now
        card.setValue(QStringLiteral("howmany"), card.record().integer(QStringLiteral("howmany")) + 1);
        if (card.commit()) {
            ++committed;
        } else {
            ++refused;
            card.revert();
        }
    }
    QTextStream(stdout) << committed << ' ' << refused << Qt::endl;
    return 0;
}
