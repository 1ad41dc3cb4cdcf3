#include "roster/forms/WorkcardForm.h"

#include "archives/forms/ArchiveForms.h"
#include "common/Clock.h"
#include "common/FileNames.h"
#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/FileChoice.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/BaseIdentity.h"
#include "infobase/Cursor.h"
#include "reports/CalendarExport.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/ReportForms.h"
#include "roster/CardStore.h"
#include "roster/forms/CardNotices.h"
#include "roster/forms/ConflictDialog.h"
#include "roster/forms/DayGrid.h"
#include "roster/ShiftTimes.h"
#include "roster/WorkerShifts.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/HistoryDialog.h"
#include "roster/forms/MonthClosing.h"
#include "roster/forms/RosterCheckDialog.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// A name typed without its extension gets the one of the kind of file written.
QString withSuffix(const QString& path, const QString& suffix)
{
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + QLatin1Char('.') + suffix;
}

const QString kRetry = QStringLiteral("Riprovare più tardi ...");
const QString kGenerate = QStringLiteral("Genera Scheda Mensile Lavoro da elenco Turnisti?");

QString slotHeading(int column)
{
    switch (column) {
    case 1:
        return QStringLiteral("Mattino Guardia");
    case 2:
        return QStringLiteral("Pomeriggio Guardia");
    case 3:
        return QStringLiteral("Notte Guardia");
    case 4:
        return QStringLiteral("Nota del giorno");
    case 6:
        return QStringLiteral("Mattino Servizio");
    case 7:
        return QStringLiteral("Pomeriggio Servizio");
    default:
        return QString();
    }
}

// "Alt+A" with A as the access key.
void setCaption(QPushButton* b, const QString& caption)
{
    QString text = caption;
    text.insert(4, QLatin1Char('&'));
    if (b->text() != text)
        b->setText(text);
}

// A picture from the picture folder when the site keeps one there, else the style's own.
void setPicture(QPushButton* b, const Session& s, const QString& name, QStyle::StandardPixmap fallback)
{
    if (!name.isEmpty() && b->property("picture").toString() == name)
        return; // pictures are read from disk: only when they change
    // The form is built afresh at every reopening: each icon is decoded once per session, not per build.
    static QHash<QString, QIcon> cache;
    const QString file = s.gs_imago + name;
    const QFileInfo picture(file);
    const bool fromFolder = !name.isEmpty() && picture.exists();
    const QString key = fromFolder
        ? file + QLatin1Char('|') + QString::number(picture.lastModified().toMSecsSinceEpoch())
        : QStringLiteral("style|%1|%2").arg(quintptr(b->style())).arg(int(fallback));
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, fromFolder ? QIcon(file) : b->style()->standardIcon(fallback));
    b->setIcon(*it);
    b->setProperty("picture", name);
}

QString stampTime(const QDateTime& dt) { return shownStamp(dt); }

} // namespace

// One edit of the card being changed: the states before and after it. The change is already made when
// the step is pushed, so its first redo does nothing.
class CardStep : public QUndoCommand
{
public:
    CardStep(WorkcardForm& form, const QString& text, Workcard::EditState before, Workcard::EditState after, int id)
        : QUndoCommand(text)
        , m_form(form)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_id(id)
    {
    }
    void undo() override { m_form.applyState(m_before); }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_form.applyState(m_after);
    }
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand* other) override
    {
        m_after = static_cast<const CardStep*>(other)->m_after;
        return true;
    }

private:
    WorkcardForm& m_form;
    Workcard::EditState m_before;
    Workcard::EditState m_after;
    int m_id;
    bool m_pushed = true;
};

namespace {
constexpr int kNoteStep = 1;
} // namespace

WorkcardForm::WorkcardForm(Session& session, MainWindow& window)
    : QWidget(&window)
    , m_session(session)
    , m_window(window)
    , m_card(session.cardParts())
{
    setObjectName(QStringLiteral("ucm_workcard"));
    setWindowIcon(QIcon(QStringLiteral(":/brivo/brivo.png")));
    if (auto r = m_card.load(); !r)
        Messages::stop(this, r.error());
    m_undo = new QUndoStack(this);
    build();
    buildKeys();
    setPageCaptions();
    m_card.GetData();
    refresh();
    m_openWork = session.openWork().add(m_card,
        { [this] { handOverEditors(); },
            [this] {
                if (m_card.mode() == Workcard::Mode::Looking)
                    menus(MenuContext::Viewing);
                refresh();
            } });
}

WorkcardForm::~WorkcardForm() = default;

