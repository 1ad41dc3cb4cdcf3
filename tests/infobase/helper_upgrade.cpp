// Another station running a later program: opens the base given as argument, whose step 2 makes the
// table probe and writes one row into it, slowly, and prints the version it then finds.
#include "infobase/Database.h"
#include "infobase/Migrations.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    static const TableDef probe(QStringLiteral("probe"), { { QStringLiteral("nota"), FieldType::Text, 0 } });
    const int next = Schema::version() + 1;
    Migrations::setTestSteps({ { next,
        QStringLiteral("prova"),
        [](Database& db) -> Result<void> {
            if (auto r = db.ensureTable(probe); !r)
                return r;
            QThread::msleep(300); // others open meanwhile
            if (auto r
                = db.exec(QStringLiteral("INSERT INTO probe (nota) VALUES (?)"), { QStringLiteral("una volta") });
                !r)
                return r.error();
            return {};
        },
        {} } });
    auto loc = Location::fromIbpath(args.at(1), QString());
    if (!loc)
        return 2;
    auto db = Database::openInfoBase(loc.value());
    if (!db) {
        QTextStream(stderr) << db.message() << ' ' << db.error().cause << Qt::endl;
        return 1;
    }
    auto version = db.value()->readSchemaVersion();
    QTextStream(stdout) << (version ? version.value() : -1) << Qt::endl;
    return 0;
}
