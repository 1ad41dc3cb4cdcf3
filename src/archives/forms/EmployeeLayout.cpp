// The registry card's widgets: the fields' table and the builders of its rows and pages.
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
// Builds the widgets of the employee dialog and connects them to the registry that holds the
// worker's data. buildForm starts the work: headingRow and cardPage make the top line and the
// card, and cardPage calls the builders of its rows, which store the widgets in members and maps
// for the rest of the class to fill and read. Edits travel the other way, from a widget's signal
// to fieldEdited, patternEdited or a setter of m_registry. Signals that fire only on a person's
// action are connected directly, while those that also fire when code sets a value check m_loading
// first, so that loading a worker is not taken for an edit.
const QString kCodice = Field::codice;
} // namespace

namespace {

// Where a text field of the card stands: its grid, its row, the column of its label (the box is in
// the next one), how many columns the box spans and a fixed width (0: it stretches). The label, the
// length and the case come from the registry's own list of fields.
enum class Grid { Identity, Address, Contacts };
struct Place
{
    // A reference, not a copy, so a row may name only strings that live as long as the table, such
    // as the Field constants; a temporary would be left dangling.
    const QString& field;
    Grid grid;
    int row;
    int column;
    int span;
    int width;
};
// placeFields creates the boxes in the order of these rows, and Qt's default tab order follows
// creation, so moving a row within its grid also moves its place in the tab order. Each field
// named here needs an entry in WorkerInput::specs(). In the Identity grid, columns 0, 1 and 6 to 8
// are taken by the widgets identityRow adds itself.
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

// Searches the registry's list from the start and returns a reference to the first entry for the
// field, which saves kPlaces from repeating labels and lengths.
const WorkerInput::FieldSpec& specOf(const QString& field)
{
    for (const WorkerInput::FieldSpec& s : WorkerInput::specs()) {
        if (s.field == field)
            return s;
    }
    // Reaching this point is undefined behaviour, not a reported error, so a field must be in the
    // registry's list before it is added to kPlaces.
    Q_UNREACHABLE();
}

} // namespace

// Makes the box and registers it in m_edits under its field name, which is also its object name. A
// second call for the same field would replace the first box in the map, though both would stay on
// the form.
QLineEdit* EmployeeForm::addEdit(const QString& field, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setMaxLength(maxLength);
    // textEdited is emitted for typing but not for setText, so filling the box from a record needs
    // no m_loading check here.
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { fieldEdited(field, t); });
    m_edits.insert(field, e);
    return e;
}

QLabel* EmployeeForm::label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, this);
    // With a buddy set, an ampersand in the label's text marks a shortcut key that moves the focus
    // to the buddy.
    l->setBuddy(buddy);
    return l;
}

