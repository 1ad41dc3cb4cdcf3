/*
 * Lays out the month card's window and routes its controls to the card: heading, find bar and
 * three tabs on the left, a column of command buttons on the right. Edits of cells, year, month
 * and note, and the copy of a month, run through recordStep, so each can be undone, and a flag or
 * result set inside the step tells the caller whether to refresh, recheck or report. Year, month
 * and note handlers stay quiet while m_updating is set, which lets code fill those controls
 * without producing edits. buildKeys works on widgets that build creates, so it has to run after
 * it.
 */
#include "roster/forms/WorkcardForm.h"

#include "archives/forms/ArchiveForms.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "reports/forms/ReportForms.h"
#include "roster/forms/CardButtons.h"
#include "roster/forms/CardHeading.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/HistoryDialog.h"
#include "roster/forms/MonthClosing.h"
#include "roster/forms/WorkerFindBar.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

// The roster card's widgets and their wiring; what the commands do is in WorkcardForm.cpp.

namespace {
// Differs from recordStep's default merge id of -1, which the other edits here leave in place, so
// cell, year and month changes are not folded into the note's step.
constexpr int kNoteStep = 1; // the typing of the note merges into one step
} // namespace

// The heading comes first because its boxes are wired in connectFields and buildCommands adds the
// closing sign to it. connectFields comes last because it connects the note editor made by
// buildPages.
void WorkcardForm::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The content is resizable and so follows the viewport's width; only a lack of height brings
    // up a scroll bar.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);

    auto* main = new QHBoxLayout(content);
    main->setContentsMargins(6, 4, 6, 4);
    auto* left = new QVBoxLayout;
    main->addLayout(left, 1);

    // Heading, card identity, navigation and stamps in one band above the pages.
    m_heading = new CardHeading(m_card, content);
    left->addWidget(m_heading);
    m_anno = m_heading->anno();
    m_mese = m_heading->mese();
    m_navBar = m_heading->navBar();
    m_navBar->installEventFilter(this);

    buildFindBar(content, left);
    buildPages(content, left);
    buildCommands(content, main);
    connectFields();
}

// The list of names is taken from the card once, when the bar is built.
void WorkcardForm::buildFindBar(QWidget* content, QVBoxLayout* left)
{
    // The search of a worker, shown by Ctrl+F.
    QStringList workers;
    for (const WorkerEntry& w : m_card.workers())
        workers << w.cono.trimmed();
    m_findBar = new WorkerFindBar(workers, content);
    left->addWidget(m_findBar);
    connect(m_findBar, &WorkerFindBar::changed, this, &WorkcardForm::applyFind);
    // m_pages and both grids are still null when this is connected, as buildPages runs later. The
    // lambda reads them through this at the time of the signal, so passing their values now would
    // hand over null pointers.
    connect(m_findBar, &WorkerFindBar::nextAsked, this, [this] { WorkerFindBar::goToNext(m_pages, m_gridA, m_gridB); });
    // Focus goes back to the grid on display: tab 1 gives grid B, tab 0 grid A. Tab 2 is the note,
    // which has no grid, so focus is left alone there.
    connect(m_findBar, &WorkerFindBar::dismissed, this, [this] {
        if (m_pages->currentIndex() != 2)
            (m_pages->currentIndex() == 1 ? m_gridB : m_gridA)->setFocus();
    });
}