void WorkcardForm::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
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
    auto* top = new QHBoxLayout;
    left->addLayout(top);
    auto* heading = new QLabel(QStringLiteral("Scheda\nLavoro"), content);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    top->addWidget(heading);
    top->addSpacing(12);

    auto* ident = new QGridLayout;
    top->addLayout(ident);
    auto* annoLabel = new QLabel(QStringLiteral("Anno"), content);
    m_anno = new QSpinBox(content);
    m_anno->setObjectName(QStringLiteral("anno"));
    m_anno->setRange(0, 9999);
    m_anno->setKeyboardTracking(false);
    m_anno->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_anno->setFixedWidth(m_anno->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    annoLabel->setBuddy(m_anno);
    auto* meseLabel = new QLabel(QStringLiteral("Mese"), content);
    m_mese = new QComboBox(content);
    m_mese->setObjectName(QStringLiteral("mese"));
    for (const QString& name : Support().yearmonth)
        m_mese->addItem(name.trimmed());
    meseLabel->setBuddy(m_mese);
    ident->addWidget(annoLabel, 0, 0);
    ident->addWidget(m_anno, 1, 0);
    ident->addWidget(meseLabel, 0, 1);
    ident->addWidget(m_mese, 1, 1);
    top->addSpacing(12);

    auto* nav = new QGridLayout;
    top->addLayout(nav);
    m_navBar = new QComboBox(content);
    m_navBar->setObjectName(QStringLiteral("NavBar"));
    m_navBar->setToolTip(QStringLiteral("Schede di Lavoro"));
    for (const NavEntry& e : m_card.navList())
        m_navBar->addItem(e.NavKey);
    m_navBar->installEventFilter(this);
    m_current = new QLineEdit(content);
    m_current->setObjectName(QStringLiteral("current"));
    m_total = new QLineEdit(content);
    m_total->setObjectName(QStringLiteral("total"));
    for (QLineEdit* e : { m_current, m_total }) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    }
    auto* counter = new QHBoxLayout;
    counter->addWidget(m_current);
    counter->addWidget(new QLabel(QStringLiteral("di"), content));
    counter->addWidget(m_total);
    counter->addStretch();
    nav->addWidget(m_navBar, 0, 0);
    nav->addLayout(counter, 1, 0);
    top->addSpacing(12);

    auto* info = new QVBoxLayout;
    top->addLayout(info, 1);
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    QFont sf = m_status->font();
    sf.setBold(true);
    m_status->setFont(sf);
    m_creation = new QLabel(content);
    m_creation->setObjectName(QStringLiteral("Creation"));
    m_modification = new QLabel(content);
    m_modification->setObjectName(QStringLiteral("Modification"));
    info->addWidget(m_status);
    info->addWidget(m_creation);
    info->addWidget(m_modification);
    auto* version = new QLabel(QStringLiteral("Ver. 006.20190907"), content);
    version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(version);

    // The search of a worker, shown by Ctrl+F: Enter goes to the next of their cells, Esc closes it.
    m_findBar = new QWidget(content);
    m_findBar->setObjectName(QStringLiteral("FindBar"));
    auto* findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(0, 2, 0, 2);
    auto* findLabel = new QLabel(QStringLiteral("Cerca turnista:"), m_findBar);
    m_find = new QComboBox(m_findBar);
    m_find->setObjectName(QStringLiteral("FindWorker"));
    m_find->setEditable(true);
    m_find->setInsertPolicy(QComboBox::NoInsert);
    m_find->setMinimumContentsLength(24);
    m_find->setToolTip(QStringLiteral("Evidenzia i turni del turnista su entrambe le pagine (Invio: il successivo)"));
    for (const WorkerEntry& w : m_card.workers())
        m_find->addItem(w.cono.trimmed());
    m_find->setCurrentIndex(-1);
    m_find->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_find->completer()->setFilterMode(Qt::MatchContains);
    m_find->installEventFilter(this);
    findLabel->setBuddy(m_find);
    m_findCount = new QLabel(m_findBar);
    m_findCount->setObjectName(QStringLiteral("FindCount"));
    auto* findClose = new QToolButton(m_findBar);
    findClose->setObjectName(QStringLiteral("FindClose"));
    findClose->setText(QStringLiteral("Chiudi"));
    findClose->setToolTip(QStringLiteral("Chiude la ricerca (Esc)"));
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find);
    findRow->addWidget(m_findCount, 1);
    findRow->addWidget(findClose);
    m_findBar->hide();
    left->addWidget(m_findBar);
    connect(m_find, &QComboBox::editTextChanged, this, [this] { applyFind(); });
    connect(m_find, &QComboBox::activated, this, [this] { applyFind(); });
    connect(findClose, &QToolButton::clicked, this, &WorkcardForm::closeFind);

    m_pages = new QTabWidget(content);
    m_pages->setObjectName(QStringLiteral("Pageframe1"));
    left->addWidget(m_pages, 1);
    m_modelA = new DayModel(m_card, 'A', this);
    m_modelB = new DayModel(m_card, 'B', this);
    for (DayModel* model : { m_modelA, m_modelB }) {
        model->setCellWriter([this](char page, int day, int column, const QString& value) {
            bool written = false;
            recordStep(QStringLiteral("Casella"), [&] { written = m_card.setCell(page, day, column, value); });
            if (written)
                checkCard();
            return written;
        });
    }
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
    m_annota->setObjectName(QStringLiteral("annota"));
    m_annota->setTabChangesFocus(true);
    m_annota->setUndoRedoEnabled(false); // the card's own undo covers the note
    m_annota->installEventFilter(this);
    nl->addWidget(m_annota);
    m_pages->addTab(notes, QStringLiteral("Note"));

    // Commands in one column on the right, confirm and annul at its foot.
    auto* buttons = new QVBoxLayout;
    main->addLayout(buttons);
    auto button = [&](const char* name, const char* caption, const char* tip, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(content);
        b->setObjectName(QString::fromLatin1(name));
        setCaption(b, QString::fromLatin1(caption));
        b->setToolTip(QString::fromUtf8(tip));
        setPicture(b, m_session, QString(), icon);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Alt+M")) + 44);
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
    m_closing = new MonthClosing(m_session, m_card, this, button, [this] { refresh(); });
    info->addWidget(m_closing->sign());
    buttons->addStretch();
    m_previous = button("PreviousEntity", "Alt+P", "Precedente", QStyle::SP_ArrowLeft);
    m_nextEntity = button("NextEntity", "Alt+S", "Successivo", QStyle::SP_ArrowRight);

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
        const Command running(*this);
        if (m_card.mode() != Workcard::Mode::Adding)
            return;
        closeEditors();
        Result<void> r;
        // One step: Ctrl+Z takes the whole copy back.
        recordStep(QStringLiteral("Copia da Mese Precedente"), [&] { r = m_card.copyPrevious(); });
        if (!r)
            Messages::stop(this, r.error());
        RefreshData();
    });
    connect(m_workerShifts, &QPushButton::clicked, this, &WorkcardForm::onWorkerShifts);
    connect(m_exportCalendar, &QPushButton::clicked, this, &WorkcardForm::onExportCalendar);
    connect(m_verify, &QPushButton::clicked, this, &WorkcardForm::onVerify);
    connect(m_history, &QPushButton::clicked, this, [this] {
        const Command running(*this);
        if (m_card.mode() == Workcard::Mode::Looking && !m_card.monthcrd().eof())
            HistoryDialog::run(m_session, this, m_card.year(), m_card.month());
    });
    connect(m_sheet, &QPushButton::clicked, this, [this] {
        const Command running(*this);
        Forms::exportCardSheets(m_session, this);
    });

    connect(m_anno, &QSpinBox::valueChanged, this, [this](int year) {
        if (m_updating || m_card.mode() == Workcard::Mode::Looking)
            return;
        if (!Workcard::validYear(year)) {
            // The box shows the card's year again; a confirm under way stops.
            m_yearRefused = true;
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
        bool set = false;
        recordStep(QStringLiteral("Mese"), [&] { set = m_card.setMonth(index + 1); });
        if (set)
            refresh();
    });
    connect(m_annota, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            recordStep(
                QStringLiteral("Note"), [this] { m_card.setNote(m_annota->toPlainText()); }, kNoteStep);
    });
    connect(m_navBar, &QComboBox::activated, this, [this](int index) {
        if (m_card.chooseNavEntry(index))
            m_navChosen = true;
    });
}

