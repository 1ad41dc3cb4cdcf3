#include "common/LegacyFixture.h"
#include "infobase/DbfFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

bool run(const QStringList& args, QByteArray* out, QString* why) { return LegacyFixture::python(args, out, why); }

bool makeSite(const QString& folder, QString* why) { return LegacyFixture::makeSite(folder, why); }

void patch(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

void cut(const QString& path, qint64 by)
{
    QFile f(path);
    QVERIFY(f.resize(f.size() - by));
}

} // namespace

class TestDbfFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(makeSite(m_site.path(), &why), qPrintable(why));
    }

    void readsEveryFieldType()
    {
        auto t = Dbf::read(Dbf::findTable(m_site.path(), QStringLiteral("TIPI")));
        QVERIFY2(t.ok(), qPrintable(t.message()));
        QCOMPARE(t->rows.size(), 2);
        const Dbf::Row& a = t->rows.at(0);
        QVERIFY(!a.deleted);
        auto v = [&](const Dbf::Row& r, const char* name) { return r.values.at(t->column(QString::fromLatin1(name))); };
        QCOMPARE(v(a, "testo").toString(), QStringLiteral("Perché sì   "));
        QCOMPARE(v(a, "numero").toDouble(), 12.5);
        QCOMPARE(v(a, "intero").toLongLong(), 42);
        QCOMPARE(v(a, "virgola").toDouble(), 1.25);
        QCOMPARE(v(a, "giorno").toDate(), QDate(2026, 3, 4));
        QCOMPARE(v(a, "istante").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QCOMPARE(v(a, "vero").toBool(), true);
        QCOMPARE(v(a, "nota").toString(), QStringLiteral("memo € lungo"));
        QCOMPARE(v(a, "conto").toLongLong(), -7);
        QCOMPARE(v(a, "valuta").toDouble(), 12.25);
        QCOMPARE(v(a, "doppio").toDouble(), 2.5);

        const Dbf::Row& b = t->rows.at(1);
        QVERIFY(b.deleted);
        QVERIFY(v(b, "numero").isNull());
        QVERIFY(v(b, "giorno").isNull());
        QVERIFY(v(b, "istante").isNull());
        QVERIFY(v(b, "nota").toString().isEmpty());
        // A memo of no text is a blank value, as one never written: a copy reads the same.
        QVERIFY(v(b, "nota").isNull());
    }

    void readsTheSiteTables()
    {
        auto cards = Dbf::read(Dbf::findTable(m_site.path(), QStringLiteral("monthcrd")));
        QVERIFY2(cards.ok(), qPrintable(cards.message()));
        QCOMPARE(cards->rows.size(), 3);
        const Dbf::Row& first = cards->rows.at(0);
        const QString g01 = first.values.at(cards->column(QStringLiteral("g01"))).toString();
        QCOMPARE(g01.size(), 254);
        QCOMPARE(g01.mid(159, 13), QStringLiteral("ROSSI NICCOLÒ"));
        QCOMPARE(first.values.at(cards->column(QStringLiteral("annota"))).toString(),
            QStringLiteral("Nota della scheda\nsu due righe, con è e à."));
        QVERIFY(cards->rows.at(2).deleted);

        auto users = Dbf::read(Dbf::findTable(m_site.path(), QStringLiteral("USERS")));
        QVERIFY2(users.ok(), qPrintable(users.message()));
        QCOMPARE(users->rows.at(1).values.at(users->column(QStringLiteral("luname"))).toString().trimmed(),
            QStringLiteral("NICCOLÒ ROSSI"));
        QVERIFY(users->rows.at(1).values.at(users->column(QStringLiteral("val"))).isNull());
        QVERIFY(users->rows.at(2).deleted);
    }

    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<std::function<void(const QString&, const QString&)>>("damage");
        QTest::addColumn<QString>("message");
        // The record of a card is 1 + 4 + 2 + 62 * 254 + 4 + 8 + 20 + 8 + 20 + 6 bytes.
        QTest::newRow("truncated") << QStringLiteral("monthcrd")
                                   << std::function([](const QString& dbf, const QString&) { cut(dbf, 101); })
                                   << QStringLiteral("monthcrd.dbf: il file è troncato nel record 3.");
        QTest::newRow("count") << QStringLiteral("lmh") << std::function([](const QString& dbf, const QString&) {
            patch(dbf, 4, QByteArray("\x05\x00\x00\x00", 4));
        }) << QStringLiteral("lmh.dbf: l'intestazione dichiara 5 record, il file ne contiene 3.");
        QTest::newRow("memo cut") << QStringLiteral("monthcrd")
                                  << std::function([](const QString&, const QString& fpt) { cut(fpt, 10); })
                                  << QStringLiteral("monthcrd.dbf: record 3, campo ANNOTA: il memo del blocco 6 va "
                                                    "oltre la fine di monthcrd.fpt.");
        QTest::newRow("memo pointer") << QStringLiteral(
            "employee") << std::function([](const QString& dbf, const QString&) {
            // ANNOTA of the first record: after the flag and 405 bytes of fields.
            const QByteArray f = [&] {
                QFile file(dbf);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }();
            const int header = uchar(f.at(8)) | (uchar(f.at(9)) << 8);
            patch(dbf,
                header + 1 + 6 + 30 + 30 + 1 + 60 + 10 + 6 + 40 + 40 + 2 + 30 + 4 * 20 + 60,
                QByteArray("\x0F\x27\x00\x00", 4));
        })
                                      << QStringLiteral("employee.dbf: record 1, campo ANNOTA: il blocco 9999 è oltre "
                                                        "la fine di employee.fpt.");
        QTest::newRow("type") << QStringLiteral("lmh") << std::function([](const QString& dbf, const QString&) {
            patch(dbf, 32 + 32 + 11, QByteArray("Q"));
        }) << QStringLiteral("lmh.dbf: campo HDESC: tipo di campo sconosciuto \"Q\".");
        QTest::newRow("bad date") << QStringLiteral("lmh") << std::function([](const QString& dbf, const QString&) {
            QFile file(dbf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray f = file.readAll();
            const int header = uchar(f.at(8)) | (uchar(f.at(9)) << 8);
            const int length = uchar(f.at(10)) | (uchar(f.at(11)) << 8);
            file.close();
            patch(dbf, header + length + 1, QByteArray("20111340"));
        }) << QStringLiteral("lmh.dbf: record 2, campo HDATE: \"20111340\" non è una data.");
    }

    void refusesDamagedFiles()
    {
        QFETCH(QString, table);
        QFETCH(std::function<void(const QString&, const QString&)>, damage);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString why;
        QVERIFY2(makeSite(dir.path(), &why), qPrintable(why));
        const QString dbf = Dbf::findTable(dir.path(), table);
        damage(dbf, dir.filePath(table + QStringLiteral(".fpt")));
        auto t = Dbf::read(dbf);
        QVERIFY(!t.ok());
        QCOMPARE(t.message(), message);
    }

    // What this program writes, python3-dbf reads as written, and so does the reader.
    void writtenFilesReadBack()
    {
        QTemporaryDir dir;
        const QVector<Dbf::Column> columns { { QStringLiteral("NOME"), 'C', 20, 0 },
            { QStringLiteral("VALORE"), 'N', 6, 2 },
            { QStringLiteral("GIORNO"), 'D', 8, 0 },
            { QStringLiteral("ISTANTE"), 'T', 8, 0 },
            { QStringLiteral("NOTA"), 'M', 4, 0 } };
        const QVector<Dbf::Row> rows {
            { false,
                { QStringLiteral("Niccolò"),
                    1.25,
                    QDate(2011, 1, 31),
                    QDateTime(QDate(2011, 2, 1), QTime(8, 9, 10)),
                    QStringLiteral("nota € con\nritorno") } },
            { true, { QStringLiteral("Ugo"), QVariant(), QVariant(), QVariant(), QVariant() } },
        };
        const QString path = dir.filePath(QStringLiteral("PROVA.DBF"));
        auto w = Dbf::write(path, columns, rows);
        QVERIFY2(w.ok(), qPrintable(w.message()));
        QVERIFY(!Dbf::write(path, columns, rows).ok()); // never over a file that is there

        QByteArray out;
        QString why;
        const char* reader = R"(import json, sys
import dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = []
for r in t:
    out.append([dbf.is_deleted(r), r.nome.rstrip(), None if r.valore is None else float(r.valore),
                None if not r.giorno else r.giorno.strftime('%Y-%m-%d'),
                None if not r.istante else r.istante.strftime('%Y-%m-%dT%H:%M:%S'), r.nota])
print(json.dumps(out))
)";
        QVERIFY2(run({ QStringLiteral("-c"), QString::fromUtf8(reader), path }, &out, &why), qPrintable(why));
        const QJsonArray got = QJsonDocument::fromJson(out).array();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).toArray(),
            QJsonArray({ false,
                u"Niccolò"_qs,
                1.25,
                u"2011-01-31"_qs,
                u"2011-02-01T08:09:10"_qs,
                u"nota € con\nritorno"_qs }));
        QCOMPARE(got.at(1).toArray().at(0).toBool(), true);
        QCOMPARE(got.at(1).toArray().at(1).toString(), QStringLiteral("Ugo"));

        auto back = Dbf::read(path);
        QVERIFY2(back.ok(), qPrintable(back.message()));
        QCOMPARE(back->rows.at(0).values.at(4).toString(), QStringLiteral("nota € con\nritorno"));
        QCOMPARE(back->rows.at(0).values.at(3).toDateTime(), QDateTime(QDate(2011, 2, 1), QTime(8, 9, 10)));
        QVERIFY(back->rows.at(1).deleted);
        QVERIFY(back->rows.at(1).values.at(2).isNull());
    }

    void writerRefusesWhatDoesNotFit()
    {
        QTemporaryDir dir;
        const QVector<Dbf::Column> columns { { QStringLiteral("NOME"), 'C', 3, 0 } };
        auto w = Dbf::write(dir.filePath(QStringLiteral("A.DBF")), columns, { { false, { QStringLiteral("Anna") } } });
        QCOMPARE(w.message(), QStringLiteral("A.DBF: record 1, campo NOME: il testo supera 3 caratteri."));
        w = Dbf::write(dir.filePath(QStringLiteral("B.DBF")), columns, { { false, { QStringLiteral("ж") } } });
        QCOMPARE(w.message(),
            QStringLiteral("B.DBF: record 1, campo NOME: un carattere non ha posto nella pagina di codici."));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("A.DBF"))));
        // A number with more decimals than its column is refused, not rounded into another.
        const QVector<Dbf::Column> numbers { { QStringLiteral("ORE"), 'F', 10, 0 },
            { QStringLiteral("N"), 'N', 8, 2 } };
        w = Dbf::write(dir.filePath(QStringLiteral("C.DBF")), numbers, { { false, { 1.25, 3.5 } } });
        QCOMPARE(
            w.message(), QStringLiteral("C.DBF: record 1, campo ORE: il numero ha più decimali dei 0 della colonna."));
        w = Dbf::write(dir.filePath(QStringLiteral("D.DBF")), numbers, { { false, { 2.0, 3.125 } } });
        QCOMPARE(
            w.message(), QStringLiteral("D.DBF: record 1, campo N: il numero ha più decimali dei 2 della colonna."));
        w = Dbf::write(dir.filePath(QStringLiteral("E.DBF")), numbers, { { false, { qlonglong(7), 3.25 } } });
        QVERIFY2(w.ok(), qPrintable(w.message()));
    }

private:
    QTemporaryDir m_site;
};

QTEST_GUILESS_MAIN(TestDbfFile)
#include "tst_dbf_file.moc"
