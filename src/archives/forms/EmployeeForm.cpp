#include "archives/forms/EmployeeForm.h"
#include "archives/forms/WorkerImportDialog.h"

#include "archives/WeeklyPattern.h"
#include "archives/WorkerInput.h"
#include "archives/WorkerTokens.h"
#include "archives/forms/AbsencePage.h"
#include "archives/forms/ArchiveForms.h"
#include "archives/forms/ArchiveWidgets.h"
#include "archives/forms/WishPage.h"
#include "archives/forms/WorkerRemovalDialog.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Log.h"
#include "common/Vocabulary.h"
#include "common/forms/CommandButton.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "reports/Publication.h"
#include "reports/forms/PublicationNotice.h"
#include "roster/Assignment.h"
#include "roster/WorkerShifts.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

using namespace ArchiveWidgets;

namespace {
const QString kTitle = QStringLiteral("Attenzione !!!");
const QString kCodice = Field::codice;

void failure(QWidget* parent, const Error& error, const QString& first, const QString& second = kRetry)
{
    Messages::failure(parent, error, Messages::Icon::Exclamation, kTitle, { first, second });
}
} // namespace

EmployeeForm::EmployeeForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(session)
    , m_registry(*session.table(Table::employee))
{
    setObjectName(QStringLiteral("ucm_employee"));
    setModal(true);
    m_registry.mayNew = session.gs_new();
    m_registry.mayModify = session.gs_modify();
    m_registry.mayKill = session.gs_kill();
    buildForm();
    addAddressCommand();
    logIfFailed(m_registry.employee().setOrder(QStringLiteral("v1")), lcForms());
    showMode();
    m_openWork = session.openWork().add(m_registry, { {}, [this] {
                                                         showMode();
                                                         if (m_registry.mode() == Mode::Looking)
                                                             menuContext(m_session, MenuContext::Viewing);
                                                     } });
}

namespace {

// Where a text field of the card stands: its grid, its row, the column of its label (the box is in
// the next one), how many columns the box spans and a fixed width (0: it stretches). The label, the
// length and the case come from the registry's own list of fields.
enum class Grid { Identity, Address, Contacts };
struct Place
{
    const QString& field;
    Grid grid;
    int row;
    int column;
    int span;
    int width;
};
const Place kPlaces[] = {
    { Field::tcognome, Grid::Identity, 0, 2, 1, 0 },
    { Field::tnome, Grid::Identity, 0, 4, 1, 0 },
    { Field::dug, Grid::Address, 0, 0, 3, 0 },
    { Field::nc, Grid::Address, 0, 4, 1, 70 },
    { Field::cap, Grid::Address, 1, 0, 1, 70 },
    { Field::localita, Grid::Address, 1, 2, 3, 0 },
    { Field::comune, Grid::Address, 2, 0, 3, 0 },
    { Field::prov, Grid::Address, 2, 4, 1, 40 },
    { Field::paese, Grid::Address, 3, 0, 3, 0 },
    { Field::tel_casa, Grid::Contacts, 0, 0, 1, 0 },
    { Field::tel_uffici, Grid::Contacts, 1, 0, 1, 0 },
    { Field::tel_mobile, Grid::Contacts, 2, 0, 1, 0 },
    { Field::tel_fax, Grid::Contacts, 3, 0, 1, 0 },
    { Field::email, Grid::Contacts, 4, 0, 1, 0 },
};

const WorkerInput::FieldSpec& specOf(const QString& field)
{
    for (const WorkerInput::FieldSpec& s : WorkerInput::specs()) {
        if (s.field == field)
            return s;
    }
    Q_UNREACHABLE();
}

} // namespace

QLineEdit* EmployeeForm::addEdit(const QString& field, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setMaxLength(maxLength);
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { fieldEdited(field, t); });
    m_edits.insert(field, e);
    return e;
}

QLabel* EmployeeForm::label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
}

void EmployeeForm::placeFields(int grid, QGridLayout* layout)
{
    for (const Place& p : kPlaces) {
        if (int(p.grid) != grid)
            continue;
        const WorkerInput::FieldSpec& spec = specOf(p.field);
        QLineEdit* e = addEdit(p.field, spec.maxLength);
        if (spec.kind == WorkerInput::Kind::Upper)
            upperCaseAsTyped(e);
        else if (spec.kind == WorkerInput::Kind::Digits)
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,%1}").arg(spec.maxLength)), e));
        if (p.width > 0)
            e->setFixedWidth(p.width);
        layout->addWidget(label(spec.label, e), p.row, p.column);
        layout->addWidget(e, p.row, p.column + 1, 1, p.span);
    }
}