// The order in which the tabs are added fixes their indexes: 0 for page A, 1 for page B, 2 for the
// note. The find bar's dismissal relies on these numbers, so a tab inserted before them needs a
// change there too.
void WorkcardForm::buildPages(QWidget* content, QVBoxLayout* left)
{
    m_pages = new QTabWidget(content);
    m_pages->setObjectName(QStringLiteral("Pageframe1"));
    left->addWidget(m_pages, 1);
    m_modelA = new DayModel(m_card, 'A', this);
    m_modelB = new DayModel(m_card, 'B', this);
    for (DayModel* model : { m_modelA, m_modelB }) {
        // The writer gives a typed value to the card as an undo step and returns setCell's answer
        // to the model. The flag is captured by reference and read right after recordStep, which
        // therefore has to run the change before it returns. The check marks are renewed only
        // after an accepted write.
        model->setCellWriter([this](char page, int day, int column, const QString& value) {
            bool written = false;
            recordStep(QStringLiteral("Casella"), [&] { written = m_card.setCell(page, day, column, value); });
            if (written)
                checkCard();
            return written;
        });
    }
    // The grid parameter is a reference to the pointer, so the call fills m_gridA or m_gridB
    // itself.
    auto page = [&](const char* name, DayModel* model, DayGrid*& grid) {
        auto* w = new QWidget(m_pages);
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(2, 2, 2, 2);
        grid = new DayGrid(model, w);
        grid->setObjectName(QStringLiteral("Days"));
        l->addWidget(grid);
        m_pages->addTab(w, QStringLiteral("Turni"));
    };
    page("Page1", m_modelA, m_gridA);
    page("Page3", m_modelB, m_gridB);
    auto* notes = new QWidget(m_pages);
    notes->setObjectName(QStringLiteral("Page2"));
    auto* nl = new QVBoxLayout(notes);
    m_annota = new QPlainTextEdit(notes);
    m_annota->setObjectName(Field::annota);
    // Tab leaves the note for the next control, so a tab character can't be typed with that key.
    m_annota->setTabChangesFocus(true);
    m_annota->setUndoRedoEnabled(false); // the card's own undo covers the note
    m_annota->installEventFilter(this);
    nl->addWidget(m_annota);
    m_pages->addTab(notes, QStringLiteral("Note"));
}

