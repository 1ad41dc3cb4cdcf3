/*
 * Builds the windows a work session starts with: the year prompt, the splash and the station
 * settings. The two dialogs edit one shared record, the StationSettings buffer held by Session,
 * and their boxes write to it while the user types. The information base address is the exception:
 * it is written only when typing ends, before an outside save or on closing. Storing the record is
 * a separate, later step, done by confirm() in the first dialog and by closingSequence() in the
 * second. Both dialogs also register the record in the session's open work for as long as they
 * exist.
 */
#include "shell/forms/StationForms.h"

#include "common/forms/Messages.h"
#include "infobase/Location.h"
#include "shell/Mirroring.h"
#include "shell/Session.h"
#include "shell/StationRules.h"
#include "shell/StationSettings.h"
#include "common/forms/FolderChoice.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Pairs with the toLongLong() calls in the edit handlers: 0 is shown as an empty box, and an
// emptied box is read back as 0, so blank and 0 are the same value on the way out and back.
QString blankWhenZero(qint64 v) { return v == 0 ? QString() : QString::number(v); }

QLabel* titleLabel(const QString& text, double scale, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    // The scale multiplies the label's own font size, so the title follows the application font: 9
    // points at 2.0 become 18.
    f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    return l;
}

QLabel* pictureLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("picture"));
    l->setPixmap(QPixmap(QStringLiteral(":/brivo/brivo.png")));
    return l;
}

StationSettings& station(Session& s) { return s.stationSettings(); }

// A save of the station record that failed is said, not passed over: the edits stay in the buffer.
void saveFailed(QWidget* parent, const Error& error)
{
    Messages::failure(parent,
        error,
        Messages::Icon::Exclamation,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
            QStringLiteral("Riprovare più tardi ...") });
}
} // namespace

QLineEdit* makeYearBox(QWidget* parent, qint64 value)
{
    auto* box = new QLineEdit(blankWhenZero(value), parent);
    // The lower bound of 0 also keeps a minus sign from being typed. The box is the validator's
    // parent, so the two are deleted together.
    box->setValidator(new QIntValidator(0, 9999, box));
    box->setMaxLength(4);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return box;
}

SessionStartForm::SessionStartForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("access"));
    setModal(true);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    auto* title = titleLabel(QStringLiteral("Ardesco"), 2.0, frame);
    title->setObjectName(QStringLiteral("title"));
    auto* year = makeYearBox(frame, station(session).integer(Field::gsanno));
    year->setObjectName(QStringLiteral("gsanno"));
    // Runs at every keystroke: typing 2024 stores 2, 20, 202 and then 2024, and clearing the box
    // stores 0. textEdited reports only the user's edits, so text set by the program does not come
    // through here.
    connect(year, &QLineEdit::textEdited, this, [this](const QString& t) {
        station(m_session).set(Field::gsanno, t.trimmed().toLongLong());
    });
    auto* settings = new QPushButton(QStringLiteral("Imposta ..."), frame);
    settings->setObjectName(QStringLiteral("imposta"));
    settings->setToolTip(QStringLiteral("Impostazioni della Stazione di Lavoro"));
    auto* start = new QPushButton(QStringLiteral("Inizio Sessione Lavoro >>"), frame);
    start->setObjectName(QStringLiteral("inizio"));
    start->setToolTip(QStringLiteral("Conferma l'anno e inizia la sessione"));
    // As the default button it answers Enter, so with the focus in the year box the year can be
    // confirmed without the mouse.
    start->setDefault(true);
    // Both buttons end in accept(), so this flag is what tells them apart. Nothing is stored here:
    // a year already typed stays in the buffer, where the settings form finds it.
    connect(settings, &QPushButton::clicked, this, [this] {
        m_settings = true;
        accept();
    });
    connect(start, &QPushButton::clicked, this, [this] {
        // A failed store is reported but does not hold the user back: the form closes either way
        // and the session goes on with the year in the buffer.
        if (auto r = station(m_session).confirm(); !r)
            saveFailed(this, r.error());
        accept();
    });
    m_openWork = session.openWork().add(station(session));

    auto* head = new QHBoxLayout;
    head->addWidget(pictureLabel(frame));
    head->addWidget(title);
    head->addStretch();
    auto* yearRow = new QHBoxLayout;
    auto* yearLabel = new QLabel(QStringLiteral("Anno di Lavoro"), frame);
    yearLabel->setBuddy(year);
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(year);
    yearRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings);
    buttons->addStretch();
    buttons->addWidget(start);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(18, 14, 18, 14);
    inner->addLayout(head);
    inner->addSpacing(10);
    inner->addLayout(yearRow);
    inner->addSpacing(10);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setMinimumWidth(420);
    year->setFocus();
}