QHBoxLayout* EmployeeForm::headingRow()
{
    auto* heading = new QLabel(QStringLiteral("Turnista"), this);
    heading->setObjectName(QStringLiteral("Heading"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    heading->setFont(big);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("Inserisci")) + 8);
    auto* version = new QLabel(kVersion, this);
    version->setObjectName(QStringLiteral("Version"));
    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(m_status);
    top->addSpacing(16);
    top->addWidget(version);
    return top;
}

QGridLayout* EmployeeForm::identityRow()
{
    auto* identity = new QGridLayout;
    QLineEdit* codice = addEdit(kCodice, 10);
    codice->setReadOnly(true);
    codice->setFocusPolicy(Qt::NoFocus);
    codice->setFixedWidth(70);
    identity->addWidget(label(QStringLiteral("Codice"), codice), 0, 0);
    identity->addWidget(codice, 0, 1);
    placeFields(int(Grid::Identity), identity);
    m_sesso = new QComboBox(this);
    m_sesso->setObjectName(QStringLiteral("sesso"));
    m_sesso->addItems({ QStringLiteral("M"), QStringLiteral("F") });
    m_sesso->setFixedWidth(60);
    connect(m_sesso, &QComboBox::activated, this, [this](int i) { fieldEdited(Field::sesso, m_sesso->itemText(i)); });
    m_escludi = new QCheckBox(QStringLiteral("Escludi"), this);
    m_escludi->setObjectName(QStringLiteral("escludi"));
    m_escludi->setToolTip(QStringLiteral("Esclude dai Turni"));
    connect(
        m_escludi, &QCheckBox::clicked, this, [this](bool on) { fieldEdited(Field::escludi, qlonglong(on ? 1 : 0)); });
    identity->addWidget(label(QStringLiteral("Sesso"), m_sesso), 0, 6);
    identity->addWidget(m_sesso, 0, 7);
    identity->addWidget(m_escludi, 0, 8);
    identity->setColumnStretch(3, 1);
    identity->setColumnStretch(5, 1);
    return identity;
}

