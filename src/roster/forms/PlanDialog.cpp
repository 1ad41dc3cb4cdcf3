/*
 * Searches for a roster in the background and then lays the outcome before the user.
 * PlanRun::run() puts up a modal message and starts a thread on PlanRun::solve(), while a local
 * event loop keeps the message painted and its stop button alive. The two threads share an atomic
 * stop flag, the unchanged input and the result, which the GUI side reads only after joining the
 * thread. PlanDialog takes an input with its result and builds either a table of changes or a
 * table of reasons. It writes nothing to the card: accept or reject is its whole answer.
 */
#include "roster/forms/PlanDialog.h"

#include "common/forms/InfoMsg.h"
#include "roster/PlanSummary.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMutex>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace PlanRun {

namespace {
// A result without a roster never wins, and one with a roster beats none at all. On equal
// objectives an Optimal one still wins: at 120 against 120 the proof has to replace the unproven
// result, because solve() ends on the status of the best one and would otherwise run on to the
// limit.
bool better(const Planner::Result& candidate, const Planner::Result& best)
{
    if (!candidate.ok())
        return false;
    return !best.ok() || candidate.objective < best.objective
        || (candidate.objective == best.objective && candidate.status == Planner::Result::Status::Optimal);
}
} // namespace

Planner::Result
solve(Planner::Input input, const std::atomic<bool>& stop, const std::function<void(double elapsed)>& progress)
{
    QElapsedTimer clock;
    clock.start();
    const double limit = std::max(0.1, input.timeLimit);
    Planner::Result best;
    double slice = 1;
    for (;;) {
        const double elapsed = clock.elapsed() / 1000.0;
        if (progress)
            progress(elapsed);
        // With a limit of 10 s and slices that use up their time, the rounds get 1, 2 and 4 s,
        // then the remaining 3 s instead of 8. The floor of 0.1 s keeps a zero or negative time
        // from reaching the solver.
        input.timeLimit = std::min(slice, std::max(0.1, limit - elapsed));
        Planner::Result r = Planner::solve(input);
        const bool last = limit - clock.elapsed() / 1000.0 <= 0.05;
        // While there is no roster, an infeasible result, or whatever the final round gave, is
        // kept too, so the caller gets its status and uncovered slots rather than an empty Result.
        // r may be moved from here, so the exit test below looks at best alone.
        if (better(r, best) || (!best.ok() && (r.status == Planner::Result::Status::Infeasible || last)))
            best = std::move(r);
        // Stopped before any roster was found, the run goes on to the first one.
        if (best.status == Planner::Result::Status::Optimal || best.status == Planner::Result::Status::Infeasible
            || last || (stop.load() && best.ok()))
            break;
        slice *= 2;
    }
    // The time reported is that of the whole run, all rounds included, not of the round that gave
    // the roster.
    best.seconds = clock.elapsed() / 1000.0;
    return best;
}

// Holds its caller until the thread is done, yet lets events through meanwhile. The worker and the
// handlers refer to this function's locals and to input, so once the thread has started nothing
// here may return before thread->wait() has.
Planner::Result run(QWidget* parent, const QString& vrelease, const Planner::Input& input)
{
    InfoMsg msg(QStringLiteral("Pianificazione della Scheda di Lavoro in corso ..."), vrelease, parent);
    msg.setWindowModality(Qt::ApplicationModal);
    msg.setAttribute(Qt::WA_ShowWithoutActivating, false);
    QPushButton* stopButton = msg.addButton(QStringLiteral("&Ferma"));
    stopButton->setObjectName(QStringLiteral("StopPlan"));
    stopButton->setToolTip(QStringLiteral("Ferma la pianificazione e tiene la scheda migliore trovata"));
    std::atomic<bool> stop = false;
    QObject::connect(stopButton, &QPushButton::clicked, &msg, [&] {
        // With stop set the ticker no longer writes its own text, so the message below stays up
        // until the run ends.
        stop = true;
        stopButton->setEnabled(false);
        msg.setProgressText(QStringLiteral("Arresto alla prima scheda trovata dopo il passo in corso ..."));
    });
    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    const QLocale it(QLocale::Italian, QLocale::Italy);
    QObject::connect(&ticker, &QTimer::timeout, &msg, [&] {
        if (!stop)
            msg.setProgressText(
                QStringLiteral("Trascorsi %1 s di al massimo %2 s")
                    .arg(it.toString(clock.elapsed() / 1000.0, 'f', 0), it.toString(input.timeLimit, 'f', 0)));
    });
    ticker.start(250);
    msg.show();
    msg.activateWindow();
    stopButton->setFocus();

    Planner::Result result;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = solve(input, stop); }));
    // Queued, so the quit is delivered by the loop itself: a run that ends before loop.exec()
    // starts leaves its event waiting, whereas a direct quit() would come too early and exec()
    // would never return.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // The finished signal comes while the thread is still winding down; wait() joins it, which
    // makes result complete for this thread and lets the QThread be destroyed.
    thread->wait();
    return result;
}

} // namespace PlanRun