// Buttons appear in the column in the order of the calls below, so moving a call moves its button.
void WorkcardForm::buildCommands(QWidget* content, QHBoxLayout* main)
{
    // Commands in one column on the right, confirm and annul at its foot.
    auto* buttons = new QVBoxLayout;
    main->addLayout(buttons);
    // Captures the local layout and content by reference, so it is valid only while buildCommands
    // runs; handlers that fire later must not keep it.
    auto button = [&](const char* name, const char* caption, const char* tip, QStyle::StandardPixmap icon) {
        QPushButton* b = CardButtons::make(content, m_session, name, caption, tip, icon);
        buttons->addWidget(b);
        return b;
    };
    m_new = button("NewEntity", "Alt+A", "Genera Scheda di Lavoro Anno e Mese correnti", QStyle::SP_FileIcon);
    m_nextMonth = button(
        "NextMonthEntity", "Alt+N", "Genera la Scheda di Lavoro per il Prossimo Mese", QStyle::SP_FileDialogNewFolder);
    m_modify = button("ModifyEntity", "Alt+M", "Modifica", QStyle::SP_FileDialogDetailedView);
    m_makeTurn = button("MakeTurn", "Alt+R", "Aggiungi Turni di Lavoro", QStyle::SP_BrowserReload);
    m_kill = button("KillEntity", "Alt+E", "Elimina", QStyle::SP_TrashIcon);
    m_print = button("PrintEntity", "Alt+H", "Stampa Foglio di Lavoro Mensile", QStyle::SP_FileDialogContentsView);
    m_status2 = button(
        "GetStatus", "Alt+Q", "Stampa/Visualizza Sinossi Foglio di Lavoro Mensile", QStyle::SP_FileDialogInfoView);
    m_history = button("ShowHistory", "Alt+O", "Storia delle modifiche della Scheda", QStyle::SP_FileDialogListView);
    m_addTurn = button("AddTurn", "Alt+T", "Aggiungi Turnista", QStyle::SP_DialogYesButton);
    m_sheet = button("ExportSheet",
        "Alt+F",
        "Esporta la Scheda di Lavoro in un Foglio di Calcolo (XLSX)",
        QStyle::SP_DialogSaveButton);
    m_copy = button("CopyPrevious", "Alt+D", "Copia da Mese Precedente", QStyle::SP_FileDialogBack);
    m_workerShifts = button("WorkerShifts", "Alt+U", "Turni del Turnista", QStyle::SP_FileDialogStart);
    m_exportCalendar
        = button("ExportCalendar", "Alt+L", "Esporta Turni nel Calendario (iCal)", QStyle::SP_DialogSaveButton);
    m_verify = button("VerifyCard", "Alt+V", "Verifica Turni", QStyle::SP_MessageBoxWarning);
    m_plan = button("PlanCard", "Alt+G", "Pianifica ... i turni della Scheda (F6)", QStyle::SP_ComputerIcon);
    // Receives the same button maker, so what it creates with it during construction lands here in
    // the column, above the stretch. The callback lets it have the whole form refreshed.
    m_closing = new MonthClosing(m_session, m_card, this, button, [this] { refresh(); });
    m_heading->addSign(m_closing->sign());
    // Takes up the free height and pushes the two buttons added after it to the bottom.
    buttons->addStretch();
    m_previous = button("PreviousEntity", "Alt+P", "Precedente", QStyle::SP_ArrowLeft);
    m_nextEntity = button("NextEntity", "Alt+S", "Successivo", QStyle::SP_ArrowRight);

    // This button and the next have two roles chosen by the mode at the moment of the click. In
    // Looking they move to the previous or next card; in any other mode the first confirms the
    // edit and the second annuls it.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        if (m_card.mode() == Workcard::Mode::Looking)
            onPrevious();
        else
            onConfirm();
    });
    connect(m_nextEntity, &QPushButton::clicked, this, [this] {
        if (m_card.mode() == Workcard::Mode::Looking)
            onNext();
        else
            onAnnul();
    });
    connect(m_new, &QPushButton::clicked, this, [this] { startAdding(false); });
    connect(m_nextMonth, &QPushButton::clicked, this, [this] { startAdding(true); });
    connect(m_modify, &QPushButton::clicked, this, &WorkcardForm::onModify);
    connect(m_kill, &QPushButton::clicked, this, &WorkcardForm::onKill);
    connect(m_makeTurn, &QPushButton::clicked, this, &WorkcardForm::onMakeTurn);
    connect(m_addTurn, &QPushButton::clicked, this, &WorkcardForm::onAddTurn);
    connect(m_print, &QPushButton::clicked, this, [this] { runHidden(&Forms::runWorksheetPrint); });
    connect(m_status2, &QPushButton::clicked, this, [this] { runHidden(&Forms::runStatistics); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Held until the lambda returns, message box included, so the window activation that
        // follows the box's closing does not reload the card. It stands before the mode check, so
        // a click that does nothing still counts in the command serial.
        const Command running(*this);
        if (m_card.mode() != Workcard::Mode::Adding)
            return;
        // Cell editing ends before the copy changes the rows beneath an open editor.
        closeEditors();
        Result<void> r;
        // One step: Ctrl+Z takes the whole copy back.
        recordStep(QStringLiteral("Copia da Mese Precedente"), [&] { r = m_card.copyPrevious(); });
        if (!r)
            Messages::stop(this, r.error());
        // Runs after a failed copy as well, so the controls show what the card holds in either
        // case.
        RefreshData();
    });
    connect(m_workerShifts, &QPushButton::clicked, this, &WorkcardForm::onWorkerShifts);
    connect(m_exportCalendar, &QPushButton::clicked, this, &WorkcardForm::onExportCalendar);
    connect(m_verify, &QPushButton::clicked, this, &WorkcardForm::onVerify);
    connect(m_plan, &QPushButton::clicked, this, &WorkcardForm::onPlan);
    connect(m_history, &QPushButton::clicked, this, [this] {
        const Command running(*this);
        // History opens only for a stored card on view: in an edit mode, or with the month cursor
        // at its end, the click does nothing.
        if (m_card.mode() == Workcard::Mode::Looking && !m_card.monthcrd().eof())
            HistoryDialog::run(m_session, this, m_card.year(), m_card.month());
    });
    connect(m_sheet, &QPushButton::clicked, this, [this] {
        const Command running(*this);
        Forms::exportCardSheets(m_session, this);
    });
}