bool WorkcardForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            closeFind();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyFind();
            findNext();
            return true;
        }
    }
    // The note box hands its undo keys to the card's undo, which holds the note too.
    if (watched == m_annota && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence typed(key->keyCombination());
        for (QAction* a : actions()) {
            if ((a->objectName() == QLatin1String("undo") || a->objectName() == QLatin1String("redo"))
                && a->shortcuts().contains(typed)) {
                a->trigger();
                return true;
            }
        }
    }
    // The chosen entry is shown when the focus leaves the box.
    if (watched == m_navBar && event->type() == QEvent::FocusOut && m_navChosen) {
        m_navChosen = false;
        if (m_card.mode() == Workcard::Mode::Looking) {
            const Workcard::ReadOnce move(m_card);
            m_card.showNavEntry();
            refresh();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool WorkcardForm::event(QEvent* event)
{
    // The form lives inside the main window: it never becomes a window of its own, so activation
    // reaches it as the main window's WindowActivate, which Qt hands down to its children.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        activate();
    return handled;
}

void WorkcardForm::activate()
{
    setPageCaptions();
    // Only a card on view is reloaded: in the edit modes the arrays hold the work not yet stored,
    // and closing the program's own dialogs must never throw it away.
    const bool reload = m_card.mode() == Workcard::Mode::Looking && m_commands == 0;
    if (reload)
        m_card.reload();
    refresh();
    if (reload && !m_card.monthcrd().eof()) {
        // Told after the activation is through, never from inside it.
        QTimer::singleShot(0, this, [this] {
            if (m_card.mode() != Workcard::Mode::Looking || m_card.monthcrd().eof())
                return;
            const Command running(*this); // the message's closing activates the window again
            CardNotices::tellMerges(
                this, *m_session.infoBase(), m_card.year(), m_card.month(), m_session.stationName(), [this](char page) {
                    return m_pages->tabText(page == 'A' ? 0 : 1);
                });
        });
    }
}

void WorkcardForm::setPageCaptions()
{
    Cursor* g = m_session.table(Table::gmemory);
    if (!g || g->eof())
        return;
    // The options as stored now: another station may have changed them.
    if (const qint64 id = g->recno(); id > 0 && !g->isModified(id))
        g->goTo(id);
    const QString a = g->trimmed(Field::orga);
    const QString b = g->trimmed(Field::orga01);
    m_pages->setTabText(0, a.isEmpty() ? QStringLiteral("Turni") : a);
    m_pages->setTabText(1, b.isEmpty() ? QStringLiteral("Turni") : b);
}

void WorkcardForm::refresh()
{
    const Record& card = m_card.card();
    m_creation->setText(QStringLiteral("Creata da %1 il %2")
                            .arg(card.trimmed(Field::createdby), stampTime(card.dateTime(Field::created))));
    m_modification->setText(QStringLiteral("Modificata da %1 il %2")
                                .arg(card.trimmed(Field::modifyby), stampTime(card.dateTime(Field::modify))));

    const Workcard::Mode mode = m_card.mode();
    const bool looking = mode == Workcard::Mode::Looking;
    if (looking)
        m_undo->clear(); // confirmed, annulled or moved: nothing left to take back
    m_status->setText(looking                 ? QStringLiteral("Visione")
            : mode == Workcard::Mode::Editing ? QStringLiteral("Modifica SCHEDA")
                                              : QStringLiteral("Inserimento SCHEDA"));
    m_new->setVisible(looking && m_session.gs_new());
    m_nextMonth->setVisible(looking && m_session.gs_new());
    // A closed month is read only, here as in every write of its card.
    const bool closed = m_closing->refresh(looking);
    m_modify->setVisible(looking && m_session.gs_modify() && !closed);
    m_makeTurn->setVisible(looking && m_session.gs_modify() && !closed);
    m_kill->setVisible(looking && m_session.gs_kill() && !closed);
    m_print->setVisible(looking);
    m_status2->setVisible(looking);
    m_workerShifts->setVisible(looking);
    m_exportCalendar->setVisible(looking);
    m_history->setVisible(looking && !m_card.monthcrd().eof());
    m_sheet->setVisible(looking && !m_card.monthcrd().eof());
    m_addTurn->setVisible(!looking);
    m_copy->setVisible(mode == Workcard::Mode::Adding);
    if (looking) {
        setCaption(m_previous, QStringLiteral("Alt+P"));
        setPicture(m_previous, m_session, QStringLiteral("ALEFT.BMP"), QStyle::SP_ArrowLeft);
        m_previous->setToolTip(QStringLiteral("Precedente"));
        setCaption(m_nextEntity, QStringLiteral("Alt+S"));
        setPicture(m_nextEntity, m_session, QStringLiteral("ARIGHT.BMP"), QStyle::SP_ArrowRight);
        m_nextEntity->setToolTip(QStringLiteral("Successivo"));
    } else {
        setCaption(m_previous, QStringLiteral("Alt+C"));
        setPicture(m_previous, m_session, QStringLiteral("A_SAVE1.BMP"), QStyle::SP_DialogSaveButton);
        m_previous->setToolTip(mode == Workcard::Mode::Editing ? QStringLiteral("Conferma Modifiche")
                                                               : QStringLiteral("Conferma e Registra"));
        setCaption(m_nextEntity, QStringLiteral("Alt+A"));
        setPicture(m_nextEntity, m_session, QStringLiteral("A_EXIT1.BMP"), QStyle::SP_DialogCancelButton);
        m_nextEntity->setToolTip(QStringLiteral("Annulla"));
    }
    m_card.ShowMonth();
    ShowData(!looking);
    RefreshData();
    redrawNavigation();
    if (m_findBar->isVisible())
        applyFind(); // the count follows the card on display
}

void WorkcardForm::ShowData(bool editable)
{
    m_anno->setEnabled(editable);
    m_mese->setEnabled(editable);
    m_modelA->setEditable(editable);
    m_modelB->setEditable(editable);
    m_gridA->showEditable(editable);
    m_gridB->showEditable(editable);
    m_annota->setReadOnly(!editable);
}

void WorkcardForm::RefreshData()
{
    // Every path that redraws the days (a copy, an added worker, a reload, an undo) redraws their
    // marks from the days as they are now.
    checkCard();
    m_updating = true;
    m_anno->setValue(m_card.year());
    m_mese->setCurrentIndex(m_card.month() >= 1 && m_card.month() <= 12 ? m_card.month() - 1 : -1);
    const QString note = m_card.card().text(Field::annota);
    if (m_annota->toPlainText() != note)
        m_annota->setPlainText(note);
    m_updating = false;
    m_modelA->refresh();
    m_modelB->refresh();
}

void WorkcardForm::redrawNavigation()
{
    // Locked while a card is added or modified: choosing another card would discard the work.
    m_navBar->setEnabled(m_card.mode() == Workcard::Mode::Looking);
    m_navBar->setCurrentIndex(m_card.navTotal() > 0 ? std::min(m_card.navEntry(), m_card.navTotal() - 1) : -1);
    m_current->setText(QString::number(m_card.navCurrent()));
    m_total->setText(QString::number(m_card.navTotal()));
}

void WorkcardForm::focusFirstSlot()
{
    m_pages->setCurrentIndex(0);
    m_gridA->setFocus();
    m_gridA->setCurrentIndex(m_modelA->index(0, DayModel::MorningGuard));
}

void WorkcardForm::menus(MenuContext context) { m_window.setMenus(context); }

void WorkcardForm::closeForm()
{
    // The main loop opens a fresh form, with its lists rebuilt, once this one is gone.
    m_window.releaseManager();
}

void WorkcardForm::onPrevious()
{
    const Command running(*this);
    const Workcard::ReadOnce move(m_card); // shown by the move, then redrawn
    if (m_card.previous() == Workcard::Move::FirstCard)
        Messages::stop(this, QStringLiteral("Prima Scheda dell'Archivio"));
    refresh();
}

void WorkcardForm::onNext()
{
    const Command running(*this);
    const Workcard::ReadOnce move(m_card); // shown by the move, then redrawn
    if (m_card.next() == Workcard::Move::LastCard)
        Messages::stop(this, QStringLiteral("Ultima Scheda dell'Archivio"));
    refresh();
}

void WorkcardForm::startAdding(bool nextMonth)
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_new())
        return;
    // Alt+A annuls an edit and, on view, begins a new card: pressed twice, it would begin one unasked.
    if (!nextMonth && m_annulSerial == m_commandSerial - 1) {
        const QDate today = Clock::today();
        if (DecisionDialog::ask(this,
                QStringLiteral("La scheda in modifica è stata appena annullata.\n"
                               "Iniziare una nuova Scheda di Lavoro di %1 %2?")
                    .arg(Support().yearmonth.value(today.month() - 1).trimmed())
                    .arg(today.year()))
            != Answer::Success)
            return;
    }
    menus(MenuContext::Editing);
    auto r = nextMonth ? m_card.beginNextMonth() : m_card.beginNew(Clock::today());
    if (!r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return;
    }
    m_undo->clear();
    refresh();
    if (DecisionDialog::ask(this, kGenerate) == Answer::Success) {
        Result<void> g;
        recordStep(QStringLiteral("Generazione"), [&] { g = m_card.generateIntoArrays(); });
        if (!g)
            Messages::stop(this, g.error());
    }
    // The generated rows show at once; they reach the card with the confirm.
    refresh();
    focusFirstSlot();
}

