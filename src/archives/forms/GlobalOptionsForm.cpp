/*
 * Builds the dialog that edits the shared options record in place. The constructor fills each box
 * from m_options before connecting its change signal, so opening the form writes nothing; after
 * that, an edit goes straight into m_options. Storage is reached only in closeExit, where the
 * button, Esc and the window's close box meet and which does its work once. ShiftValueBox is the
 * number field used for the shift values: it keeps a double beside its text and swaps between a
 * plain and a grouped form as focus comes and goes.
 */
#include "archives/forms/GlobalOptionsForm.h"

#include "access/Rights.h"
#include "access/UserAccounts.h"
#include "archives/AbsenceArchive.h"
#include "archives/GlobalOptionFields.h"
#include "archives/ShiftValue.h"
#include "archives/forms/ArchiveWidgets.h"
#include "infobase/SchemaNames.h"
#include "reports/MonthHours.h"
#include "common/forms/CommandButton.h"
#include "common/forms/Messages.h"
#include "roster/CardVersions.h"
#include "roster/RosterCheck.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace ArchiveWidgets;

// The number lives in m_value and the text is only one of its two renderings. Typing updates
// m_value when the text parses, and valueEdited tells the form.
ShiftValueBox::ShiftValueBox(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    // Accepts up to eight digits, then optionally a comma or point with up to two decimals:
    // "12345678,90" can be typed, a ninth whole digit cannot. The pattern has no room for group
    // separators; grouped text can still be shown because setText is not filtered by a validator.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}([.,]\\d{0,2})?")), this));
    // Sized for the widest value the validator admits, eight whole digits in groups plus two
    // decimals, with 24 pixels to spare.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("99 999 999.99")) + 24);
    // textEdited fires for the user's typing but not for setText, so the reformatting on focus
    // changes never comes back here as an edit. Text that does not parse leaves the last good
    // value in m_value.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        double v = 0;
        if (ShiftValue::parse(text, v)) {
            m_value = v;
            emit valueEdited(v);
        }
    });
}

// Sets the value from code without emitting valueEdited. The rendering follows the focus, so a box
// being edited is not switched to grouped text under the cursor.
void ShiftValueBox::setValue(double value)
{
    m_value = value;
    setText(hasFocus() ? ShiftValue::edited(value) : ShiftValue::shown(value));
}

// Goes back to the plain form before editing starts, since the validator would refuse further
// typing in a text with group separators.
void ShiftValueBox::focusInEvent(QFocusEvent* event)
{
    setText(ShiftValue::edited(m_value));
    QLineEdit::focusInEvent(event);
    // Has to follow setText, which drops any selection. With everything selected, the first key
    // typed replaces the old value.
    selectAll();
}

// Rebuilds the text from m_value, not from what was typed, so an entry that did not parse is
// replaced by the last accepted value.
void ShiftValueBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    setText(ShiftValue::shown(m_value));
}

