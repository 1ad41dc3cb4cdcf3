// The floor of `brivo-cli print worksheet`: a bare QGuiApplication that writes a one-page PDF of a
// month's grid of names, given the file to write.
#include "BarePage.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    BarePage::Rows rows(31);
    for (int d = 1; d <= 31; ++d) {
        rows[size_t(d - 1)][0] = QString::number(d);
        for (int c = 1; c < 7; ++c)
            rows[size_t(d - 1)][size_t(c)] = QStringLiteral("COGNOME%1 Luca").arg(d * 7 + c, 3, 10, QLatin1Char('0'));
    }
    return BarePage::write(QString::fromLocal8Bit(argv[1]), QStringLiteral("Clinica San Luca"), rows) ? 0 : 1;
}
