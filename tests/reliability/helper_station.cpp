// A station for the reliability runs, as another process that the test may kill at any moment.
//   commit IBPATH CARD_ID COUNT   adds 1 to the card's howmany COUNT times, writing the same number
//                                 into its first and last day text in the same commit; prints
//                                 "OK n" once a commit of n has returned, "RIF" for a refusal
//   backup HOME DEST COUNT        makes COUNT end-of-work copies into DEST, printing "COPIA dir"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "shell/EndWork.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
// A day text as the cards store them (blanks between the slots), the number in its first slot.
QString dayText(qint64 n)
{
    QString text(254, QLatin1Char(' '));
    text.replace(0, 20, QString::number(n).rightJustified(20, QLatin1Char('0')));
    return text;
}

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int commit(const QString& ibpath, qint64 card, int count)
{
    auto loc = Location::fromIbpath(ibpath, QString());
    if (!loc)
        return 2;
    auto db = Database::openInfoBase(loc.value());
    // Stations that write without a pause can keep an opening waiting past its time: it is told the
    // base is busy, and tries again as a user would.
    for (int tries = 0; !db && db.kind() == ErrorKind::Busy && tries < 5; ++tries)
        db = Database::openInfoBase(loc.value());
    if (!db) {
        QTextStream(stderr) << db.message() << ' ' << db.error().cause << Qt::endl;
        return 1;
    }
    Cursor c(*db.value(), QStringLiteral("monthcrd"));
    if (!c.open())
        return 1;
    for (int i = 0; i < count; ++i) {
        if (!c.goTo(card))
            return 3;
        const qint64 next = c.record().integer(QStringLiteral("howmany")) + 1;
        c.setValue(QStringLiteral("howmany"), next);
        c.setValue(QStringLiteral("g01"), dayText(next));
        c.setValue(QStringLiteral("k31"), dayText(next));
        if (c.commit()) {
            say(QStringLiteral("OK %1").arg(next));
        } else {
            c.revert();
            say(QStringLiteral("RIF"));
        }
    }
    return 0;
}

int backup(const QString& home, const QString& destination, int count)
{
    Session s(home);
    if (!s.openStation())
        return 1;
    s.memory().setValue(QStringLiteral("ibbackup"), destination);
    if (!s.memory().commit())
        return 1;
    s.computeInfoPath();
    if (!s.openInfoBase() || !s.openAllTables())
        return 1;
    for (int i = 0; i < count; ++i) {
        const auto report = EndWork::mirror(s);
        say(report.ok() ? QStringLiteral("COPIA %1").arg(report.generation)
                        : QStringLiteral("ERRORE %1").arg(report.failed.join(u'|')));
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 5 && a.at(1) == QLatin1String("commit"))
        return commit(a.at(2), a.at(3).toLongLong(), a.at(4).toInt());
    if (a.size() >= 5 && a.at(1) == QLatin1String("backup"))
        return backup(a.at(2), a.at(3), a.at(4).toInt());
    return 2;
}
