/*
 * Measures forms on a virtual screen of 1366x768 pixels: columns, drop-down fields and message
 * windows against the text they must hold, the contrast of disabled boxes, and whether a newly
 * added row is in view. The screen is set up in main before the application exists, and the
 * measurements depend on it. A test gets a fresh ArchiveFixture, whose session and tables its
 * forms share. Steps inside a modal window are queued with whenModal before the call that opens
 * the window, since that call does not return until the window closes.
 */
#include "archives/forms/ArchiveFixture.h"

#include "access/forms/LogAuthForm.h"
#include "access/forms/LoginForm.h"
#include "access/forms/UsersForm.h"
#include "archives/forms/EmployeeForm.h"
#include "common/Vocabulary.h"
#include "common/forms/Messages.h"
#include "infobase/Schema.h"
#include "reports/forms/StatusForm.h"
#include "roster/MonthGrid.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTimer>

namespace {

// WCAG relative luminance and contrast ratio of two colours.
double luminance(const QColor& c)
{
    // Undoes the sRGB gamma: a straight line for the darkest values, a power curve above. Both
    // ends stay fixed, 0 giving 0 and 1 giving 1.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black on
    // white gives 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Acts on the first modal window that comes up, then lets it go on.
void whenModal(std::function<void(QWidget*)> step)
{
    // While no modal window is up, the step is queued again for 10 ms later. It is held by copy,
    // but what it captures by reference must live until it has run.
    QTimer::singleShot(10, qApp, [step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            whenModal(step);
            return;
        }
        step(w);
    });
}

} // namespace

// How the forms look on a 1366x768 screen: what people read is whole and legible.
class TestLooks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passwordBoxesShowStars();
    void shortMessagesKeepTheirTitleWhole_data();
    void shortMessagesKeepTheirTitleWhole();
    void registryShowsWholePatternsLegibly();
    void userListKeepsSiglaWholeAndShowsTheNewUser();
    void statisticsFitTheScreen();

private:
    std::unique_ptr<ArchiveFixture> m_f;
};

void TestLooks::init()
{
    m_f = std::make_unique<ArchiveFixture>();
    QVERIFY(m_f->open());
    m_f->session->gs_username = QStringLiteral("AMMINISTRATORE");
}

void TestLooks::cleanup() { m_f.reset(); }

void TestLooks::passwordBoxesShowStars()
{
    // The forms open over the main window, whose style sheet reaches every box inside them.
    MainWindow window(*m_f->session);
    window.show();
    // The main window is declared first, so this form, which has it as parent, is destroyed before
    // it.
    LoginForm login(*m_f->session, QStringLiteral("Accesso"), LoginKind::External, 1, QString(), &window);
    login.show();
    auto* box = child<QLineEdit>(login, "upass");
    QVERIFY(box);
    QTest::keyClicks(box, QStringLiteral("abc"));
    // displayText is the masked string as painted, with the mask character the style supplies;
    // text() would still return "abc".
    QCOMPARE(box->displayText(), QStringLiteral("***"));
    lookAt(login, QStringLiteral("login"));
}

void TestLooks::shortMessagesKeepTheirTitleWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("a refusal of two words")
        << QStringLiteral("ATTENZIONE !!!") << QStringLiteral("Codice già presente.");
    QTest::newRow("a one-word notice") << QStringLiteral("Messaggio per l'Utente") << QStringLiteral("Fatto.");
}

void TestLooks::shortMessagesKeepTheirTitleWhole()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    // With no recorder set, show opens a real window that can be measured.
    Messages::setRecorder({});
    // Stays 0 if the step does not run, and the width check then fails.
    int width = 0;
    whenModal([&](QWidget* w) {
        width = w->width();
        lookAt(*w, QStringLiteral("message"));
        w->close();
    });
    Messages::show(nullptr, Messages::Icon::Stop, title, { text });
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title in a bold face, and beside it the title bar's icon and three buttons.
    QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 140, qPrintable(QString::number(width)));
}

