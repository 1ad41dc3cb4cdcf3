// Another station closing a month: opens the base given as argument and closes the month of the
// next two arguments. It says "stampato" once the printouts are made inside the close's write;
// with "pause" it then waits there long enough to be killed.
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "reports/ClosingPrints.h"
#include "roster/CardVersions.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    auto loc = Location::fromIbpath(args.at(1), QString());
    if (!loc)
        return 2;
    auto db = Database::openInfoBase(loc.value());
    if (!db) {
        QTextStream(stderr) << db.message() << Qt::endl;
        return 1;
    }
    const int anno = args.at(2).toInt(), mese = args.at(3).toInt();
    const bool pause = args.at(4) == QLatin1String("pause");
    const QDateTime when = QDateTime::currentDateTime();
    Database& base = *db.value();
    auto v = CardVersions::close(
        base,
        anno,
        mese,
        [&](const Record& card) {
            auto files = ClosingPrints::make(base, card, when);
            QTextStream(stdout) << "stampato" << Qt::endl;
            if (pause)
                QThread::sleep(30);
            return files;
        },
        QStringLiteral("AMMINISTRATORE"),
        QStringLiteral("Stazione 2"),
        when);
    QTextStream(stdout) << (v ? v.value() : -1) << Qt::endl;
    return v ? 0 : 1;
}