QHBoxLayout* EmployeeForm::addressRow()
{
    // The address in its frame, the phones and mail beside it.
    auto* address = new QGroupBox(QStringLiteral(" Indirizzo "), this);
    address->setObjectName(QStringLiteral("Indirizzo"));
    auto* a = new QGridLayout(address);
    placeFields(int(Grid::Address), a);
    a->setColumnStretch(3, 1);
    auto* contacts = new QGridLayout;
    placeFields(int(Grid::Contacts), contacts);
    contacts->setRowStretch(contacts->rowCount(), 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(address, 3);
    middle->addLayout(contacts, 2);
    return middle;
}

QGridLayout* EmployeeForm::patternGrid()
{
    // Weekly pattern: one row per organisation, one drop-down per weekday over the service vocabulary.
    auto* pattern = new QGridLayout;
    auto* patternTitle = new QLabel(QStringLiteral("Turni Fissi "), this);
    QFont bold = patternTitle->font();
    bold.setBold(true);
    patternTitle->setFont(bold);
    pattern->addWidget(patternTitle, 0, 0);
    const QStringList days { QStringLiteral("Lunedì"),
        QStringLiteral("Martedì"),
        QStringLiteral("Mercoledì"),
        QStringLiteral("Giovedì"),
        QStringLiteral("Venerdì"),
        QStringLiteral("Sabato"),
        QStringLiteral("Domenica") };
    for (int d = 0; d < 7; ++d)
        pattern->addWidget(new QLabel(days.at(d), this), 0, d + 1, Qt::AlignCenter);
    for (int org = 0; org < 2; ++org) {
        auto* orgLabel = new QLabel(organisationName(org), this);
        orgLabel->setObjectName(org == 0 ? QStringLiteral("OrgaA") : QStringLiteral("OrgaB"));
        // A long organisation name takes two lines rather than pushing the week off the screen.
        orgLabel->setWordWrap(true);
        orgLabel->setMaximumWidth(orgLabel->fontMetrics().horizontalAdvance(QStringLiteral("Poliambulatorio")) + 12);
        pattern->addWidget(orgLabel, org + 1, 0);
        for (int d = 1; d <= 7; ++d) {
            const QString field = WeeklyPattern::field(org, d);
            auto* combo = new QComboBox(this);
            combo->setObjectName(field);
            for (const QString& s : Support().service)
                combo->addItem(s.trimmed());
            // Wide enough for the longest name ("Mat.Guard.Pom.Guard."): seven side by side still fit 1366 pixels.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            connect(combo, &QComboBox::currentTextChanged, combo, &QComboBox::setToolTip);
            connect(combo, &QComboBox::activated, this, [this, field](int i) { patternEdited(field, i); });
            m_pattern.insert(field, combo);
            pattern->addWidget(combo, org + 1, d);
        }
    }
    return pattern;
}

QHBoxLayout* EmployeeForm::cycleRow()
{
    // A pattern of several weeks: its length, its first Monday and one tab per week over the boxes.
    m_weeks = new QSpinBox(this);
    m_weeks->setObjectName(QStringLiteral("settimane"));
    m_weeks->setRange(1, WeeklyPattern::kMaxWeeks);
    m_weeks->setToolTip(QStringLiteral("Settimane della rotazione: lo schema si ripete ogni tante settimane"));
    m_cycleStart = new QDateEdit(this);
    m_cycleStart->setObjectName(QStringLiteral("inizio"));
    m_cycleStart->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_cycleStart->setCalendarPopup(true);
    m_cycleStart->setToolTip(QStringLiteral("Il lunedì in cui comincia la prima settimana della rotazione"));
    m_weekBar = new QTabBar(this);
    m_weekBar->setObjectName(QStringLiteral("settimana"));
    m_weekBar->setDrawBase(false);
    m_weekBar->setExpanding(false);
    connect(m_weeks, &QSpinBox::valueChanged, this, [this](int weeks) {
        if (m_loading || !m_registry.setWeeks(weeks))
            return;
        showCycle(m_registry.rotation());
    });
    connect(m_cycleStart, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_loading)
            m_registry.setCycleStart(d);
    });
    connect(m_weekBar, &QTabBar::currentChanged, this, [this](int week) {
        if (m_loading || week < 0)
            return;
        m_week = week;
        refresh();
    });
    auto* cycle = new QHBoxLayout;
    cycle->addWidget(label(QStringLiteral("Settimane"), m_weeks));
    cycle->addWidget(m_weeks);
    cycle->addSpacing(12);
    QLabel* startLabel = label(QStringLiteral("dal lunedì"), m_cycleStart);
    startLabel->setObjectName(QStringLiteral("LabelInizio"));
    cycle->addWidget(startLabel);
    cycle->addWidget(m_cycleStart);
    cycle->addSpacing(12);
    cycle->addWidget(m_weekBar);
    cycle->addStretch();
    return cycle;
}