namespace {
QTableWidgetItem* item(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

// A day the month lacks gives its bare number: 30 in February becomes "30", as an invalid date has
// no weekday to print.
QString dayText(const Planner::Input& in, int day)
{
    const QDate d(in.year, in.month, day);
    return d.isValid() ? QLocale(QLocale::Italian, QLocale::Italy).toString(d, QStringLiteral("ddd dd"))
                       : QString::number(day);
}
} // namespace

// Both outcomes share the label, table and button box but fill them with different columns.
// m_apply is created only for a plan with a roster, so applyButton() returns null in the other
// case and callers have to allow for that.
PlanDialog::PlanDialog(const Planner::Input& input, const Planner::Result& plan, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PlanPreview"));
    setWindowTitle(QStringLiteral("Pianifica"));
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("PlanSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("PlanChanges"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setTabKeyNavigation(false);
    layout->addWidget(m_table, 1);
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const auto org = [&](char page) { return input.organisations[page == 'A' ? 0 : 1]; };

    auto* buttons = new QDialogButtonBox(this);
    if (!plan.ok()) {
        QStringList lines;
        lines << (plan.status == Planner::Result::Status::Infeasible
                ? QStringLiteral("Nessuna scheda rispetta tutte le regole: la pianificazione non cambia nulla.")
                : QStringLiteral("Nessuna scheda trovata nel tempo concesso: la pianificazione non cambia nulla."));
        if (!plan.uncovered.isEmpty())
            lines << QStringLiteral(
                "Caselle che nessuno può coprire: %1, ciascun turnista con la regola che lo esclude.")
                         .arg(plan.uncovered.size());
        m_summary->setText(lines.join(QLatin1Char('\n')));
        m_table->setColumnCount(5);
        m_table->setHorizontalHeaderLabels({ QStringLiteral("Giorno"),
            QStringLiteral("Organizzazione"),
            QStringLiteral("Turno"),
            QStringLiteral("Turnista"),
            QStringLiteral("Motivo") });
        // One row for each reason: a slot closed to four workers takes four rows, while the count
        // in the summary is of slots.
        for (const Planner::Uncovered& u : plan.uncovered) {
            for (const auto& reason : u.reasons) {
                const int row = m_table->rowCount();
                m_table->insertRow(row);
                m_table->setItem(row, 0, item(dayText(input, u.cell.day)));
                m_table->setItem(row, 1, item(org(u.cell.page)));
                m_table->setItem(row, 2, item(DayArray::slotName(u.cell.column)));
                m_table->setItem(row, 3, item(reason.first));
                m_table->setItem(row, 4, item(reason.second));
            }
        }
        QPushButton* close = buttons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("ClosePlan"));
        close->setDefault(true);
    } else {
        const PlanSummary::Figures before = PlanSummary::of(input, input.wt, input.wtk);
        const PlanSummary::Figures after = PlanSummary::of(input, plan.wt, plan.wtk);
        QStringList lines;
        lines << QStringLiteral("Modifiche: %1").arg(plan.changes.size())
              << QStringLiteral("Problemi della verifica: %1 → %2").arg(before.findings).arg(after.findings);
        for (int o = 0; o < 2; ++o) {
            // The three strings go in with one arg() call, which fills all places in one pass; a
            // percent sign followed by a digit inside a name is therefore not taken for a place.
            lines << QStringLiteral("Equilibrio %1 (scarto notti/sabati/domeniche/festivi): %2 → %3")
                         .arg(input.organisations[std::size_t(o)],
                             PlanSummary::spreadText(before.spread[std::size_t(o)]),
                             PlanSummary::spreadText(after.spread[std::size_t(o)]));
        }
        lines << (before.wishes == 0 ? QStringLiteral("Desideri: nessuno nel mese")
                                     : QStringLiteral("Desideri rispettati: %1 di %2 → %3 di %2")
                                           .arg(before.wishesMet)
                                           .arg(before.wishes)
                                           .arg(after.wishesMet));
        // In "%%2" the first sign stays as the percent mark and %2 takes the suffix. A gap of
        // 0.034 reads "3,4 %", a proven optimum with gap 0 reads "0,0 % (ottimo)".
        lines << QStringLiteral("Scarto dall'ottimo dimostrato: %1 %%2")
                     .arg(it.toString(plan.gap * 100, 'f', 1),
                         plan.status == Planner::Result::Status::Optimal ? QStringLiteral(" (ottimo)") : QString());
        lines << QStringLiteral("Tempo: %1 s").arg(it.toString(plan.seconds, 'f', 1));
        m_summary->setText(lines.join(QLatin1Char('\n')));
        m_table->setColumnCount(6);
        m_table->setHorizontalHeaderLabels({ QStringLiteral("Giorno"),
            QStringLiteral("Organizzazione"),
            QStringLiteral("Turno"),
            QStringLiteral("Prima"),
            QStringLiteral("Dopo"),
            QStringLiteral("Motivo") });
        for (const Planner::Change& c : plan.changes) {
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            m_table->setItem(row, 0, item(dayText(input, c.cell.day)));
            m_table->setItem(row, 1, item(org(c.cell.page)));
            m_table->setItem(row, 2, item(DayArray::slotName(c.cell.column)));
            m_table->setItem(row, 3, item(c.before.trimmed()));
            m_table->setItem(row, 4, item(c.after.trimmed()));
            m_table->setItem(row, 5, item(c.reason));
        }
        m_apply = buttons->addButton(QStringLiteral("A&pplica"), QDialogButtonBox::AcceptRole);
        m_apply->setObjectName(QStringLiteral("ApplyPlan"));
        m_apply->setToolTip(QStringLiteral("Porta il piano nella scheda come una modifica da confermare (Alt+C)"));
        m_apply->setDefault(true);
        m_apply->setEnabled(!plan.changes.isEmpty());
        QPushButton* cancel = buttons->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("CancelPlan"));
    }
    // The reasons take the room left; each says itself whole in its tool tip.
    m_table->resizeColumnsToContents();
    // The last column is the reason in both layouts, index 4 without a roster and 5 with one.
    m_table->horizontalHeader()->setSectionResizeMode(m_table->columnCount() - 1, QHeaderView::Stretch);
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (QTableWidgetItem* why = m_table->item(row, m_table->columnCount() - 1))
            why->setToolTip(why->text());
    if (m_table->rowCount() > 0)
        m_table->selectRow(0);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(1100, 560);
}
