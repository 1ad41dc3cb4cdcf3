// Another process making the end-of-work copy of the information base of a program folder; it
// stops dead once it has written rows of the named table into its work folder, before the copy
// takes its place, so a test can kill it there.
#include "shell/Mirroring.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    Session session(QString::fromLocal8Bit(argv[1]));
    if (!session.openStation() || !session.openInfoBase() || !session.openAllTables())
        return 3;
    const QString stopAt = QString::fromLocal8Bit(argv[3]);
    PH_InfoBaseMirroring(
        session, session.gs_infopath, QString::fromLocal8Bit(argv[2]), [&](const Mirroring::Step& step) {
            if (step.table == stopAt && step.written > 0) {
                std::printf("SCRITTURA %s\n", qPrintable(step.table));
                std::fflush(stdout);
                for (;;)
                    QThread::sleep(1);
            }
        });
    return 0;
}
