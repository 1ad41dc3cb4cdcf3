// The roster's hot paths on the bench data set (SQLite, as a station has it), each beside the
// floor a bare Qt program or a plain loop would need for the same visible work.
#include "BenchData.h"

#include "common/Vocabulary.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "roster/Assignment.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

Session* g_session = nullptr;
MainWindow* g_window = nullptr;
WorkcardForm* g_form = nullptr;
QVector<std::pair<DayArray, DayArray>> g_cards; // a few cards' rows, for the bare refill

void pump()
{
    // What the user sees: the posted layout and paint work of the visible windows done.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Moving to another card: MoveToCard, GetData, ShowMonth and the form's redraw, as the navigation
// box does when the focus leaves it.
void BM_MoveToCard(benchmark::State& state)
{
    Workcard& card = g_form->card();
    int entry = 0;
    for (auto _ : state) {
        entry = (entry + 37) % card.navTotal();
        card.chooseNavEntry(entry);
        const Workcard::ReadOnce move(card);
        card.showNavEntry();
        g_form->refresh();
        pump();
    }
}
BENCHMARK(BM_MoveToCard)->Unit(benchmark::kMicrosecond);

// The floor of a move: a visible bare 31x7 table refilled with another card's slots.
void BM_BareRefill(benchmark::State& state)
{
    QTableWidget table(31, 7);
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 7; ++c)
            table.setItem(r, c, new QTableWidgetItem);
    table.resize(900, 700);
    table.show();
    pump();
    int next = 0;
    for (auto _ : state) {
        const DayArray& wt = g_cards.at(next++ % g_cards.size()).first;
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 7; ++c)
                table.item(r, c)->setText(wt.text(r + 1, c + 1).trimmed());
        pump();
    }
}
BENCHMARK(BM_BareRefill)->Unit(benchmark::kMicrosecond);

// The next card as the user asks for it from the keyboard: Space on the focused "Successivo"
// button, and the card shown. At the oldest card the presses go to "Precedente" (newer cards), and
// back. (Its Alt+S clicks the button after the press's 100 ms of animation, which would be all a
// measure of it showed.)
void BM_NextCardKey(benchmark::State& state)
{
    Workcard& card = g_form->card();
    auto* next = g_form->findChild<QPushButton*>(QStringLiteral("NextEntity"));
    auto* previous = g_form->findChild<QPushButton*>(QStringLiteral("PreviousEntity"));
    if (!next || !previous) {
        state.SkipWithError("no Successivo or Precedente button");
        return;
    }
    bool older = true;
    int moved = 0;
    for (auto _ : state) {
        if (card.navCurrent() >= card.navTotal())
            older = false;
        else if (card.navCurrent() <= 1)
            older = true;
        QPushButton* b = older ? next : previous;
        b->setFocus(Qt::TabFocusReason);
        const int before = card.navCurrent();
        QTest::keyClick(b, Qt::Key_Space);
        pump();
        moved += card.navCurrent() != before ? 1 : 0;
    }
    if (moved < int(state.iterations()))
        state.SkipWithError("the key did not move the card");
}
BENCHMARK(BM_NextCardKey)->Unit(benchmark::kMicrosecond);

// Its floor: a bare 31x7 table in a window that refills it with another card's slots on Space of its
// focused button.
void BM_BareKeyRefill(benchmark::State& state)
{
    QWidget window;
    auto* table = new QTableWidget(31, 7, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 7; ++c)
            table->setItem(r, c, new QTableWidgetItem);
    int next = 0;
    auto* button = new QPushButton(QStringLiteral("Successivo"), &window);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &window, [&] {
        const DayArray& wt = g_cards.at(next++ % g_cards.size()).first;
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 7; ++c)
                table->item(r, c)->setText(wt.text(r + 1, c + 1).trimmed());
    });
    window.resize(900, 700);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        state.SkipWithError("the bare window is not active");
    pump();
    for (auto _ : state) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        pump();
    }
    if (next < int(state.iterations()))
        state.SkipWithError("the key did not refill the table");
    g_window->activateWindow();
    (void)QTest::qWaitForWindowActive(g_window);
}
BENCHMARK(BM_BareKeyRefill)->Unit(benchmark::kMicrosecond);

// The whole-staff generation of a month as the commands run it: the staff's patterns read, then
// every worker written into the arrays.
void BM_GenerateMonth(benchmark::State& state)
{
    DayArray wt, wtk;
    for (auto _ : state) {
        auto staff = Assignment::readStaff(*g_session->infoBase());
        Assignment::generate(staff.value(), 2019, 10, wt, wtk);
        benchmark::DoNotOptimize(wt);
    }
}
BENCHMARK(BM_GenerateMonth)->Unit(benchmark::kMicrosecond);