void TestLooks::registryShowsWholePatternsLegibly()
{
    const qint64 id = m_f->storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Mario"));
    QVERIFY(id > 0);
    // Written straight into the row by id. The service at index 7 is the one whose name wd01 must
    // show further down.
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE employee SET wd01 = ?, wd107 = ? WHERE id = ?"),
        { Support().service.at(7), Support().service.at(9), id }));
    // The UPDATE went past the table's cursor, so the cursor is read again before the form is
    // built on it.
    QVERIFY(m_f->table("employee").requery());
    EmployeeForm form(*m_f->session);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    lookAt(form, QStringLiteral("ucm_employee"));
    QVERIFY2(form.width() <= 1366, qPrintable(QString::number(form.width())));

    // Every drop-down of the week has room for the longest service name.
    const QList<QComboBox*> combos = form.findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^wd")));
    // Also guards the loop below, which would pass without checking anything if the name pattern
    // found no box.
    QCOMPARE(combos.size(), 14);
    for (QComboBox* c : combos) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        // Asks the style for the text part of the box alone. The full width would count the arrow
        // and the frame as room for the name.
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i)
            QVERIFY2(field.width() >= c->fontMetrics().horizontalAdvance(c->itemText(i)),
                qPrintable(c->objectName() + QLatin1Char(' ') + c->itemText(i)));
    }
    QCOMPARE(child<QComboBox>(form, "wd01")->currentText(), QStringLiteral("Mat.Guard.Pom.Guard."));

    // In view mode the boxes cannot be changed, but what they show reads at 4.5:1 at least.
    QList<QWidget*> shown {
        child<QLineEdit>(form, "tcognome"), child<QComboBox>(form, "wd01"), child<QComboBox>(form, "sesso")
    };
    for (QWidget* w : shown) {
        QVERIFY(!w->isEnabled());
        const QPalette& p = w->palette();
        // A line edit paints Text on Base, a drop-down ButtonText on Button, so the pair of
        // colours compared depends on the kind of box.
        const bool line = qobject_cast<QLineEdit*>(w);
        const double ratio = contrast(p.color(QPalette::Disabled, line ? QPalette::Text : QPalette::ButtonText),
            p.color(QPalette::Disabled, line ? QPalette::Base : QPalette::Button));
        QVERIFY2(ratio >= 4.5, qPrintable(w->objectName() + QStringLiteral(": %1").arg(ratio)));
    }
}

