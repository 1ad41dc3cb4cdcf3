/*
 * Opens the station and its information base at start-up and guides the user when either fails.
 * openStationAtStart makes one attempt to repair a damaged station file; openInfoBaseAtStart shows
 * the first-day form as long as no base is found. Each of that form's three choices runs a
 * FirstDayBaseDialog, whose confirm() hands the work to Setup, leaves a closing message in done()
 * and accepts only on success. The form is then accepted in turn, and control goes back to the
 * loop, which reads the station again before it retries the base.
 */
#include "shell/forms/FirstDayForm.h"

#include "access/UserAccounts.h"
#include "access/forms/AccessWidgets.h"
#include "common/forms/CommandButton.h"
#include "common/forms/Messages.h"
#include "infobase/Location.h"
#include "infobase/Schema.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "common/forms/FolderChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Wrapping matters because these texts are whole sentences: an unwrapped label would ask for the
// width of its full line and stretch the dialog.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Gives the display form of a place for messages. Text that Location cannot resolve comes back
// unchanged, so the user still sees what was typed.
QString shownPlace(const QString& ibpath, const QString& programFolder)
{
    auto loc = Location::fromIbpath(ibpath, programFolder);
    return loc ? loc->display : ibpath;
}

} // namespace

// The error is needed only while the form is built: its message is copied into a label and no
// reference to it is kept.
FirstDayForm::FirstDayForm(Session& session, const Error& why, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    // Help::sectionFor finds the guide's section by this name. The dialogs opened from here have
    // names of their own in the same table, and all four lead to "primo-avvio".
    setObjectName(QStringLiteral("primoavvio"));
    setWindowTitle(QStringLiteral("Brivo - Primo avvio"));
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("Questa stazione non trova la sua base di informazioni."), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);
    auto* reason = note(why.message, this);
    reason->setObjectName(QStringLiteral("motivo"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(reason);
    // Not a first start: the base the station names may only be out of reach for now (a network
    // share not mounted), and a new one would split the site in two.
    if (!session.memory().trimmed(Field::ibpath).isEmpty()) {
        auto* named = note(QStringLiteral("La stazione indica già questa base: se è su un disco di rete, "
                                          "verificare che sia raggiungibile prima di crearne una nuova."),
            this);
        named->setObjectName(QStringLiteral("avviso"));
        layout->addWidget(named);
    }
    layout->addSpacing(8);
    layout->addWidget(note(QStringLiteral("Come cominciare:"), this));

    // One row per choice: object name, caption with its Alt letter, explanation and the method the
    // button runs. A new choice needs a row here and a member function of the same signature.
    const struct
    {
        const char* name;
        const char* caption;
        const char* text;
        void (FirstDayForm::*run)();
    } choices[] = {
        { "crea",
            "&Crea una nuova base qui ...",
            "Una base vuota in una cartella condivisa dalle stazioni o su un server PostgreSQL, con i nomi delle "
            "due organizzazioni e l'utente AMMINISTRATORE.",
            &FirstDayForm::create },
        { "usa",
            "&Usa una base esistente ...",
            "La base che le altre stazioni usano già: la sua cartella o il suo indirizzo PostgreSQL.",
            &FirstDayForm::useExisting },
        { "demo",
            "Base &dimostrativa",
            "Una base di prova nella cartella del programma, con turnisti, festività e la scheda del mese.",
            &FirstDayForm::demo },
    };
    auto* grid = new QFormLayout;
    grid->setHorizontalSpacing(14);
    for (const auto& c : choices) {
        // Captions and explanations go through fromUtf8 because they are plain char literals with
        // accented letters, as in "festività"; the object names are pure ASCII, so fromLatin1 is
        // enough for them.
        auto* b = new QPushButton(QString::fromUtf8(c.caption), this);
        b->setObjectName(QString::fromLatin1(c.name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // start one of these choices without a deliberate click.
        b->setAutoDefault(false);
        b->setMinimumWidth(230);
        // connect copies the member pointer, so the connection outlives the local choices array.
        connect(b, &QPushButton::clicked, this, c.run);
        auto* text = note(QString::fromUtf8(c.text), this);
        text->setMinimumWidth(360);
        grid->addRow(b, text);
    }
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(
        note(QStringLiteral("Poi si accede: a una base nuova come AMMINISTRATORE, con la password scelta qui."), this));

    QPushButton* leave
        = Commands::button(this, QStringLiteral("esci"), QLatin1Char('X'), QStringLiteral("Chiude il programma"));
    // Leaving rejects the form, which openInfoBaseAtStart turns into exit code 0.
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(leave);
    layout->addLayout(buttons);
}

void FirstDayForm::create()
{
    // The three choices share this course: a cancelled dialog returns to the form so another
    // choice can be made, and a confirmed one closes both. The dialog is still alive on the stack
    // after exec(), so done() can be read from it.
    FirstDayBaseDialog d(m_session, FirstDayBaseDialog::Kind::Create, this);
    if (d.exec() != QDialog::Accepted)
        return;
    Messages::show(this, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"), d.done());
    accept();
}

void FirstDayForm::useExisting()
{
    FirstDayBaseDialog d(m_session, FirstDayBaseDialog::Kind::UseExisting, this);
    if (d.exec() != QDialog::Accepted)
        return;
    Messages::show(this, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"), d.done());
    accept();
}

void FirstDayForm::demo()
{
    FirstDayBaseDialog d(m_session, FirstDayBaseDialog::Kind::Demo, this);
    if (d.exec() != QDialog::Accepted)
        return;
    Messages::show(this, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"), d.done());
    accept();
}

// The kind decides which boxes exist. Those it does not need stay null: m_place for Demo, m_orga
// and m_orga01 for all but Create, both password boxes for UseExisting. confirm() relies on the
// same split, so the conditions here and there must change together.
FirstDayBaseDialog::FirstDayBaseDialog(Session& session, Kind kind, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_kind(kind)
{
    setModal(true);
    auto* form = new QFormLayout;
    auto* layout = new QVBoxLayout(this);
    QString explain;
    switch (kind) {
    case Kind::Create:
        setObjectName(QStringLiteral("nuovabase"));
        setWindowTitle(QStringLiteral("Crea una nuova base"));
        explain = QStringLiteral("La cartella della nuova base (condivisa, perché le altre stazioni la usino) "
                                 "o l'indirizzo postgresql://utente@host:porta/base di un server.");
        break;
    case Kind::UseExisting:
        setObjectName(QStringLiteral("basesistente"));
        setWindowTitle(QStringLiteral("Usa una base esistente"));
        explain = QStringLiteral("La cartella della base che le altre stazioni usano, o il suo indirizzo "
                                 "postgresql://utente@host:porta/base. Nulla viene creato.");
        break;
    case Kind::Demo:
        setObjectName(QStringLiteral("basedemo"));
        setWindowTitle(QStringLiteral("Base dimostrativa"));
        explain = QStringLiteral("Una base di prova nella cartella del programma, %1, con turnisti, festività "
                                 "e la scheda del mese corrente.")
                      .arg(QDir::toNativeSeparators(session.programFolder()));
        break;
    }
    layout->addWidget(note(explain, this));

    if (kind != Kind::Demo) {
        m_place = new QLineEdit(this);
        m_place->setObjectName(QStringLiteral("ibpath"));
        m_place->setMinimumWidth(380);
        // Only a new base starts with a proposed place, taken from the session; for an existing
        // one the box stays empty and shows the placeholder.
        if (kind == Kind::Create)
            m_place->setText(Location::shown(session.gs_infopath));
        m_place->setPlaceholderText(QStringLiteral("cartella o postgresql://utente@host:porta/base"));
        auto* pick = new QToolButton(this);
        pick->setObjectName(QStringLiteral("sfoglia"));
        pick->setToolTip(QStringLiteral("Sceglie la cartella"));
        pick->setIcon(QIcon(QStringLiteral(":/imago/folder.png")));
        connect(pick, &QToolButton::clicked, this, [this] {
            // A PostgreSQL address is no folder to start browsing from, so the home folder stands
            // in for it.
            const QString start = Location::isPostgresUri(m_place->text()) ? QDir::homePath() : m_place->text();
            const QString chosen
                = FolderChoice::choose(this, QStringLiteral("Cartella della base di informazioni"), start);
            // An empty choice leaves the box as it was, so a typed address is not lost.
            if (!chosen.isEmpty())
                m_place->setText(QDir::toNativeSeparators(chosen));
        });
        auto* row = new QHBoxLayout;
        row->addWidget(m_place, 1);
        row->addWidget(pick);
        form->addRow(QStringLiteral("Cartella o indirizzo"), row);
    }
    if (kind == Kind::Create) {
        // A default-constructed InitOptions supplies the proposed names, so they are defined in
        // one place.
        const InitOptions defaults;
        m_orga = new QLineEdit(defaults.orga, this);
        m_orga->setObjectName(QStringLiteral("orga"));
        m_orga01 = new QLineEdit(defaults.orga01, this);
        m_orga01->setObjectName(QStringLiteral("orga01"));
        form->addRow(QStringLiteral("Organizzazione A"), m_orga);
        form->addRow(QStringLiteral("Organizzazione B"), m_orga01);
    }
    if (kind != Kind::UseExisting) {
        m_password = AccessWidgets::passwordBox(this, QStringLiteral("password"));
        m_again = AccessWidgets::passwordBox(this, QStringLiteral("password2"));
        form->addRow(QStringLiteral("Utente"), new QLabel(UserAccounts::kAdministrator, this));
        form->addRow(QStringLiteral("Password"), m_password);
        form->addRow(QStringLiteral("Ripetere la password"), m_again);
    }
    // The form layout was created without a parent; it is handed over here, once its rows are
    // complete.
    layout->addLayout(form);

    QPushButton* ok = Commands::button(this,
        QStringLiteral("conferma"),
        QLatin1Char('C'),
        kind == Kind::UseExisting ? QStringLiteral("Questa stazione userà la base indicata")
                                  : QStringLiteral("Crea la base e vi punta questa stazione"));
    QPushButton* cancel
        = Commands::button(this, QStringLiteral("annulla"), QLatin1Char('X'), QStringLiteral("Annulla"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &FirstDayBaseDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

void FirstDayBaseDialog::confirm()
{
    const QString home = m_session.programFolder();
    // Demo has no place box, hence the null test. The place is trimmed, so blanks around a pasted
    // path or address do not become part of it.
    const QString place = m_place ? m_place->text().trimmed() : QString();
    if (m_kind != Kind::UseExisting) {
        // The passwords are compared exactly as typed, blanks included. On a mismatch only the
        // repetition is cleared, and the first box keeps its text.
        if (m_password->text() != m_again->text()) {
            Messages::stop(this, QStringLiteral("Le due password non coincidono: nulla è stato creato."));
            m_again->clear();
            m_again->setFocus();
            return;
        }
        // Two empty boxes match each other, so emptiness needs its own test. Trimming serves this
        // test alone: three blanks are refused, while " abc " passes and goes to Setup with its
        // blanks.
        if (m_password->text().trimmed().isEmpty()) {
            Messages::stop(this, QStringLiteral("La password dell'amministratore non può essere vuota."));
            m_password->setFocus();
            return;
        }
    }
    if (m_kind == Kind::Create) {
        if (place.isEmpty()) {
            Messages::stop(this, QStringLiteral("Indicare la cartella o l'indirizzo della base di informazioni."));
            return;
        }
        InitOptions o;
        o.ibpath = place;
        o.adminPassword = m_password->text();
        o.orga = m_orga->text();
        o.orga01 = m_orga01->text();
        // A failure returns without accept(), so the dialog stays open with its boxes filled for
        // another try. Refused adds a pointer to the other choice, for a user who meant to join an
        // existing base.
        if (auto r = Setup::initInfoBase(home, o); !r) {
            QStringList lines { r.message() };
            if (r.kind() == ErrorKind::Refused)
                lines << QStringLiteral("Per lavorare su quella base scegliere \"Usa una base esistente ...\".");
            Messages::failure(this, r.error(), Messages::Icon::Stop, QStringLiteral("ATTENZIONE !!!"), lines);
            return;
        }
        // m_done has to be filled before accept(), because the caller reads it as soon as exec()
        // returns.
        m_done = { QStringLiteral("Base di informazioni creata in %1.").arg(shownPlace(place, home)),
            QStringLiteral("Accedere come %1 con la password appena scelta.").arg(UserAccounts::kAdministrator) };
    } else if (m_kind == Kind::UseExisting) {
        // On success the result carries the text that names the base, so shownPlace is not needed
        // in this branch.
        auto shown = Setup::useInfoBase(home, place);
        if (!shown) {
            Messages::stop(this, shown.error());
            return;
        }
        m_done = { QStringLiteral("Questa stazione ora usa la base di informazioni in %1.").arg(shown.value()) };
    } else {
        auto r = Setup::createDemo(home, QString(), m_password->text());
        if (!r) {
            Messages::stop(this, r.error());
            return;
        }
        m_done = { QStringLiteral("Base di informazioni dimostrativa creata in %1.").arg(shownPlace(QString(), home)),
            QStringLiteral("Accedere come %1 con la password appena scelta.").arg(UserAccounts::kAdministrator) };
    }
    accept();
}

namespace Forms {

Result<void> openStationAtStart(Session& session, QWidget* parent)
{
    auto r = session.openStation();
    // Needed for the path of the station file, which decides below whether there is anything to
    // repair and is named in the message to the user.
    const Location station = Location::station(session.programFolder());
    // A station file that opens as damaged is this station's own: it is repaired here, keeping what
    // can be read. Where the base lies, when that was lost too, is asked for as on a first day.
    if (r || r.kind() != ErrorKind::Invalid || !QFileInfo::exists(station.file))
        return r;
    // Only an existing file that failed with Invalid gets here. Success, other kinds of error and
    // a missing file have already gone back to the caller unchanged.
    const InfoBaseCheck::Report report = InfoBaseCheck::runStation(session.programFolder(), {});
    // Both conditions must hold: a report with repaired set but ok() false still counts as a
    // failure. The error returned then joins the first opening message with the last one from the
    // check and keeps the original cause.
    if (!report.repaired || !report.ok()) {
        QStringList lines { r.message() };
        if (!report.errors.isEmpty())
            lines << report.errors.last().message;
        return makeError(ErrorKind::Invalid, lines.join(QLatin1Char('\n')), r.error().cause);
    }
    QStringList lines {
        QStringLiteral("%1 era danneggiato ed è stato riparato.").arg(QDir::toNativeSeparators(station.file))
    };
    lines << report.summary();
    Messages::show(parent, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"), lines);
    // The first attempt failed, so the station has to be opened again after the repair. This
    // result is returned as it is: a second failure goes to the caller and starts no further
    // repair.
    return session.openStation();
}

std::optional<int> openInfoBaseAtStart(Session& session, QWidget* parent)
{
    // Leaves only by a return. Just one case comes round again: no base found, a choice confirmed
    // and the station reopened. If the base is still not found, the form appears again with the
    // new reason.
    for (;;) {
        auto r = session.openInfoBase();
        if (r)
            return std::nullopt;
        if (r.kind() == ErrorKind::NotFound) {
            FirstDayForm form(session, r.error(), parent);
            // The 0 returned here is a value held in the optional, not an empty one. Callers must
            // test whether a value is present, not whether it is zero, or leaving would pass for
            // an open base.
            if (form.exec() != QDialog::Accepted)
                return 0;
            // The station record was written by the core call: read it again, with the place it names.
            if (auto s = session.openStation(); !s) {
                Messages::stop(parent, s.error());
                return 1;
            }
            continue;
        }
        // Errors other than NotFound end the start with a message and code 1. The first-day form
        // is not offered for them, because a base that exists but does not open is no reason to
        // create another.
        QStringList lines { r.message() };
        // A base newer than this program opens after the program is updated, not by choosing another.
        if (r.kind() == ErrorKind::Refused)
            lines << QStringLiteral("Aggiornare il programma di questa stazione alla versione delle altre.");
        else
            lines << QStringLiteral(
                "Verificare il percorso in \"Stazione di Lavoro\" o creare la base con brivo-cli init.");
        Messages::failure(parent, r.error(), Messages::Icon::Stop, QStringLiteral("ATTENZIONE !!!"), lines);
        return 1;
    }
}

} // namespace Forms