QGroupBox* EmployeeForm::limitsBox()
{
    // What the planning may give the worker in a month: everything, until limited here.
    auto* box = new QGroupBox(QStringLiteral(" Limiti del Mese "), this);
    box->setObjectName(QStringLiteral("Limiti"));
    auto* grid = new QGridLayout(box);
    const auto labels = WorkerInput::limitSpecs();
    for (int i = 0; i < 2; ++i) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(i == 0 ? Field::maxturni : Field::maxnotti);
        spin->setRange(0, 99);
        spin->setSpecialValueText(QStringLiteral("Nessun limite"));
        spin->setToolTip(QStringLiteral("0 = nessun limite"));
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int n) {
            if (m_loading)
                return;
            WorkerLimit l = m_registry.limit();
            (i == 0 ? l.maxShifts : l.maxNights) = n;
            if (!m_registry.setLimit(l))
                showLimit(m_registry.storedLimit()); // in view the box shows what is stored
        });
        (i == 0 ? m_maxShifts : m_maxNights) = spin;
        grid->addWidget(label(labels.at(i).label, spin), i, 0);
        grid->addWidget(spin, i, 1);
    }
    grid->setColumnMinimumWidth(2, 24);
    auto* orgs = new QHBoxLayout;
    for (int org = 0; org < 2; ++org) {
        auto* c = new QCheckBox(organisationName(org), this);
        c->setObjectName(org == 0 ? QStringLiteral("ammessaA") : QStringLiteral("ammessaB"));
        connect(c, &QCheckBox::clicked, this, [this, org](bool on) {
            WorkerLimit l = m_registry.limit();
            l.organisations[std::size_t(org)] = on;
            if (!m_registry.setLimit(l))
                showLimit(m_registry.storedLimit()); // in view the box shows what is stored
        });
        m_orgAllowed[std::size_t(org)] = c;
        orgs->addWidget(c);
    }
    orgs->addStretch();
    auto* kinds = new QHBoxLayout;
    for (int column : WorkerLimits::kColumns) {
        auto* c = new QCheckBox(WorkerLimits::columnName(column), this);
        c->setObjectName(QStringLiteral("colonna%1").arg(column));
        connect(c, &QCheckBox::clicked, this, [this, column](bool on) {
            WorkerLimit l = m_registry.limit();
            if (on)
                l.columns.insert(column);
            else
                l.columns.remove(column);
            if (!m_registry.setLimit(l))
                showLimit(m_registry.storedLimit()); // in view the box shows what is stored
        });
        m_columnAllowed.insert(column, c);
        kinds->addWidget(c);
    }
    kinds->addStretch();
    grid->addWidget(new QLabel(labels.at(2).label, this), 0, 3);
    grid->addLayout(orgs, 0, 4);
    grid->addWidget(new QLabel(labels.at(3).label, this), 1, 3);
    grid->addLayout(kinds, 1, 4);
    grid->setColumnStretch(4, 1);
    return box;
}

QString EmployeeForm::organisationName(int org) const
{
    Cursor* gmemory = m_session.table(Table::gmemory);
    const QString name
        = gmemory && !gmemory->eof() ? gmemory->trimmed(org == 0 ? Field::orga : Field::orga01) : QString();
    return name.isEmpty() ? (org == 0 ? QStringLiteral("A") : QStringLiteral("B")) : name;
}

QWidget* EmployeeForm::cardPage()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("Scheda"));
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(2, 6, 2, 2);
    c->addLayout(identityRow());
    c->addLayout(addressRow());
    m_annota = new QPlainTextEdit(this);
    m_annota->setObjectName(QStringLiteral("annota"));
    m_annota->setTabChangesFocus(true);
    m_annota->setFixedHeight(60);
    connect(m_annota, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            fieldEdited(Field::annota, m_annota->toPlainText());
    });
    c->addWidget(new QLabel(QStringLiteral(" Annotazioni  "), card));
    c->addWidget(m_annota);
    QGridLayout* pattern = patternGrid();
    c->addLayout(cycleRow());
    c->addLayout(pattern);
    c->addWidget(limitsBox());
    return card;
}