SplashForm::SplashForm(Session& session, QWidget* parent)
    // A dialog-type window is kept above the window it belongs to; a plain one is not.
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("topgate"));
    // The selector names this widget, so the colour is not inherited by the frame, the labels and
    // the version box. It has to change together with the object name set above.
    setStyleSheet(QStringLiteral("QWidget#topgate { background-color: #dfe6ee; }"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(3);
    auto* title = titleLabel(QStringLiteral("Ardesco"), 3.0, frame);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(40, 16, 40, 16);
    inFrame->addWidget(title);
    auto* version = new QLineEdit(session.vrelease, this);
    version->setObjectName(QStringLiteral("vrelease"));
    // Read-only and without focus, the box serves as a label, and the keyboard cannot land in it.
    version->setReadOnly(true);
    version->setFocusPolicy(Qt::NoFocus);
    version->setAlignment(Qt::AlignCenter);
    version->setMinimumWidth(version->fontMetrics().horizontalAdvance(session.vrelease) + 40);
    // Title and picture above the centre and the version at the foot: the login, centred over the
    // splash, covers neither.
    auto* layout = new QVBoxLayout(this);
    // The two stretches share the spare height 1 to 9: with 500 pixels to spare, 50 go above the
    // title and 450 between the picture and the version.
    layout->addStretch(1);
    layout->addWidget(frame, 0, Qt::AlignCenter);
    layout->addSpacing(16);
    layout->addWidget(pictureLabel(this), 0, Qt::AlignCenter);
    layout->addStretch(9);
    layout->addWidget(version, 0, Qt::AlignCenter);
    layout->addSpacing(32);
}

StationSettingsForm::StationSettingsForm(Session& session, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("sets"));
    setWindowTitle(QStringLiteral("Stazione di Lavoro"));
    setModal(true);
    auto* grid = new QGridLayout;
    // Grid rows are numbered by hand from 0 to 5 throughout this constructor, so a row inserted in
    // the middle means renumbering those after it, including the label and box pairs added
    // directly.
    addFolderRow(grid,
        0,
        QStringLiteral("Percorso della Base di Informazioni CENTRALE"),
        QStringLiteral("ibpath"),
        QStringLiteral("pickIbpath"),
        QStringLiteral("Seleziona la Base Informativa Centrale"))
        ->setToolTip(QStringLiteral("Cartella della base di informazioni, oppure postgresql://utente@host:porta/base"));
    addFolderRow(grid,
        1,
        QStringLiteral("Percorso Copia di Riserva della Base di Informazioni"),
        QStringLiteral("ibbackup"),
        QStringLiteral("pickIbbackup"),
        QStringLiteral("Seleziona la cartella della Copia di Riserva"));

    // A count of 0 or less is shown as the default, but showing it does not write it to the
    // buffer; only an edit does. Clearing the box stores 0, which appears as the default again the
    // next time the form opens.
    const qint64 kept = station(session).integer(Field::ibbkgen);
    auto* generations = new QLineEdit(QString::number(kept > 0 ? kept : Mirroring::kDefaultGenerations), this);
    generations->setObjectName(QStringLiteral("ibbkgen"));
    generations->setToolTip(
        QStringLiteral("Quante copie complete della base restano nella cartella della copia di riserva"));
    generations->setValidator(new QIntValidator(1, 999, generations));
    generations->setFixedWidth(generations->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    connect(generations, &QLineEdit::textEdited, this, [this](const QString& t) {
        station(m_session).set(Field::ibbkgen, t.trimmed().toLongLong());
    });
    auto* generationsLabel = new QLabel(QStringLiteral("Copie di Riserva da Conservare"), this);
    generationsLabel->setBuddy(generations);
    grid->addWidget(generationsLabel, 2, 0);
    grid->addWidget(generations, 2, 1, Qt::AlignLeft);

    auto* wsname = new QLineEdit(blankWhenZero(station(session).integer(Field::wsname)), this);
    wsname->setObjectName(QStringLiteral("wsname"));
    wsname->setValidator(new QIntValidator(0, 999999, wsname));
    wsname->setFixedWidth(wsname->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    connect(wsname, &QLineEdit::textEdited, this, [this](const QString& t) {
        station(m_session).set(Field::wsname, t.trimmed().toLongLong());
    });
    auto* wsLabel = new QLabel(QStringLiteral("Numero Stazione di Lavoro"), this);
    wsLabel->setBuddy(wsname);
    grid->addWidget(wsLabel, 3, 0);
    grid->addWidget(wsname, 3, 1, Qt::AlignLeft);

    auto* year = makeYearBox(this, station(session).integer(Field::gsanno));
    year->setObjectName(QStringLiteral("gsanno"));
    connect(year, &QLineEdit::textEdited, this, [this](const QString& t) {
        station(m_session).set(Field::gsanno, t.trimmed().toLongLong());
    });
    auto* yearLabel = new QLabel(QStringLiteral("Anno di Lavoro"), this);
    yearLabel->setBuddy(year);
    grid->addWidget(yearLabel, 4, 0);
    grid->addWidget(year, 4, 1, Qt::AlignLeft);

    addFolderRow(grid,
        5,
        QStringLiteral("Cartella di Appoggio Elaborazioni"),
        QStringLiteral("garbage"),
        QStringLiteral("pickGarbage"),
        QStringLiteral("Seleziona la Cartella di Appoggio"));

    // The ampersand makes X the button's mnemonic, so the caption spells out the very shortcut
    // that presses it.
    auto* close = new QPushButton(QStringLiteral("Alt+&X"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiude"));
    connect(close, &QPushButton::clicked, this, &StationSettingsForm::closeWithSequence);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(760);
    // An address still being typed goes to the record, when acceptable, before a save from outside.
    m_openWork = session.openWork().add(station(session),
        { [this] {
             // The pointer is used without a check, so the name must stay equal to the one given
             // to addFolderRow() above. A refused address is dropped silently here, and the save
             // goes on with the address the buffer already had.
             if (const QLineEdit* address = findChild<QLineEdit*>(QStringLiteral("ibpath")); address->isModified())
                 (void)storeAddress(address->text());
         },
            {} });
}

QLineEdit* StationSettingsForm::addFolderRow(QGridLayout* grid,
    int row,
    const QString& label,
    const QString& field,
    const QString& pickName,
    const QString& tip)
{
    const bool address = field == QLatin1String("ibpath");
    // A stored address is shown without any password an older version may have kept.
    auto* edit = new QLineEdit(address ? station(m_session).shownAddress() : station(m_session).text(field), this);
    // The field name does double duty: it is the widget's object name and the key under which the
    // text is read from and written to the station record.
    edit->setObjectName(field);
    if (address) {
        // Into the buffer only when typing is done and the address is acceptable: a half-typed
        // "user:secret@" must never reach the station record, not even through the close box.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // The box may show less than the stored address, so text the user has not touched must
            // not be written back just because the focus moved on. A refusal is not reported here:
            // the box stays marked as modified, and closeWithSequence() tries again and shows the
            // error.
            if (edit->isModified())
                (void)storeAddress(edit->text());
        });
    } else {
        // The field name is captured by value because the handler outlives this call and its
        // reference parameter.
        connect(
            edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { station(m_session).set(field, t); });
    }
    auto* pick = new QToolButton(this);
    pick->setObjectName(pickName);
    pick->setToolTip(tip);
    pick->setIcon(QIcon(QStringLiteral(":/imago/folder.png")));
    pick->setAutoRaise(false);
    connect(pick, &QToolButton::clicked, this, [this, edit, field] { chooseFolder(edit, field); });
    auto* l = new QLabel(label, this);
    l->setBuddy(edit);
    grid->addWidget(l, row, 0);
    auto* h = new QHBoxLayout;
    h->addWidget(edit, 1);
    h->addWidget(pick);
    grid->addLayout(h, row, 1);
    return edit;
}

void StationSettingsForm::chooseFolder(QLineEdit* edit, const QString& field)
{
    QString start = edit->text().trimmed();
    // An empty box or a database address names no folder to open the chooser at, so the current
    // one is used.
    if (start.isEmpty() || Location::isPostgresUri(start))
        start = QDir::currentPath();
    QString chosen = FolderChoice::choose(this, QStringLiteral("Scegliere la cartella"), Location::folderPath(start));
    // A cancelled choice gives the current folder, normally the program folder.
    if (chosen.isEmpty())
        chosen = QDir::currentPath();
    const QString text = StationRules::folderText(chosen);
    // setText() does not emit textEdited, so the buffer has to be set explicitly. It also clears
    // the modified mark, which keeps closeWithSequence() from passing the chosen folder through
    // storeAddress() as if it had been typed.
    station(m_session).set(field, text);
    edit->setText(text);
}

Result<void> StationSettingsForm::storeAddress(const QString& typed) { return station(m_session).setAddress(typed); }

void StationSettingsForm::closeWithSequence()
{
    // The address is settled first: if it is refused, the form stays open with the text still in
    // the box, and neither the session's year nor the stored record has been touched.
    if (const QLineEdit* address = findChild<QLineEdit*>(QStringLiteral("ibpath")); address->isModified()) {
        if (auto stored = storeAddress(address->text()); !stored) {
            Messages::stop(this, stored.error());
            return;
        }
    }
    StationSettings& settings = station(m_session);
    // The session keeps its own copy of the year, taken before the store, so it is up to date even
    // when the store fails.
    m_session.gs_anno = int(settings.integer(Field::gsanno));
    if (auto r = settings.closingSequence(); !r)
        saveFailed(this, r.error());
    accept();
}

namespace Forms {

void runSessionStart(Session& session, QWidget* parent)
{
    bool settings = false;
    {
        // The block destroys the first form, and its open work registration with it, before the
        // settings form registers the same record. The choice is therefore copied out while the
        // form still exists.
        SessionStartForm form(session, parent);
        form.exec();
        settings = form.settingsChosen();
    }
    if (settings)
        runStationSettings(session, parent);
}

QWidget* showSplash(Session& session, QWidget* mainWindow)
{
    // The main window, as parent, deletes the splash. Unlike the two dialogs it does not wait for
    // the user: the call returns at once, and the pointer lets the caller close it earlier.
    auto* splash = new SplashForm(session, mainWindow);
    splash->showMaximized();
    return splash;
}

void runStationSettings(Session& session, QWidget* parent)
{
    StationSettingsForm form(session, parent);
    form.exec();
}

} // namespace Forms