void WorkcardForm::onModify()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_modify())
        return;
    menus(MenuContext::Editing);
    if (auto r = m_card.beginModify(); !r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return;
    }
    m_undo->clear();
    refresh();
    focusFirstSlot();
}

bool WorkcardForm::handOverEditors()
{
    m_yearRefused = false;
    // An editor still open hands its value over first.
    if (QWidget* f = QApplication::focusWidget(); f && (m_gridA->isAncestorOf(f) || m_gridB->isAncestorOf(f)))
        f->clearFocus();
    // So does a year still being typed: Alt+C leaves the focus in the box, which hands its text
    // over only on Enter or when the focus goes.
    m_anno->interpretText();
    return !m_yearRefused;
}

void WorkcardForm::onConfirm()
{
    const Command running(*this);
    if (!handOverEditors())
        return;
    const bool adding = m_card.mode() == Workcard::Mode::Adding;
    auto r = m_card.confirm(Clock::now());
    if (!r) {
        if (r.kind() == ErrorKind::DuplicateKey || r.kind() == ErrorKind::Invalid || r.kind() == ErrorKind::Refused) {
            Messages::stop(this, r.error());
        } else if (!adding && r.kind() == ErrorKind::Conflict) {
            // Trying again later cannot help once another station stored the card: say who did and
            // offer its card with this station's changes on top. Declined, the edits stay.
            offerReload();
        } else {
            Messages::failure(this,
                r.error(),
                Messages::Icon::Exclamation,
                QStringLiteral("Messaggio per l'Utente"),
                { adding ? QStringLiteral("Aggiunta momentaneamente non possibile.")
                         : QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
                    kRetry });
        }
        refresh();
        return;
    }
    menus(MenuContext::Viewing);
    if (adding) {
        closeForm();
        return;
    }
    refresh();
}