// Walks the whole table and handles the rows of one grid. The grid arrives as an int because the
// Grid enum is local to this source and the class declaration cannot name it; callers cast with
// int(Grid::...).
void EmployeeForm::placeFields(int grid, QGridLayout* layout)
{
    for (const Place& p : kPlaces) {
        if (int(p.grid) != grid)
            continue;
        const WorkerInput::FieldSpec& spec = specOf(p.field);
        QLineEdit* e = addEdit(p.field, spec.maxLength);
        // Upper and Digits fields get extra treatment as the person types, other kinds only the
        // length limit. For digits the pattern is built from that same limit: a maxLength of 5
        // gives \d{0,5}, which accepts an empty box and up to five digits.
        if (spec.kind == WorkerInput::Kind::Upper)
            upperCaseAsTyped(e);
        else if (spec.kind == WorkerInput::Kind::Digits)
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,%1}").arg(spec.maxLength)), e));
        if (p.width > 0)
            e->setFixedWidth(p.width);
        // The label takes the given column and the box starts in the next one. Field::dug, with
        // column 0 and span 3, has its label in column 0 and its box over columns 1 to 3, which
        // leaves column 4 free for the label of Field::nc.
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
    // Reserves the width of "Inserisci" in the bold font, plus 8 pixels, so the heading line does
    // not shift when the status changes between texts no wider than that.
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
    // The code is shown but cannot be typed, and without a focus policy the box is also skipped by
    // Tab and by mouse clicks.
    codice->setReadOnly(true);
    codice->setFocusPolicy(Qt::NoFocus);
    codice->setFixedWidth(70);
    identity->addWidget(label(QStringLiteral("Codice"), codice), 0, 0);
    identity->addWidget(codice, 0, 1);
    placeFields(int(Grid::Identity), identity);
    m_sesso = new QComboBox(this);
    m_sesso->setObjectName(Field::sesso);
    m_sesso->addItems({ QStringLiteral("M"), QStringLiteral("F") });
    m_sesso->setFixedWidth(60);
    // activated reports a choice made by the person and stays silent on setCurrentIndex, so
    // showing another worker does not come back as an edit. The text of the item is passed on, not
    // its index.
    connect(m_sesso, &QComboBox::activated, this, [this](int i) { fieldEdited(Field::sesso, m_sesso->itemText(i)); });
    m_escludi = new QCheckBox(QStringLiteral("Escludi"), this);
    m_escludi->setObjectName(Field::escludi);
    m_escludi->setToolTip(QStringLiteral("Esclude dai Turni"));
    // clicked is not emitted by setChecked, so no m_loading check is needed. The tick is handed on
    // as the integer 1 or 0, not as a bool.
    connect(
        m_escludi, &QCheckBox::clicked, this, [this](bool on) { fieldEdited(Field::escludi, qlonglong(on ? 1 : 0)); });
    identity->addWidget(label(QStringLiteral("Sesso"), m_sesso), 0, 6);
    identity->addWidget(m_sesso, 0, 7);
    identity->addWidget(m_escludi, 0, 8);
    // Columns 3 and 5 hold the boxes of tcognome and tnome, whose labels are in 2 and 4; these two
    // share the spare width while the other columns keep their size.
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
    // The five contact rows are 0 to 4, so rowCount() is 5 and the stretch goes to an empty row
    // below them. It takes up the spare height and keeps the boxes together at the top.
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
    // Column 0 is kept for the organisation names, so the day at index 0 goes to column 1. The
    // boxes below count their days from 1 to 7 and use that number directly as the column.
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
            // The field name made from organisation and weekday identifies the box: it is the
            // object name, the key in m_pattern and the value passed to patternEdited. The week is
            // not part of it, because the same 14 boxes serve each week of the cycle.
            const QString field = WeeklyPattern::field(org, d);
            auto* combo = new QComboBox(this);
            combo->setObjectName(field);
            for (const QString& s : Support().service)
                combo->addItem(s.trimmed());
            // Wide enough for the longest name ("Mat.Guard.Pom.Guard."): seven side by side still fit 1366 pixels.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            connect(combo, &QComboBox::currentTextChanged, combo, &QComboBox::setToolTip);
            // The index passed on is the position in Support().service, since the items are added
            // in that order and none is left out. Sorting the list or inserting an item here would
            // make patternEdited receive the wrong service.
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
    // The range is set before valueChanged is connected. A new spin box stands at 0 and is moved
    // up to 1 by this call, a change that would otherwise reach the registry as an edit.
    m_weeks->setRange(1, WeeklyPattern::kMaxWeeks);
    m_weeks->setToolTip(QStringLiteral("Settimane della rotazione: lo schema si ripete ogni tante settimane"));
    m_cycleStart = new QDateEdit(this);
    m_cycleStart->setObjectName(Field::inizio);
    m_cycleStart->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_cycleStart->setCalendarPopup(true);
    m_cycleStart->setToolTip(QStringLiteral("Il lunedì in cui comincia la prima settimana della rotazione"));
    m_weekBar = new QTabBar(this);
    m_weekBar->setObjectName(Field::settimana);
    m_weekBar->setDrawBase(false);
    m_weekBar->setExpanding(false);
    // valueChanged also fires on setValue, hence the m_loading check. The tabs and boxes are
    // redrawn from the registry's own rotation, and only when setWeeks accepts the new length.
    connect(m_weeks, &QSpinBox::valueChanged, this, [this](int weeks) {
        if (m_loading || !m_registry.setWeeks(weeks))
            return;
        showCycle(m_registry.rotation());
    });
    connect(m_cycleStart, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_loading)
            m_registry.setCycleStart(d);
    });
    // QTabBar reports -1 when no tab is left and also emits this signal when tabs are added or
    // removed, so both cases are filtered out before m_week changes. m_week must be set before
    // refresh, which then shows the boxes for the chosen week.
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
    // The entries are used by position: 0 and 1 label the two spin boxes, 2 the organisations and
    // 3 the columns. The list needs at least four entries in that order.
    const auto labels = WorkerInput::limitSpecs();
    for (int i = 0; i < 2; ++i) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(i == 0 ? Field::maxturni : Field::maxnotti);
        // The special text replaces the number at the minimum of the range, so 0 has to remain the
        // minimum for "Nessun limite" to appear.
        spin->setRange(0, 99);
        spin->setSpecialValueText(QStringLiteral("Nessun limite"));
        spin->setToolTip(QStringLiteral("0 = nessun limite"));
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int n) {
            if (m_loading)
                return;
            // The setter takes a complete WorkerLimit, so each handler in this box copies the
            // current one, changes its own part and hands the whole back. Starting from an empty
            // WorkerLimit would lose the other limits.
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
        // Keyed by the column number itself, not by its position in kColumns, so the box can be
        // found from a number held in a limit's set of columns.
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

// Reads the record on which the gmemory cursor stands, without moving it. If the table is absent,
// is at its end or holds a blank name, the result is "A" for organisation 0 and "B" for any other
// value.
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
    m_annota->setObjectName(Field::annota);
    // Without this, Tab would insert a tab character in the notes and the keyboard could not move
    // on to the next field.
    m_annota->setTabChangesFocus(true);
    m_annota->setFixedHeight(60);
    // QPlainTextEdit has no signal for typing alone; textChanged also fires when the notes are
    // loaded, so m_loading has to be up during that time. Each change sends the complete text, not
    // just the part that was typed.
    connect(m_annota, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            fieldEdited(Field::annota, m_annota->toPlainText());
    });
    c->addWidget(new QLabel(QStringLiteral(" Annotazioni  "), card));
    c->addWidget(m_annota);
    // The grid is built before the cycle row although it stands below it on the card. Creation
    // sets the default tab order, so Tab reaches the weekday boxes first and then the length and
    // start of the cycle.
    QGridLayout* pattern = patternGrid();
    c->addLayout(cycleRow());
    c->addLayout(pattern);
    c->addWidget(limitsBox());
    return card;
}

// Creates the widgets that other methods reach through member pointers, so it has to run before
// any of them shows or reads a worker. The session's infoBase must already exist, because it is
// dereferenced for the absence and wish pages.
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
    // Connected to accept because reject() is overridden with an empty body: a button tied to it
    // would do nothing, just as Escape does.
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
    // Both pages receive the session's year as it is at this moment; a later change of gs_anno
    // does not reach them through this call.
    m_absences->setWorkYear(m_session.gs_anno);
    m_pages->addTab(m_absences, QStringLiteral("Assenze"));
    // Tooltips are set by page index, which follows the order of the addTab calls: 0 is the card,
    // 1 the absences and 2 the wishes. A page inserted earlier would shift these numbers.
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
