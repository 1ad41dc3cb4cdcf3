// Another station storing new workers one after the other, as fast as it can: started twice at once
// by the code-assignment test. Arguments: ibpath, program folder, count, surname.
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Location.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 5) {
        err << "uso: helper_store_workers IBPATH CARTELLA QUANTI COGNOME" << Qt::endl;
        return 2;
    }
    auto loc = Location::fromIbpath(args.at(1), args.at(2));
    if (!loc) {
        err << loc.message() << Qt::endl;
        return 1;
    }
    auto db = Database::openInfoBase(loc.value());
    if (!db) {
        err << db.message() << ' ' << db.error().cause << Qt::endl;
        return 1;
    }
    Cursor employee(*db.value(), QStringLiteral("employee"));
    if (auto r = employee.open(QStringLiteral("v1")); !r) {
        err << r.message() << Qt::endl;
        return 1;
    }
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        employee.append();
        employee.setValue(QStringLiteral("tcognome"), args.at(4));
        employee.setValue(QStringLiteral("tnome"), QString::number(i));
        // A busy base is what a user meets as "try again later": try again, a few times.
        Result<void> r;
        for (int attempt = 0; attempt < 5; ++attempt) {
            r = employee.commit(QStringLiteral("codice"));
            if (r || r.kind() != ErrorKind::Busy)
                break;
        }
        if (!r) {
            err << r.message() << ' ' << r.error().cause << Qt::endl;
            return 1;
        }
    }
    return 0;
}