void WorkcardForm::offerReload()
{
    auto last = m_card.lastSave();
    if (!last) {
        Messages::failure(this,
            last.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Registrazione modifiche momentaneamente non possibile."), kRetry });
        return;
    }
    if (last.value().deleted) {
        Messages::stop(this, CardNotices::deletedMessage(last.value()));
        return;
    }
    reloadAndReapply(CardNotices::conflictQuestion(last.value()));
}

void WorkcardForm::reloadAndReapply(const QString& question)
{
    if (DecisionDialog::ask(this, question) != Answer::Success)
        return;
    auto merged = m_card.reloadAndReapply();
    if (!merged) {
        Messages::stop(this, merged.error());
        return;
    }
    // The steps taken so far were made on the card as it was: they cannot be taken back over another.
    m_undo->clear();
    refresh();
    const QVector<ContestedCell>& cells = merged.value();
    if (!cells.isEmpty()) {
        QStringList where;
        for (const ContestedCell& c : cells) {
            if (c.page == 0)
                where << QStringLiteral("Note della scheda");
            else {
                // Rows past the month's end have no label: their number says which.
                const QString day = m_card.labels()[c.day - 1].text;
                where << QStringLiteral("%1, %2, %3")
                             .arg(m_pages->tabText(c.page == 'A' ? 0 : 1),
                                 day.isEmpty() ? QStringLiteral("giorno %1").arg(c.day) : day,
                                 slotHeading(c.column));
            }
        }
        ConflictDialog dialog(cells, where, this);
        dialog.exec();
        const QVector<bool> theirs = dialog.theirs();
        for (int i = 0; i < cells.size() && i < theirs.size(); ++i) {
            if (theirs.at(i))
                m_card.choose(cells.at(i), true);
        }
    }
    refresh();
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Scheda ricaricata come registrata dall'altra stazione, con le proprie modifiche."),
            QStringLiteral("Confermare con Alt+C per registrarla.") });
}