void WorkcardForm::connectFields()
{
    connect(m_anno, &QSpinBox::valueChanged, this, [this](int year) {
        if (m_updating || m_card.mode() == Workcard::Mode::Looking)
            return;
        // Checked before recordStep, so a refused year never reaches the card or the undo stack.
        if (!Workcard::validYear(year)) {
            // The box shows the card's year again; a confirm under way stops.
            m_yearRefused = true;
            // setValue emits valueChanged at once and re-enters this handler; the flag makes that
            // inner call return straight away. It is cleared before the message opens, so later
            // typing is handled again.
            m_updating = true;
            m_anno->setValue(m_card.year());
            m_updating = false;
            Messages::stop(this, Workcard::kBadYear);
            return;
        }
        bool set = false;
        recordStep(QStringLiteral("Anno"), [&] { set = m_card.setYear(year); });
        if (set)
            refresh(); // the days follow the year at once
    });
    connect(m_mese, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        // The list counts from 0 and the card's months from 1: index 0 sets month 1, index 11
        // month 12. An index below 0, which a combo box reports when nothing is selected, has
        // already been turned away.
        bool set = false;
        recordStep(QStringLiteral("Mese"), [&] { set = m_card.setMonth(index + 1); });
        if (set)
            refresh();
    });
    // Every change hands the whole text to the card. Typing three letters gives three calls with
    // the same merge id, which end as one undo step unless another edit comes between them.
    connect(m_annota, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            recordStep(
                QStringLiteral("Note"), [this] { m_card.setNote(m_annota->toPlainText()); }, kNoteStep);
    });
    // activated comes only from the user's own choice, not from code that sets the index, so no
    // m_updating test is needed. An accepted entry is just noted in m_navChosen; no card is loaded
    // here.
    connect(m_navBar, &QComboBox::activated, this, [this](int index) {
        if (m_card.chooseNavEntry(index))
            m_navChosen = true;
    });
}

void WorkcardForm::buildKeys()
{
    // The shortcut context limits each key to times when the focus is in the form or one of its
    // children, so other windows can use the same keys.
    auto key = [this](const char* name, QList<QKeySequence> keys, std::function<void()> act) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, std::move(act));
        addAction(a);
    };
    // With nothing to undo the handler returns before closeEditors, so a cell being typed stays
    // open. Redo follows the same order.
    key("undo", { QKeySequence(Qt::CTRL | Qt::Key_Z) }, [this] {
        if (m_card.mode() == Workcard::Mode::Looking || !m_undo->canUndo())
            return;
        closeEditors();
        m_undo->undo();
    });
    key("redo", { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) }, [this] {
        if (m_card.mode() == Workcard::Mode::Looking || !m_undo->canRedo())
            return;
        closeEditors();
        m_undo->redo();
    });
    key("find", { QKeySequence(Qt::CTRL | Qt::Key_F) }, [this] { m_findBar->open(); });
    // click() does nothing on a disabled button, so F6 obeys the button's enabled state. It would
    // still fire a hidden one, hence the separate test of visibility.
    key("plan", { QKeySequence(Qt::Key_F6) }, [this] {
        if (m_plan->isVisible())
            m_plan->click();
    });
    // Both also on the grids' context menu.
    const auto cellAction = [this](const char* name, const QString& text, const QKeySequence& keys, auto act) {
        // One action object is shared by the form and both grids. Separate actions with the same
        // keys would make the shortcut ambiguous, and Qt then triggers none of them. The grids
        // must exist by now, as they are used at once and not on a later signal.
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, act);
        addAction(a);
        for (DayGrid* grid : { m_gridA, m_gridB }) {
            grid->setContextMenuPolicy(Qt::ActionsContextMenu);
            grid->addAction(a);
        }
    };
    cellAction("lock", QStringLiteral("Blocca / Sblocca"), QKeySequence(Qt::CTRL | Qt::Key_B), [this] { onLock(); });
    cellAction("cover", QStringLiteral("Chi può coprire?"), QKeySequence(Qt::CTRL | Qt::Key_K), [this] { onCover(); });
    // The pages from the grid: Tab and the arrows belong to the grid's cells.
    key("nextpage", { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) }, [this] {
        showPage(1);
    });
    // Qt reports Shift+Tab as Backtab, with or without the Shift modifier depending on the
    // platform, so both forms are bound.
    key("previouspage",
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp) },
        [this] { showPage(-1); });
}