// Its floor: the same columns selected, and each pattern's slots written into plain arrays.
void BM_BareGenerate(benchmark::State& state)
{
    QHash<QString, std::array<int, 2>> columns; // pattern text -> up to two day columns
    const QStringList& service = Support().service;
    for (int row = 2; row <= service.size(); ++row) {
        const QVector<int> c = Assignment::serviceColumns(row);
        columns.insert(service.at(row - 1).trimmed().toUpper(), { c.value(0), c.value(1) });
    }
    QString fields = QStringLiteral("codice, tcognome, tnome");
    for (int d = 1; d <= 7; ++d)
        fields += QStringLiteral(", wd0%1, wd10%1").arg(d);
    const QString sql
        = QStringLiteral("SELECT %1 FROM employee WHERE deleted = 0 AND escludi = 0 ORDER BY codice").arg(fields);
    static QString wt[32][8], wtk[32][8];
    const int firstWeekday = QDate(2019, 10, 1).dayOfWeek();
    for (auto _ : state) {
        QSqlQuery q(g_session->infoBase()->sql());
        q.setForwardOnly(true);
        q.exec(sql);
        while (q.next()) {
            const QString name = q.value(1).toString().trimmed() + QLatin1Char(' ') + q.value(2).toString().trimmed();
            std::array<std::array<int, 2>, 7> a {}, b {};
            for (int d = 0; d < 7; ++d) {
                a[d] = columns.value(q.value(3 + 2 * d).toString().trimmed().toUpper());
                b[d] = columns.value(q.value(4 + 2 * d).toString().trimmed().toUpper());
            }
            for (int day = 1; day <= 31; ++day) {
                const int w = (firstWeekday - 1 + day - 1) % 7;
                for (int c : a[w])
                    if (c)
                        wt[day][c] = name;
                for (int c : b[w])
                    if (c)
                        wtk[day][c] = name;
            }
        }
        benchmark::DoNotOptimize(wt);
    }
}
BENCHMARK(BM_BareGenerate)->Unit(benchmark::kMicrosecond);

// Opening the roster form: lists built, first card shown.
void BM_OpenForm(benchmark::State& state)
{
    for (auto _ : state) {
        auto* form = new WorkcardForm(*g_session, *g_window);
        benchmark::DoNotOptimize(form);
        delete form;
    }
}
BENCHMARK(BM_OpenForm)->Unit(benchmark::kMillisecond);

// Its floor: a bare form with the same widgets (two 31x7 tables with a card's names, a list of
// every card, ten buttons with icons, a note) built from the same rows and thrown away.
void BM_BareForm(benchmark::State& state)
{
    QStringList cards;
    {
        QSqlQuery q(g_session->infoBase()->sql());
        q.exec(QStringLiteral("SELECT anno, mese FROM monthcrd WHERE deleted = 0 ORDER BY anno DESC, mese DESC"));
        while (q.next())
            cards
                << QStringLiteral(" %1 - %2").arg(q.value(1).toInt(), 2, 10, QLatin1Char('0')).arg(q.value(0).toInt());
    }
    const auto& rows = g_cards.first();
    for (auto _ : state) {
        auto* form = new QWidget(g_window);
        auto* main = new QHBoxLayout(form);
        auto* left = new QVBoxLayout;
        main->addLayout(left);
        auto* nav = new QComboBox(form);
        nav->addItems(cards);
        left->addWidget(nav);
        left->addWidget(new QLabel(QStringLiteral("1 di %1").arg(cards.size()), form));
        auto* pages = new QTabWidget(form);
        for (const DayArray* days : { &rows.first, &rows.second }) {
            auto* table = new QTableWidget(31, 7, pages);
            for (int r = 0; r < 31; ++r)
                for (int c = 0; c < 7; ++c)
                    table->setItem(r, c, new QTableWidgetItem(days->text(r + 1, c + 1).trimmed()));
            pages->addTab(table, QStringLiteral("Organizzazione"));
        }
        pages->addTab(new QPlainTextEdit(form), QStringLiteral("Note"));
        left->addWidget(pages);
        auto* buttons = new QVBoxLayout;
        main->addLayout(buttons);
        for (int i = 0; i < 10; ++i) {
            auto* b = new QPushButton(QStringLiteral("Alt+&%1").arg(QChar(u'A' + i)), form);
            b->setIcon(b->style()->standardIcon(QStyle::StandardPixmap(QStyle::SP_ArrowLeft + i)));
            buttons->addWidget(b);
        }
        left->addWidget(new QLineEdit(form));
        benchmark::DoNotOptimize(form);
        delete form;
    }
}
BENCHMARK(BM_BareForm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initBrivoResources();
    benchmark::Initialize(&argc, argv);
    const QString home = BenchData::home(BenchData::kHomeVariable);
    if (home.isEmpty())
        return 1;
    Session session(home);
    if (!session.openStation() || !session.openInfoBase() || !session.openAllTables()) {
        std::fprintf(stderr, "session not opened\n");
        return 1;
    }
    session.gs_username = BenchData::kUser;
    Cursor* monthcrd = session.table(QStringLiteral("monthcrd"));
    for (int m = 1; m <= 12; ++m) {
        if (monthcrd->seek(CardStore::cardKey(2019, m))) {
            g_cards.push_back({});
            CardStore::GetData(monthcrd->record(), g_cards.back().first, g_cards.back().second);
        }
    }
    MainWindow window(session);
    WorkcardForm form(session, window);
    window.setCentralWidget(&form);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window is not active\n");
        return 1;
    }
    g_session = &session;
    g_window = &window;
    g_form = &form;
    pump();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.takeCentralWidget();
    return 0;
}