void WorkcardForm::onAnnul()
{
    const Command running(*this);
    closeEditors(); // a cell still being typed counts as a change too
    if (m_card.hasChanges()
        && DecisionDialog::ask(this,
               m_card.mode() == Workcard::Mode::Adding
                   ? QStringLiteral("La nuova scheda non è registrata.\nAnnullarla e perdere quanto inserito?")
                   : QStringLiteral("La scheda ha modifiche non registrate.\nAnnullarle e tornare alla scheda "
                                    "registrata?"))
            != Answer::Success)
        return;
    m_annulSerial = m_commandSerial;
    m_card.annul();
    menus(MenuContext::Viewing);
    refresh();
}

void WorkcardForm::onKill()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_kill())
        return;
    if (DecisionDialog::ask(this, QStringLiteral("Conferma l'eliminazione delle SCHEDE DI LAVORO in visione ? "))
        == Answer::Success) {
        if (auto r = m_card.deleteCurrent(); !r)
            Messages::failure(this,
                r.error(),
                Messages::Icon::Exclamation,
                QStringLiteral("Messaggio"),
                { QStringLiteral("Eliminazione momentaneamente non possibile."), kRetry });
    }
    refresh();
    closeForm();
}

void WorkcardForm::onMakeTurn()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || !m_session.gs_modify())
        return;
    auto replaced = m_card.generationReplaces();
    if (!replaced) {
        Messages::stop(this, replaced.error());
        return;
    }
    if (replaced.value() > 0) {
        generateAsEdit(replaced.value());
        return;
    }
    if (DecisionDialog::ask(this, kGenerate) == Answer::Success) {
        Result<void> r;
        {
            InfoMsg::Scoped progress(
                QStringLiteral("Turnazioni sul Foglio Lavoro in corso ..."), m_session.vrelease, this);
            r = m_card.makeTurn(Clock::now());
        }
        if (r.kind() == ErrorKind::Invalid || r.kind() == ErrorKind::Refused)
            Messages::stop(this, r.error());
        else if (r.kind() == ErrorKind::Conflict)
            generationOvertaken();
        else if (!r)
            Messages::failure(this,
                r.error(),
                Messages::Icon::Exclamation,
                QStringLiteral("Messaggio per l'Utente"),
                { QStringLiteral("Registrazione modifiche momentaneamente non possibile."), kRetry });
    }
    refresh();
}

void WorkcardForm::generationOvertaken()
{
    // Another station stored the card since it was shown: show its card, say whose it is; the
    // generation can be run again over it.
    auto last = m_card.lastSave();
    m_card.reload();
    if (!last || last.value().deleted) {
        Messages::stop(this,
            last ? QStringLiteral("La Scheda Lavoro Mensile è stata eliminata da\n%1.")
                       .arg(CardNotices::whoStored(last.value()))
                 : QStringLiteral("La scheda è stata cambiata da un'altra stazione."));
        return;
    }
    Messages::show(this,
        Messages::Icon::Exclamation,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Nel frattempo la scheda è stata registrata da %1.").arg(CardNotices::whoStored(last.value())),
            QStringLiteral("Ora è mostrata come registrata: la generazione non è stata registrata, ripeterla con "
                           "Alt+R se serve.") });
}

void WorkcardForm::generateAsEdit(int replaced)
{
    // Hand work is never overwritten unseen: the generation becomes a modification, one undo step,
    // stored only by its confirm.
    const QString cells
        = replaced == 1 ? QStringLiteral("1 casella compilata") : QStringLiteral("%1 caselle compilate").arg(replaced);
    if (DecisionDialog::ask(this,
            QStringLiteral("%1\n\nLa generazione sostituisce %2 a mano o diversamente dai turni fissi.\n"
                           "La scheda resta in modifica: Alt+C registra, Ctrl+Z riporta le caselle, Alt+A "
                           "annulla.")
                .arg(kGenerate, cells))
        != Answer::Success)
        return;
    menus(MenuContext::Editing);
    if (auto r = m_card.beginModify(); !r) {
        menus(MenuContext::Viewing);
        Messages::stop(this, r.error());
        return;
    }
    m_undo->clear();
    Result<void> g;
    {
        InfoMsg::Scoped progress(QStringLiteral("Turnazioni sul Foglio Lavoro in corso ..."), m_session.vrelease, this);
        recordStep(QStringLiteral("Generazione"), [&] { g = m_card.generateInEdit(); });
    }
    if (!g)
        Messages::stop(this, g.error());
    refresh();
    focusFirstSlot();
}