void EmployeeForm::buildForm()
{
    // View mode disables the boxes; their text stays legible (7:1 on the grey of a disabled box)
    // instead of the faint grey that says "not available".
    setStyleSheet(QStringLiteral("QDialog#ucm_employee { border: 1px solid #6f8198; }"
                                 " QLineEdit:disabled, QComboBox:disabled, QCheckBox:disabled, QSpinBox:disabled"
                                 " { color: #505050; }"));
    QHBoxLayout* top = headingRow();
    QWidget* card = cardPage();

    // Commands.
    const QStyle* st = style();
    m_select = Commands::button(this, QStringLiteral("SelectEntity"), QLatin1Char('R'), QStringLiteral("Ricerca"));
    m_new = Commands::button(this, QStringLiteral("NewEntity"), QLatin1Char('I'), QStringLiteral("Inserisci"));
    m_modify = Commands::button(this, QStringLiteral("ModifyEntity"), QLatin1Char('M'), QStringLiteral("Modifica"));
    m_kill = Commands::button(this, QStringLiteral("KillEntity"), QLatin1Char('E'), QStringLiteral("Elimina"));
    m_previous
        = Commands::button(this, QStringLiteral("PreviousEntity"), QLatin1Char('P'), QStringLiteral("Precedente"));
    m_next = Commands::button(this, QStringLiteral("NextEntity"), QLatin1Char('S'), QStringLiteral("Successivo"));
    m_close = Commands::button(this, QStringLiteral("CloseExit"), QLatin1Char('X'), QStringLiteral("Chiudi"));
    m_import = Commands::button(this, QStringLiteral("ImportEntity"), QLatin1Char('T'), QStringLiteral("Importa ..."));
    connect(m_import, &QPushButton::clicked, this, &EmployeeForm::importWorkers);
    m_select->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    m_new->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    m_modify->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_kill->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    m_import->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    m_close->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    connect(m_select, &QPushButton::clicked, this, &EmployeeForm::selectEntity);
    connect(m_new, &QPushButton::clicked, this, &EmployeeForm::newEntity);
    connect(m_modify, &QPushButton::clicked, this, &EmployeeForm::modifyEntity);
    connect(m_kill, &QPushButton::clicked, this, &EmployeeForm::killEntity);
    connect(m_previous, &QPushButton::clicked, this, &EmployeeForm::previousPressed);
    connect(m_next, &QPushButton::clicked, this, &EmployeeForm::nextPressed);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { m_select, m_new, m_modify, m_kill, m_import })
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : { m_previous, m_next, m_close })
        buttons->addWidget(b);

    // Three pages: the worker's card, the periods the worker is away and the days he wishes for.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pagine"));
    m_pages->addTab(card, QStringLiteral("Scheda"));
    m_absences = new AbsencePage(*m_session.infoBase(), m_pages);
    m_absences->setWorkYear(m_session.gs_anno);
    m_pages->addTab(m_absences, QStringLiteral("Assenze"));
    m_pages->setTabToolTip(1, QStringLiteral("Ferie, malattie e altre assenze del turnista (Ctrl+Tab)"));
    m_wishes = new WishPage(*m_session.infoBase(), m_pages);
    m_wishes->setWorkYear(m_session.gs_anno);
    m_pages->addTab(m_wishes, QStringLiteral("Desideri"));
    m_pages->setTabToolTip(
        2, QStringLiteral("Giorni in cui il turnista non è disponibile o preferisce un turno o il riposo (Ctrl+Tab)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void EmployeeForm::showMode()
{
    const Mode mode = m_registry.mode();
    const bool looking = mode == Mode::Looking;
    m_status->setText(looking      ? QStringLiteral("Visione")
            : mode == Mode::Adding ? QStringLiteral("Inserisci")
                                   : QStringLiteral("Modifica"));

    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (it.key() != kCodice)
            it.value()->setEnabled(!looking);
    }
    m_edits.value(kCodice)->setEnabled(false);
    m_sesso->setEnabled(!looking);
    // Notes are part of a worker's card: editable like every other field while inserting or modifying.
    m_annota->setEnabled(true);
    m_annota->setReadOnly(looking);
    for (QComboBox* c : std::as_const(m_pattern))
        c->setEnabled(!looking);
    m_weeks->setEnabled(!looking);
    m_maxShifts->setEnabled(!looking);
    m_maxNights->setEnabled(!looking);
    // Read-only in view mode, but shown as they are rather than greyed, as Escludi.
    for (QCheckBox* c : limitChecks()) {
        c->setAttribute(Qt::WA_TransparentForMouseEvents, looking);
        c->setFocusPolicy(looking ? Qt::NoFocus : Qt::StrongFocus);
    }
    // Read-only in view mode, but shown as it is rather than greyed.
    m_escludi->setAttribute(Qt::WA_TransparentForMouseEvents, looking);
    m_escludi->setFocusPolicy(looking ? Qt::NoFocus : Qt::StrongFocus);

    m_select->setVisible(looking);
    m_new->setVisible(looking && m_session.gs_new());
    m_import->setVisible(looking && m_session.gs_new());
    m_modify->setVisible(looking && m_session.gs_modify());
    m_kill->setVisible(looking && m_session.gs_kill());
    m_address->setVisible(looking && m_session.gs_modify());
    m_close->setVisible(looking);
    const QStyle* st = style();
    if (looking) {
        Commands::recaption(m_previous, QLatin1Char('P'), QStringLiteral("Precedente"));
        Commands::recaption(m_next, QLatin1Char('S'), QStringLiteral("Successivo"));
        m_previous->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
        m_next->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    } else {
        Commands::recaption(m_previous, QLatin1Char('X'), QStringLiteral("Conferma Modifiche"));
        Commands::recaption(m_next, QLatin1Char('A'), QStringLiteral("Annulla"));
        m_previous->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
        m_next->setIcon(st->standardIcon(QStyle::SP_DialogCancelButton));
    }
    refresh();
}

void EmployeeForm::refresh()
{
    m_loading = true;
    const Record& r = m_registry.worker();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (it.key() == kCodice)
            it.value()->setText(m_registry.hasWorker() ? QString::number(r.integer(kCodice)) : QString());
        else
            it.value()->setText(r.trimmed(it.key()));
    }
    const QString sex = r.trimmed(Field::sesso).toUpper();
    m_sesso->setCurrentIndex(m_sesso->findText(sex.isEmpty() ? QStringLiteral("?") : sex));
    m_escludi->setChecked(r.integer(Field::escludi) != 0);
    if (m_annota->toPlainText() != r.text(Field::annota))
        m_annota->setPlainText(r.text(Field::annota));
    m_loading = false;
    const bool looking = m_registry.mode() == Mode::Looking;
    showCycle(looking ? m_registry.storedRotation() : m_registry.rotation());
    m_absences->showWorker(m_registry.hasWorker() && looking ? r.integer(kCodice) : 0,
        looking,
        m_session.gs_new(),
        m_session.gs_modify(),
        m_session.gs_kill());
    m_wishes->showWorker(
        m_registry.hasWorker() && looking ? r.integer(kCodice) : 0, looking, m_session.gs_new(), m_session.gs_kill());
    showLimit(looking ? m_registry.storedLimit() : m_registry.limit());
}