void TestLooks::userListKeepsSiglaWholeAndShowsTheNewUser()
{
    for (int i = 1; i <= 30; ++i) {
        Record r(&Schema::users());
        // The number is padded to two digits, UTENTE01 to UTENTE30, and ZETA, added later, comes
        // after them in the alphabet.
        r.setValue(QStringLiteral("uname"), QStringLiteral("UTENTE%1").arg(i, 2, 10, QLatin1Char('0')));
        r.setValue(QStringLiteral("luname"), QStringLiteral("NOME E COGNOME DELL'UTENTE %1").arg(i));
        r.setValue(QStringLiteral("uprofile"), QStringLiteral("UTENTE OPERATIVO"));
        r.setValue(QStringLiteral("sigla"), QStringLiteral("SIGLALUNGA"));
        r.setValue(QStringLiteral("vdal"), QDate(2011, 1, 1));
        r.setValue(QStringLiteral("val"), QDate(2030, 12, 31));
        QVERIFY(m_f->db().insert(r));
    }
    QVERIFY(m_f->table("USERS").requery());
    m_f->session->isl_ruoli = Session::roles();
    UsersForm form(*m_f->session, QStringLiteral("AMMINISTRATORE"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = child<QTableView>(form, "UserList");
    QVERIFY(list);
    QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(" Sigla"));
    // The sign of ten letters stays on one line, beside its header.
    const int needed = list->fontMetrics().horizontalAdvance(QStringLiteral("SIGLALUNGA"));
    QVERIFY2(list->columnWidth(2) >= needed, qPrintable(QString::number(list->columnWidth(2))));
    QVERIFY(!list->wordWrap());
    QVERIFY2(form.width() <= 1366, qPrintable(QString::number(form.width())));

    // Queued before the click on New, which blocks until Conferma has closed the editor.
    whenModal([](QWidget* e) {
        child<QLineEdit>(*e, "uname")->setText(QStringLiteral("ZETA"));
        child<QLineEdit>(*e, "luname")->setText(QStringLiteral("ULTIMO ARRIVATO"));
        child<QLineEdit>(*e, "upass")->setText(QStringLiteral("CHIAVE"));
        child<QLineEdit>(*e, "upass2")->setText(QStringLiteral("CHIAVE"));
        auto* role = child<QComboBox>(*e, "uprofile");
        role->setCurrentIndex(role->count() - 1);
        child<QLineEdit>(*e, "sigla")->setText(QStringLiteral("ZZ"));
        QTest::mouseClick(child<QPushButton>(*e, "Conferma"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(form, "New"), Qt::LeftButton);
    // Read after the editor has closed: the form itself must have made the new user's row the
    // current one.
    const QModelIndex current = list->currentIndex();
    QCOMPARE(current.siblingAtColumn(1).data().toString(), QStringLiteral("ZETA"));
    // The row just added is on screen, not below the end of the view.
    QVERIFY(list->viewport()->rect().contains(list->visualRect(current)));
    lookAt(form, QStringLiteral("users"));
}

void TestLooks::statisticsFitTheScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Proves that the screen set up in main is in force; on another screen the widths below would
    // prove nothing.
    QCOMPARE(screen.size(), QSize(1366, 768));
    Session& s = *m_f->session;
    // Long names in every slot of both organisations, over a whole month.
    const QStringList names { QStringLiteral("DELLA ROVERE Maria Giovanna"),
        QStringLiteral("SANTAMBROGIO Pierfrancesco"),
        QStringLiteral("BIANCHI Luca"),
        QStringLiteral("DE SANCTIS Anna Maria") };
    for (int d = 1; d <= 30; ++d) {
        for (int c : { 1, 2, 3, 6, 7 }) {
            // The names rotate by day and slot, and the second organisation is one name ahead. On
            // day 1, slot 1 has index 2, BIANCHI Luca, in wt and index 3, DE SANCTIS Anna Maria,
            // in wtk.
            s.wt.setText(d, c, names.at((d + c) % names.size()));
            s.wtk.setText(d, c, names.at((d + c + 1) % names.size()));
        }
    }
    // April 2024 has thirty days, as many as the loop above has filled.
    MonthGrid::ShowMonth(2024, 4, {}, s.wt, s.wtk, s.dd);
    StatusForm form(s);
    QVERIFY(form.compute());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    lookAt(form, QStringLiteral("s01_status"));
    auto* grid = child<QTableView>(form, "Grid");
    QVERIFY(grid);
    QVERIFY2(form.frameGeometry().width() <= screen.width(), qPrintable(QString::number(form.width())));
    // Every column whole: nothing to scroll sideways, and no header cut short.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    // Measured with boundingRect, which honours line breaks, so a header of two lines needs the
    // width of its longer line and not of both together.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString header = grid->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(
            grid->columnWidth(c) >= grid->horizontalHeader()->fontMetrics().boundingRect(QRect(), 0, header).width(),
            qPrintable(header));
    }
}

// Written by hand instead of QTEST_MAIN, which would build the application before the screen could
// be configured.
int main(int argc, char** argv)
{
    // A laptop screen of 1366x768 pixels at 96 dpi.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the text to disk, where the platform plugin reads it when the application is
    // built.
    config.close();
    // Must come before QApplication, which picks its platform while being constructed. The
    // temporary folder is declared first and so outlives the application.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestLooks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_looks.moc"