void WorkcardForm::onAddTurn()
{
    const Command running(*this);
    if (m_card.mode() == Workcard::Mode::Looking)
        return;
    Cursor& employee = m_card.employee();
    const QString start = employee.trimmed(Field::tcognome).toUpper() + employee.trimmed(Field::tnome).toUpper();
    const Answer answer = Forms::runEmployeeFinder(m_session, this, FinderSearch::SeekMode::ByName, start);

    // The wait message closes itself after a second; the work does not wait for it.
    auto* wait = new InfoMsg(QStringLiteral(" Aggiornamento SCHEDE DI LAVORO in corso ... "), m_session.vrelease, this);
    wait->setAttribute(Qt::WA_DeleteOnClose);
    wait->show();
    QTimer::singleShot(1000, wait, &QWidget::close);

    // Only a confirmed choice of an actual worker adds anyone.
    if (answer == Answer::Success && !employee.eof()) {
        const qint64 code = employee.record().integer(Field::codice);
        Result<void> added;
        recordStep(QStringLiteral("Turnista aggiunto"), [&] { added = m_card.addWorker(code); });
        // A worker deleted meanwhile adds nothing, as before; a failed read must not pass unseen.
        if (!added && added.kind() != ErrorKind::NotFound)
            Messages::stop(this, added.error());
    }
    RefreshData();
}

void WorkcardForm::runHidden(void (*form)(Session&, QWidget*))
{
    const Command running(*this);
    HiddenWindows::run([&] { form(m_session, this); });
}

void WorkcardForm::openFind()
{
    m_findBar->show();
    m_find->setFocus();
    m_find->lineEdit()->selectAll();
    applyFind();
}

void WorkcardForm::closeFind()
{
    m_find->setEditText(QString());
    m_findBar->hide();
    applyFind();
    DayGrid* grid = m_pages->currentIndex() == 1 ? m_gridB : m_gridA;
    if (m_pages->currentIndex() != 2)
        grid->setFocus();
}

QString WorkcardForm::foundWorker() const
{
    return m_findBar->isVisible() ? m_find->currentText().trimmed() : QString();
}

void WorkcardForm::applyFind()
{
    const QString worker = foundWorker();
    m_modelA->setHighlight(worker);
    m_modelB->setHighlight(worker);
    if (worker.isEmpty()) {
        m_findCount->clear();
        return;
    }
    WorkerShifts::MonthCard month;
    month.year = m_card.year();
    month.month = m_card.month();
    month.wt = m_card.days('A');
    month.wtk = m_card.days('B');
    const auto shifts = WorkerShifts::shifts(month, m_pages->tabText(0), m_pages->tabText(1), worker);
    int onA = 0;
    for (const auto& s : shifts)
        onA += s.organisation == 1 ? 1 : 0;
    const int onB = int(shifts.size()) - onA;
    m_findCount->setText(shifts.isEmpty()
            ? QStringLiteral("Nessun turno nella scheda.")
            : QStringLiteral("%1 %2: %3 in %4, %5 in %6")
                  .arg(shifts.size())
                  .arg(shifts.size() == 1 ? QStringLiteral("turno") : QStringLiteral("turni"))
                  .arg(onA)
                  .arg(m_pages->tabText(0))
                  .arg(onB)
                  .arg(m_pages->tabText(1)));
}

void WorkcardForm::findNext()
{
    // From the cell after the current one, row by row on this page, then on the other page.
    const int start = m_pages->currentIndex() == 1 ? 1 : 0;
    for (int turn = 0; turn < 3; ++turn) {
        const int page = (start + turn) % 2;
        DayGrid* grid = page == 0 ? m_gridA : m_gridB;
        DayModel* model = page == 0 ? m_modelA : m_modelB;
        const QModelIndex current = grid->currentIndex();
        const int from
            = turn == 0 && current.isValid() ? current.row() * DayModel::ColumnCount + current.column() + 1 : 0;
        const int to = turn == 2 && current.isValid() ? current.row() * DayModel::ColumnCount + current.column() + 1
                                                      : 31 * DayModel::ColumnCount;
        for (int i = from; i < to; ++i) {
            const QModelIndex at = model->index(i / DayModel::ColumnCount, i % DayModel::ColumnCount);
            if (model->isHighlighted(at)) {
                m_pages->setCurrentIndex(page);
                grid->setCurrentIndex(at);
                grid->scrollTo(at);
                return;
            }
        }
    }
}

bool WorkcardForm::saidNoCard()
{
    // An empty base has no month to read: said, instead of a window or a file without shifts.
    if (!m_card.monthcrd().eof())
        return false;
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Nessuna scheda in visione.") });
    return true;
}

void WorkcardForm::onWorkerShifts()
{
    const Command running(*this);
    if (saidNoCard())
        return;
    QString worker = foundWorker();
    if (worker.isEmpty()) {
        // The worker of the cell the user stands on, when it names one.
        DayGrid* grid = m_pages->currentIndex() == 1 ? m_gridB : m_gridA;
        if (grid->currentIndex().isValid() && DayModel::isDuty(grid->currentIndex().column()))
            worker = grid->currentIndex().data().toString().trimmed();
    }
    HiddenWindows::run([&] { Forms::runWorkerShifts(m_session, this, worker, m_card.year(), m_card.month()); });
}