QList<QCheckBox*> EmployeeForm::limitChecks() const
{
    QList<QCheckBox*> out { m_orgAllowed[0], m_orgAllowed[1] };
    for (int column : WorkerLimits::kColumns)
        out << m_columnAllowed.value(column);
    return out;
}

void EmployeeForm::showLimit(const WorkerLimit& limit)
{
    m_loading = true;
    m_maxShifts->setValue(limit.maxShifts);
    m_maxNights->setValue(limit.maxNights);
    for (int org = 0; org < 2; ++org)
        m_orgAllowed[std::size_t(org)]->setChecked(limit.organisations[std::size_t(org)]);
    for (int column : WorkerLimits::kColumns)
        m_columnAllowed.value(column)->setChecked(limit.columns.contains(column));
    m_loading = false;
}

void EmployeeForm::showCycle(const WeeklyPattern::Rotation& cycle)
{
    m_loading = true;
    const bool looking = m_registry.mode() == Mode::Looking;
    m_weeks->setValue(cycle.weeks());
    m_cycleStart->setDate(cycle.start.isValid() ? cycle.start : QDate(2000, 1, 3));
    m_cycleStart->setEnabled(!looking && cycle.weeks() > 1);
    m_cycleStart->setVisible(cycle.weeks() > 1);
    if (auto* startLabel = findChild<QLabel*>(QStringLiteral("LabelInizio")))
        startLabel->setVisible(cycle.weeks() > 1);
    while (m_weekBar->count() > cycle.weeks())
        m_weekBar->removeTab(m_weekBar->count() - 1);
    while (m_weekBar->count() < cycle.weeks())
        m_weekBar->addTab(QStringLiteral("Settimana %1").arg(m_weekBar->count() + 1));
    m_weekBar->setVisible(cycle.weeks() > 1);
    m_week = qBound(0, m_week, cycle.weeks() - 1);
    m_weekBar->setCurrentIndex(m_week);
    const Record& r = m_registry.worker();
    const QStringList& fields = WeeklyPattern::fields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString text = m_week == 0 ? r.text(fields.at(i)) : cycle.later.at(m_week - 1).at(i);
        m_pattern.value(fields.at(i))->setCurrentIndex(serviceRow(text) - 1);
    }
    m_loading = false;
}

void EmployeeForm::patternEdited(const QString& field, int row)
{
    const QString text = Support().service.value(row); // the row's own text, padded to 20
    if (m_week == 0)
        fieldEdited(field, text);
    else if (!m_loading)
        m_registry.setLaterValue(m_week + 1, int(WeeklyPattern::fields().indexOf(field)), text);
}

void EmployeeForm::fieldEdited(const QString& field, const QVariant& value)
{
    if (!m_loading)
        m_registry.setValue(field, value);
}

bool EmployeeForm::event(QEvent* e)
{
    // Each activation shows the worker as it now stands, changes of other stations included.
    if (e->type() == QEvent::WindowActivate && m_registry.mode() == Mode::Looking) {
        m_registry.reread();
        refresh();
    }
    return QDialog::event(e);
}

