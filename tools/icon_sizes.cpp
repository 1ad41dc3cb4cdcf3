// Build tool: writes the program's icon at the sizes of the hicolor icon theme, so that desktops find
// a sharp one wherever they show it. Usage: icon_sizes SOURCE.png OUTPUT_FOLDER NAME
#include <QDir>
#include <QImage>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        QTextStream(stderr) << "icona illeggibile: " << argv[1] << Qt::endl;
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QString folder = out.filePath(QStringLiteral("%1x%1/apps").arg(size));
        if (!QDir().mkpath(folder))
            return 1;
        const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!scaled.save(QDir(folder).filePath(name + QStringLiteral(".png")))) {
            QTextStream(stderr) << "scrittura non riuscita in " << folder << Qt::endl;
            return 1;
        }
    }
    return 0;
}