void WorkcardForm::onExportCalendar()
{
    const Command running(*this);
    if (m_card.mode() != Workcard::Mode::Looking || saidNoCard())
        return;
    const QString worker = foundWorker();
    const QString period = ReportLayouts::period(m_card.year(), m_card.month());
    const QString name = worker.isEmpty() ? QStringLiteral("Turni %1").arg(period)
                                          : QStringLiteral("Turni %1 - %2").arg(period, worker);
    const QString stem = FileNames::month(QStringLiteral("Turni"), m_card.year(), m_card.month(), worker);
    const QString path = withSuffix(FileChoice::save(this,
                                        worker.isEmpty() ? QStringLiteral("Esporta i turni della scheda (iCal)")
                                                         : QStringLiteral("Esporta i turni di %1 (iCal)").arg(worker),
                                        stem + QStringLiteral(".ics"),
                                        QStringLiteral("Calendari iCal (*.ics)")),
        QStringLiteral("ics"));
    if (path.isEmpty())
        return;
    WorkerShifts::MonthCard month;
    month.year = m_card.year();
    month.month = m_card.month();
    month.found = true;
    month.wt = m_card.days('A');
    month.wtk = m_card.days('B');
    Database& db = *m_session.infoBase();
    auto sequence = CardStore::sequence(db, month.year, month.month, m_card.card().integer(Field::howmany));
    auto base = sequence ? BaseIdentity::of(db) : Result<QString>(sequence.error());
    if (!base) {
        Messages::failure(this,
            base.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Il calendario non è stato scritto."), base.message() });
        return;
    }
    month.sequence = sequence.value();
    Cursor* g = m_session.table(Table::gmemory);
    const Record options = g ? g->record() : Record();
    const auto shifts
        = WorkerShifts::shifts(month, options.trimmed(Field::orga), options.trimmed(Field::orga01), worker);
    const auto calendar
        = CalendarExport::build(shifts, ShiftTimes::fromOptions(options), name, base.value(), Clock::now());
    if (auto r = CalendarExport::save(calendar, path); !r) {
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Il calendario non è stato scritto."), r.message() });
        return;
    }
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("%1 scritto in %2 (%3 %4).")
                .arg(name, QDir::toNativeSeparators(path))
                .arg(calendar.events)
                .arg(calendar.events == 1 ? QStringLiteral("turno") : QStringLiteral("turni")) });
}

void WorkcardForm::checkCard()
{
    const Cursor* g = m_session.table(Table::gmemory);
    const auto problems = RosterCheck::check(m_card, g && !g->eof() ? g->record() : Record());
    m_modelA->setProblems(problems);
    m_modelB->setProblems(problems);
}

void WorkcardForm::onVerify()
{
    const Command running(*this);
    closeEditors();
    const Cursor* g = m_session.table(Table::gmemory);
    const Record options = g && !g->eof() ? g->record() : Record();
    RosterCheckDialog dialog(RosterCheck::check(m_card, options),
        m_card.year(),
        m_card.month(),
        options.isNull() ? QString() : options.trimmed(Field::orga),
        options.isNull() ? QString() : options.trimmed(Field::orga01),
        this);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    const RosterProblem p = *dialog.chosen();
    m_pages->setCurrentIndex(p.page == 'A' ? 0 : 1);
    DayGrid* grid = p.page == 'A' ? m_gridA : m_gridB;
    // A note of a day off stands on no slot: the day's first one is shown.
    grid->setCurrentIndex(grid->dayModel()->index(p.day - 1, DayModel::gridColumn(p.column > 0 ? p.column : 1)));
    grid->setFocus();
}

void WorkcardForm::buildKeys()
{
    auto key = [this](const char* name, QList<QKeySequence> keys, std::function<void()> act) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, std::move(act));
        addAction(a);
    };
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
    key("find", { QKeySequence(Qt::CTRL | Qt::Key_F) }, [this] { openFind(); });
    // The pages from the grid: Tab and the arrows belong to the grid's cells.
    key("nextpage", { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) }, [this] {
        showPage(1);
    });
    key("previouspage",
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp) },
        [this] { showPage(-1); });
}

void WorkcardForm::recordStep(const QString& text, const std::function<void()>& change, int mergeId)
{
    const Workcard::EditState before = m_card.editState();
    change();
    if (m_card.mode() == Workcard::Mode::Looking)
        return;
    Workcard::EditState after = m_card.editState();
    if (after == before)
        return;
    m_undo->push(new CardStep(*this, text, before, std::move(after), mergeId));
}

void WorkcardForm::applyState(const Workcard::EditState& state)
{
    if (m_card.restore(state))
        refresh();
}

void WorkcardForm::closeEditors()
{
    if (QWidget* f = QApplication::focusWidget();
        f && f != m_gridA && f != m_gridB && (m_gridA->isAncestorOf(f) || m_gridB->isAncestorOf(f))) {
        DayGrid* grid = m_gridA->isAncestorOf(f) ? m_gridA : m_gridB;
        grid->setFocus(); // the open editor hands its value over as it loses the focus
    }
}

void WorkcardForm::showPage(int delta)
{
    const int count = m_pages->count();
    const int page = (m_pages->currentIndex() + delta + count) % count;
    closeEditors();
    m_pages->setCurrentIndex(page);
    if (page == 2) {
        m_annota->setFocus();
        return;
    }
    DayGrid* grid = page == 0 ? m_gridA : m_gridB;
    grid->setFocus();
    if (!grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->dayModel()->index(0, DayModel::MorningGuard));
}

namespace Forms {

QWidget* createWorkcard(Session& session, MainWindow& window) { return new WorkcardForm(session, window); }

} // namespace Forms