void EmployeeForm::selectEntity()
{
    Forms::runEmployeeFinder(m_session, this, FinderSearch::SeekMode::ByName, m_registry.nameKey());
    refresh();
}

void EmployeeForm::newEntity()
{
    menuContext(m_session, MenuContext::Editing);
    if (auto r = m_registry.beginAdding(); !r) {
        Messages::stop(this, r.error());
        menuContext(m_session, MenuContext::Viewing);
        return;
    }
    showMode();
    m_edits.value(Field::tcognome)->setFocus();
}

void EmployeeForm::modifyEntity()
{
    if (!m_registry.hasWorker()) {
        Messages::stop(this, EmployeeRegistry::kNoWorker);
        return;
    }
    menuContext(m_session, MenuContext::Editing);
    if (auto r = m_registry.beginEditing(); !r) {
        Messages::stop(this, r.error());
        menuContext(m_session, MenuContext::Viewing);
        return;
    }
    showMode();
    m_edits.value(Field::tcognome)->setFocus();
}

void EmployeeForm::killEntity()
{
    if (!m_registry.hasWorker()) {
        Messages::stop(this, EmployeeRegistry::kNoWorker);
        return;
    }
    menuContext(m_session, MenuContext::Editing);
    const Record& worker = m_registry.worker();
    const bool excluded = worker.integer(Field::escludi) != 0;
    switch (WorkerRemovalDialog::ask(this, removalQuestion(), !excluded && m_registry.mayModify)) {
    case WorkerRemovalDialog::Choice::Delete:
        if (auto r = m_registry.removeCurrent(); !r) {
            if (r.kind() == ErrorKind::Refused)
                Messages::stop(this, r.error());
            else
                failure(this, r.error(), QStringLiteral("Eliminazione momentaneamente non possibile."));
        } else {
            Forms::publishAfterChange(m_session, this); // his published files go
        }
        break;
    case WorkerRemovalDialog::Choice::Exclude: {
        // The worker stays in the archive and on the cards; the generations leave him out.
        Result<void> r = m_registry.beginEditing();
        if (r)
            r = m_registry.setValue(Field::escludi, qlonglong(1))
                ? m_registry.save()
                : makeError(ErrorKind::Database, QStringLiteral("Aggiornamento momentaneamente non possibile."));
        if (!r) {
            if (m_registry.mode() != Mode::Looking)
                m_registry.cancel();
            if (r.kind() == ErrorKind::Refused || r.kind() == ErrorKind::Invalid)
                Messages::stop(this, r.error());
            else
                failure(this, r.error(), QStringLiteral("Aggiornamento momentaneamente non possibile."));
        }
        break;
    }
    case WorkerRemovalDialog::Choice::Keep:
        break;
    }
    menuContext(m_session, MenuContext::Viewing);
    refresh();
}

void EmployeeForm::importWorkers()
{
    if (m_registry.mode() != Mode::Looking)
        return;
    if (Forms::runWorkerImport(m_session, m_registry, this) > 0)
        m_registry.reread();
    refresh();
}

QString EmployeeForm::removalQuestion() const
{
    // A deleted worker's name stays on the cards, which store names; say how much of it is still to
    // come, and that excluding him keeps all of it true.
    const Record& worker = m_registry.worker();
    const QString name = Assignment::displayName(worker.text(Field::tcognome), worker.text(Field::tnome)).trimmed();
    const QDate today = Clock::today();
    QString shifts;
    if (auto upcoming = WorkerShifts::upcoming(*m_session.infoBase(), name, today); !upcoming) {
        logFailure(upcoming.error(), lcForms());
        shifts = QStringLiteral("I suoi turni nelle schede non si possono contare ora.");
    } else if (upcoming.value().total == 0) {
        shifts = QStringLiteral("Non ha turni nelle schede dal %1 in poi.").arg(shownDate(today));
    } else {
        QStringList months;
        for (const auto& [month, count] : upcoming.value().months)
            months << QStringLiteral("%1: %2").arg(month.toString(QStringLiteral("MM-yyyy"))).arg(count);
        const int total = upcoming.value().total;
        shifts = QStringLiteral("Ha %1 nelle schede dal %2 in poi (%3): restano nelle schede col suo nome.")
                     .arg(total == 1 ? QStringLiteral("1 turno") : QStringLiteral("%1 turni").arg(total),
                         shownDate(today),
                         months.join(QStringLiteral(", ")));
    }
    QString text = QStringLiteral("Conferma l'eliminazione del turnista %1 (codice %2)?\n\n%3")
                       .arg(name)
                       .arg(worker.integer(Field::codice))
                       .arg(shifts);
    if (worker.integer(Field::escludi) == 0 && m_registry.mayModify)
        text += QStringLiteral("\n\nIn alternativa Escludi lo toglie dalle generazioni e lo lascia nell'archivio.");
    return text;
}