// m_openWork registers m_options by reference, so the header must keep declaring m_options first:
// members are built in that order and destroyed in reverse, and the registration goes before the
// object it refers to.
GlobalOptionsForm::GlobalOptionsForm(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_options(*session.table(Table::gmemory))
    , m_openWork(session.openWork().add(m_options))
{
    setObjectName(QStringLiteral("gsets"));
    setWindowTitle(QStringLiteral("Configurazioni e Personalizzazioni GLOBALI"));
    setModal(true);

    auto* names = new QFormLayout;
    // The first string of each pair is both the field read and written in the record and the
    // widget's object name.
    for (const auto& [field, label] : { std::pair { "orga", " Organizzazione/Azienda/Clinica: A " },
             std::pair { "orga01", " Organizzazione/Azienda/Clinica: B" } }) {
        const QString name = QString::fromLatin1(field);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(60);
        edit->setMinimumWidth(320);
        edit->setText(m_options.text(name));
        // name is captured by value because the loop variable is gone by the time the user types.
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& t) { m_options.set(name, t); });
        names->addRow(QString::fromUtf8(label), edit);
    }

    // Makes one group of five value boxes. The field name is the prefix joined to the kind, so
    // "n_" and "matg" give "n_matg"; the two calls below cover ten fields.
    auto valueGroup = [this](const QString& title, const QString& prefix) {
        auto* group = new QGroupBox(title, this);
        // The prefix also decides the group's object name: "n_" gives "feriale", any other prefix
        // "festivo".
        group->setObjectName(prefix == QLatin1String("n_") ? QStringLiteral("feriale") : QStringLiteral("festivo"));
        auto* form = new QFormLayout(group);
        const std::pair<const char*, const char*> kinds[] = { { "matg", "Mattino Guardia" },
            { "mats", "Mattino Servizio" },
            { "pomg", "Pomeriggio Guardia" },
            { "poms", "Pomeriggio Servizio" },
            { "notg", "Notte Guardia" } };
        for (const auto& [kind, label] : kinds) {
            const QString field = prefix + QString::fromLatin1(kind);
            auto* box = new ShiftValueBox(group);
            box->setObjectName(field);
            box->setValue(m_options.value(field));
            // Each parsed keystroke reaches the record at once, so closing the form while a box
            // still has the focus loses nothing.
            connect(box, &ShiftValueBox::valueEdited, this, [this, field](double v) { m_options.set(field, v); });
            form->addRow(QString::fromLatin1(label), box);
        }
        return group;
    };
    auto* values = new QHBoxLayout;
    values->addWidget(valueGroup(QStringLiteral(" FERIALE "), QStringLiteral("n_")));
    values->addWidget(valueGroup(QStringLiteral(" FESTIVO "), QStringLiteral("h_")));

    // When each shift begins and ends, per organisation: the phone calendars and the rest checks use them.
    const ShiftTimes times = m_options.shiftTimes();
    // Makes the grid of start and end times for one organisation, 1 or 2. Capturing times by
    // reference is fine only because the lambda is called inside this constructor and never
    // stored.
    auto timeGroup = [this, &times](const QString& title, int organisation) {
        auto* group = new QGroupBox(title, this);
        group->setObjectName(organisation == 2 ? QStringLiteral("orari01") : QStringLiteral("orari"));
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("dalle"), group), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("alle"), group), 0, 2);
        const std::pair<ShiftTimes::Kind, const char*> kinds[] = { { ShiftTimes::Kind::Morning, "Mattino" },
            { ShiftTimes::Kind::Afternoon, "Pomeriggio" },
            { ShiftTimes::Kind::Night, "Notte" } };
        int row = 1;
        for (const auto& [kind, label] : kinds) {
            auto* caption = new QLabel(QString::fromLatin1(label), group);
            grid->addWidget(caption, row, 0);
            // Each entry pairs the name of a record field with its present time, the start first,
            // so that column 1 is the start and column 2 the end.
            const std::pair<QString, QTime> ends[]
                = { { ShiftTimes::startField(organisation, kind), times.start(organisation, kind) },
                      { ShiftTimes::endField(organisation, kind), times.end(organisation, kind) } };
            int column = 1;
            for (const auto& [field, time] : ends) {
                // The time is given at construction, before timeChanged is connected, so showing
                // it does not count as a change.
                auto* box = new QTimeEdit(time, group);
                box->setObjectName(field);
                box->setDisplayFormat(QStringLiteral("HH:mm"));
                // Lets the hour step from 23 on to 00 and back, which is handy for shifts that run
                // past midnight.
                box->setWrapping(true);
                // A label has a single buddy, so the row's caption goes with the start box.
                if (column == 1)
                    caption->setBuddy(box);
                // The init-capture copies the field name: a structured binding cannot be captured
                // directly before C++20, and the array it refers to does not outlive the loop.
                connect(box, &QTimeEdit::timeChanged, this, [this, name = field](QTime t) {
                    m_options.setShiftTime(name, t);
                });
                grid->addWidget(box, row, column++);
            }
            ++row;
        }
        return group;
    };
    auto* hours = new QHBoxLayout;
    hours->addWidget(timeGroup(QStringLiteral(" ORARI A "), 1));
    hours->addWidget(timeGroup(QStringLiteral(" ORARI B "), 2));
    auto* hoursNote
        = new QLabel(QStringLiteral("Un turno che termina prima del suo inizio finisce il giorno dopo."), this);

    // The limit of the roster check: a warning, never a refusal.
    auto* nights = new QSpinBox(this);
    nights->setObjectName(RosterCheck::maxNightsField());
    nights->setRange(1, 31);
    // A stored number outside 1 to 31 is clamped by the box. As the signal is connected only
    // afterwards, the clamped number is shown but not written back.
    nights->setValue(RosterCheck::maxNights(m_options.record()));
    connect(nights, &QSpinBox::valueChanged, this, [this](int n) { m_options.set(RosterCheck::maxNightsField(), n); });
    auto* nightsLabel = new QLabel(QStringLiteral("&Notti di fila al massimo (Verifica Turni):"), this);
    nightsLabel->setBuddy(nights);
    auto* nightsRow = new QHBoxLayout;
    nightsRow->addWidget(nightsLabel);
    nightsRow->addWidget(nights);
    nightsRow->addSpacing(24);
    // The night hours of the month's hours are those inside this window.
    const std::pair<QString, QTime> window[] = { { Field::ti_fnot, MonthHours::nightStart(m_options.record()) },
        { Field::tf_fnot, MonthHours::nightEnd(m_options.record()) } };
    // A plain loop variable with a copied field, so that the lambda below can capture the name by
    // value.
    for (const auto& entry : window) {
        const QString field = entry.first;
        auto* box = new QTimeEdit(entry.second, this);
        box->setObjectName(field);
        box->setDisplayFormat(QStringLiteral("HH:mm"));
        box->setWrapping(true);
        connect(box, &QTimeEdit::timeChanged, this, [this, field](QTime t) { m_options.setShiftTime(field, t); });
        // The start box carries the caption for the pair and the end box only "alle", because all
        // of them sit in the same row as the nights limit.
        auto* label = new QLabel(
            field == Field::ti_fnot ? QStringLiteral("&Fascia notturna (Ore del Mese) dalle") : QStringLiteral("alle"),
            this);
        label->setBuddy(box);
        nightsRow->addWidget(label);
        nightsRow->addWidget(box);
    }
    nightsRow->addStretch();

    // Which kinds of absence keep a worker off the card; the others are duties beside it.
    auto* away = new QGroupBox(QStringLiteral(" ASSENZE: tipi che tengono il turnista fuori dalla scheda "), this);
    away->setObjectName(AbsenceArchive::awayKindsField());
    auto* awayGrid = new QGridLayout(away);
    const QStringList kinds = AbsenceArchive::kinds();
    const QStringList counted = AbsenceArchive::awayKinds(m_options.record());
    QVector<QCheckBox*> boxes;
    for (int i = 0; i < kinds.size(); ++i) {
        auto* box = new QCheckBox(kinds.at(i), away);
        // The object names count from 2: the first kind is "assenza2", the second "assenza3".
        box->setObjectName(QStringLiteral("assenza%1").arg(i + 2));
        // Kinds are matched by their text, and the same text is read back from the boxes when
        // saving the choice, so a box must show the kind exactly as kinds() gives it.
        box->setChecked(counted.contains(kinds.at(i)));
        // Three boxes to a row: the fifth, i = 4, lands in row 1, column 1.
        awayGrid->addWidget(box, i / 3, i % 3);
        boxes << box;
    }
    // A second loop is needed because each lambda copies the list of boxes when it is connected.
    // Connecting in the loop above would leave the earlier boxes with an incomplete list, and a
    // click on one would drop the later kinds.
    for (QCheckBox* box : std::as_const(boxes)) {
        // Any toggle rewrites the whole list of chosen kinds, in the order of kinds().
        connect(box, &QCheckBox::toggled, this, [this, boxes] {
            QStringList chosen;
            for (const QCheckBox* b : boxes) {
                if (b->isChecked())
                    chosen << b->text();
            }
            m_options.set(AbsenceArchive::awayKindsField(), AbsenceArchive::awayKindsText(chosen));
        });
    }

    // The planner: whether it covers the service slots too, how long it searches, the weights of its
    // aims and its threads; a box shows the default while none is set.
    auto* planner = new QGroupBox(QStringLiteral(" PIANIFICATORE "), this);
    planner->setObjectName(QStringLiteral("pianificatore"));
    auto* plannerGrid = new QGridLayout(planner);
    const std::pair<QString, const char*> captions[] = { { Field::copriserv, "Copri anche i &Servizi" },
        { Field::pianosec, "&Tempo massimo (secondi)" },
        { Field::pianothr, "Calcoli in para&llelo (thread)" },
        { Field::peso_cambio, "Peso di un turno cam&biato" },
        { Field::peso_equil, "Peso dell'&equilibrio" },
        { Field::peso_desid, "Peso di un &desiderio" } };
    int place = 0;
    for (const auto& entry : captions) {
        const QString field = entry.first;
        // Each field listed above must be one that find() knows, since the result is dereferenced
        // straight away.
        const GlobalOptionFields::Option* option = GlobalOptionFields::find(field);
        const QString caption = QString::fromUtf8(entry.second);
        // Fills downwards, three to a block, and each block takes two columns plus a gap. The
        // fifth entry, place = 4, gets row 1 and column 3.
        const int row = place % 3, column = place / 3 * 3;
        ++place;
        if (option->kind == GlobalOptionFields::Kind::Flag) {
            auto* box = new QCheckBox(caption, planner);
            box->setObjectName(field);
            // The state is read from the displayed text, so this test depends on shown() giving
            // exactly "sì" for a flag that is on.
            box->setChecked(GlobalOptionFields::shown(m_options.record(), *option) == QStringLiteral("sì"));
            connect(box, &QCheckBox::toggled, this, [this, field](bool on) { m_options.set(field, on ? 1 : 0); });
            // A check box carries its own caption, so it spans the label and box columns of its
            // block.
            plannerGrid->addWidget(box, row, column, 1, 2);
            continue;
        }
        auto* box = new QSpinBox(planner);
        box->setObjectName(field);
        // The limits come from the option's own entry and must be set before the value, which
        // would otherwise be clamped to the default range of 0 to 99.
        box->setRange(option->low, option->high);
        box->setValue(GlobalOptionFields::count(m_options.record(), *option));
        connect(box, &QSpinBox::valueChanged, this, [this, field](int n) { m_options.set(field, n); });
        auto* label = new QLabel(caption, planner);
        label->setBuddy(box);
        plannerGrid->addWidget(label, row, column);
        plannerGrid->addWidget(box, row, column + 1);
    }
    // Column 2 is the empty gap between the two blocks; it takes up the spare width.
    plannerGrid->setColumnMinimumWidth(2, 24);
    plannerGrid->setColumnStretch(2, 1); // the boxes keep their own width
    // Who may close and reopen a month besides the administrator.
    auto* closing = new QComboBox(this);
    closing->setObjectName(Field::chiusura);
    closing->addItems(GlobalOptionFields::closingChoices());
    // The list index is itself the stored value, 0 or 1, so the order of closingChoices() must not
    // change without converting the records.
    closing->setCurrentIndex(CardVersions::modifyRightMayClose(m_options.record()) ? 1 : 0);
    connect(closing, &QComboBox::currentIndexChanged, this, [this](int i) { m_options.set(Field::chiusura, i); });
    // Other users see the setting but cannot change it, whatever their right to modify.
    if (!UserAccounts::isAdministrator(session.gs_username)) {
        closing->setEnabled(false);
        closing->setToolTip(GlobalOptionFields::kAdministratorOnly);
    }
    auto* closingLabel = new QLabel(QStringLiteral("Chiusura dei &Mesi:"), this);
    closingLabel->setBuddy(closing);
    auto* closingRow = new QHBoxLayout;
    closingRow->addWidget(closingLabel);
    closingRow->addWidget(closing);
    closingRow->addStretch();

    auto* version = new QLabel(kVersion, this);
    version->setObjectName(QStringLiteral("Version"));
    auto* close
        = Commands::button(this, QStringLiteral("CloseExit"), QLatin1Char('X'), QStringLiteral("Termina e Chiudi "));
    close->setText(QStringLiteral("Alt+&X "));
    connect(close, &QPushButton::clicked, this, &GlobalOptionsForm::closeExit);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(version);
    bottom->addStretch();
    bottom->addWidget(close);

    // Without the right to modify, as brivo-cli: the options are shown, never changed.
    QLabel* readOnly = nullptr;
    // Has to run after all the boxes exist, because findChildren sees only the widgets already
    // created. The search goes through nested groups, so the value and time boxes inside them are
    // reached too.
    if (!session.gs_modify()) {
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->setReadOnly(true);
        // The common base class covers both the number boxes and the time boxes.
        for (QAbstractSpinBox* s : findChildren<QAbstractSpinBox*>())
            s->setReadOnly(true);
        // A switch has no read-only state of its own: it is shown as it stands, greyed.
        for (QCheckBox* c : findChildren<QCheckBox*>())
            c->setEnabled(false);
        // Applies to the administrator as well when the right to modify is missing.
        closing->setEnabled(false);
        readOnly = new QLabel(
            QStringLiteral("Sola consultazione. ") + Rights::refusal(session.gs_username, Rights::Modify), this);
        readOnly->setObjectName(QStringLiteral("ReadOnly"));
        readOnly->setWordWrap(true);
    }

    auto* layout = new QVBoxLayout(this);
    if (readOnly)
        layout->addWidget(readOnly);
    layout->addLayout(names);
    layout->addLayout(values);
    layout->addLayout(hours);
    layout->addWidget(hoursNote);
    layout->addLayout(nightsRow);
    layout->addWidget(away);
    layout->addWidget(planner);
    layout->addLayout(closingRow);
    layout->addLayout(bottom);
    // Comes last, so that the hint already counts every row, including the read-only notice when
    // there is one.
    setFixedSize(sizeHint());
}

// Saves and closes, once. A failed save is reported but does not keep the form open, and accept()
// runs in both cases, so the dialog's result code says nothing about the save: saved() does.
void GlobalOptionsForm::closeExit()
{
    if (m_closing)
        return;
    // Set before saving, so that another request to close, arriving while the failure message is
    // up or the dialog is being taken down, does not save again.
    m_closing = true;
    if (auto r = m_options.save(); r) {
        m_saved = true;
    } else {
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            kUserTitle,
            { QStringLiteral("Registrazione modifiche momentaneamente non possibile."), kRetry });
    }
    accept();
}

// Replaces QDialog's own handling, which would go through reject(). If closeExit has already run,
// the call returns at once and the event is simply accepted.
void GlobalOptionsForm::closeEvent(QCloseEvent* event)
{
    closeExit();
    event->accept();
}