void EmployeeForm::previousPressed()
{
    if (m_registry.mode() == Mode::Looking)
        previous();
    else
        save();
}

void EmployeeForm::nextPressed()
{
    if (m_registry.mode() == Mode::Looking)
        next();
    else
        cancel();
}

void EmployeeForm::save()
{
    const bool adding = m_registry.mode() == Mode::Adding;
    if (auto r = m_registry.save(); !r) {
        if (r.kind() == ErrorKind::Invalid)
            Messages::stop(this, r.error());
        else if (r.kind() == ErrorKind::DuplicateKey)
            failure(this, r.error(), QStringLiteral("Informazioni già presenti "), QString());
        else if (adding)
            failure(this, r.error(), QStringLiteral("Aggiunta momentaneamente non possibile."));
        else
            failure(this, r.error(), QStringLiteral("Aggiornamento momentaneamente non possibile."));
        refresh();
        return;
    }
    showMode();
    menuContext(m_session, MenuContext::Viewing);
}

void EmployeeForm::cancel()
{
    m_registry.cancel();
    showMode();
    menuContext(m_session, MenuContext::Viewing);
}

void EmployeeForm::previous()
{
    if (m_registry.previous() == EmployeeRegistry::Move::FirstWorker)
        Messages::stop(this, EmployeeRegistry::kFirst);
    refresh();
}

void EmployeeForm::next()
{
    if (m_registry.next() == EmployeeRegistry::Move::LastWorker)
        Messages::stop(this, EmployeeRegistry::kLast);
    refresh();
}

void EmployeeForm::addAddressCommand()
{
    m_address
        = Commands::button(this, QStringLiteral("NewAddress"), QLatin1Char('D'), QStringLiteral("Nuovo Indirizzo"));
    m_address->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(m_address, &QPushButton::clicked, this, &EmployeeForm::newAddress);
    // Beside the import, in whatever row the form keeps its commands.
    const std::function<bool(QLayout*)> place = [&](QLayout* layout) {
        if (!layout)
            return false;
        if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(m_import) >= 0) {
            box->insertWidget(box->indexOf(m_import) + 1, m_address);
            return true;
        }
        for (int i = 0; i < layout->count(); ++i) {
            if (place(layout->itemAt(i)->layout()))
                return true;
        }
        return false;
    };
    if (!place(layout()))
        layout()->addWidget(m_address);
}

void EmployeeForm::newAddress()
{
    if (m_registry.mode() != Mode::Looking || !m_session.gs_modify())
        return;
    if (!m_registry.hasWorker()) {
        Messages::stop(this, EmployeeRegistry::kNoWorker);
        return;
    }
    const Record& worker = m_registry.worker();
    const qint64 code = worker.integer(kCodice);
    const QString name = Assignment::displayName(worker.text(Field::tcognome), worker.text(Field::tnome));
    if (DecisionDialog::ask(this,
            QStringLiteral("Dare a %1 un nuovo indirizzo per la pagina e il calendario dei turni?\n"
                           "L'indirizzo di ora non funzionerà più.")
                .arg(name))
        != Answer::Success)
        return;
    auto token = WorkerTokens::renew(*m_session.infoBase(), code);
    if (!token) {
        failure(this, token.error(), QStringLiteral("Aggiornamento momentaneamente non possibile."));
        return;
    }
    Forms::publishAfterChange(m_session, this);
    const auto options = m_session.infoBase()->selectAll(Table::gmemory);
    const QString folder
        = options && !options.value().isEmpty() ? Publication::folderOf(options.value().first()) : QString();
    const QString page = token.value() + QStringLiteral(".html");
    Messages::show(this,
        Messages::Icon::Information,
        kUserTitle,
        { QStringLiteral("Nuovo indirizzo di %1:").arg(name),
            folder.isEmpty() ? page : QDir::toNativeSeparators(QDir(folder).filePath(page)) });
}
