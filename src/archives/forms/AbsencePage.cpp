/*
 * Lets the user keep one worker's periods of absence, with a list above, entry boxes below and
 * three commands. The periods belong to m_editor; a row of the list carries only the period's id,
 * by which the editor finds it again. Choosing a row fills the boxes, and a command reads them
 * through typed(), hands the result to the editor and redraws the list with reload(). showWorker()
 * brings the worker, the browsing state and the rights, which enableCommands() turns into what can
 * be seen and used.
 */
#include "archives/forms/AbsencePage.h"

#include "archives/forms/StrictDateBox.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {
StrictDateBox* dateBox(QWidget* parent, const QString& name)
{
    auto* d = new StrictDateBox(parent);
    d->setObjectName(name);
    // Starts on today, so that the box holds a real date before a row is chosen.
    d->setDate(Clock::today());
    return d;
}
} // namespace

AbsencePage::AbsencePage(Database& db, QWidget* parent)
    : QWidget(parent)
    , m_editor(db)
{
    setObjectName(QStringLiteral("Assenze"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("AbsenceList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels(
        { QStringLiteral("Dal"), QStringLiteral("Al"), QStringLiteral("Tipo"), QStringLiteral("Nota") });
    m_list->header()->setStretchLastSection(true);
    const QFontMetrics fm = fontMetrics();
    // Widths are measured from sample texts in the page's own font, so they grow with it.
    m_list->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("00-00-00000")) + 16);
    m_list->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("00-00-00000")) + 16);
    m_list->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("Ferie Anno Precedente")) + 24);
    // The two items the signal carries are not needed: rowChosen() asks the list for its current
    // row.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { rowChosen(); });

    m_from = dateBox(this, QStringLiteral("dal"));
    m_to = dateBox(this, QStringLiteral("al"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("tipo"));
    m_kind->addItems(AbsenceArchive::kinds());
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("nota"));
    m_note->setMaxLength(80);
    // The start moves the end along when the end would come first: a one-day period is one change.
    connect(m_from, &QLineEdit::editingFinished, this, [this] {
        // Runs when the entry is finished, not at each key, so a half-typed date does not move the
        // end. With a start on the 10th, an end on the 8th moves to the 10th, while one on the
        // 12th stays.
        const QDate d = m_from->date();
        if (d.isValid() && (!m_to->date().isValid() || m_to->date() < d))
            m_to->setDate(d);
    });

    m_add = new QPushButton(QStringLiteral("A&ggiungi"), this);
    m_add->setObjectName(QStringLiteral("AddAbsence"));
    m_add->setToolTip(QStringLiteral("Aggiunge il periodo indicato"));
    m_change = new QPushButton(QStringLiteral("Mo&difica"), this);
    m_change->setObjectName(QStringLiteral("ModifyAbsence"));
    m_change->setToolTip(QStringLiteral("Sostituisce il periodo scelto con quello indicato"));
    m_delete = new QPushButton(QStringLiteral("E&limina"), this);
    m_delete->setObjectName(QStringLiteral("DeleteAbsence"));
    m_delete->setToolTip(QStringLiteral("Elimina il periodo scelto"));
    connect(m_add, &QPushButton::clicked, this, &AbsencePage::addAbsence);
    connect(m_change, &QPushButton::clicked, this, &AbsencePage::changeAbsence);
    connect(m_delete, &QPushButton::clicked, this, &AbsencePage::deleteAbsence);

    // The buddy receives the focus from the label's mnemonic: Alt+T leads to the box beside
    // "&Tipo".
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* entry = new QGridLayout;
    entry->addWidget(label(QStringLiteral("Dal"), m_from), 0, 0);
    entry->addWidget(m_from, 0, 1);
    entry->addWidget(label(QStringLiteral("Al"), m_to), 0, 2);
    entry->addWidget(m_to, 0, 3);
    entry->addWidget(label(QStringLiteral("&Tipo"), m_kind), 0, 4);
    entry->addWidget(m_kind, 0, 5);
    entry->addWidget(label(QStringLiteral("&Nota"), m_note), 1, 0);
    entry->addWidget(m_note, 1, 1, 1, 6);
    entry->setColumnStretch(6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : { m_add, m_change, m_delete })
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    // No worker and no right is known yet, so the page starts with its commands hidden and its
    // boxes disabled.
    enableCommands();
}

void AbsencePage::showWorker(qint64 codice, bool browsing, bool mayAdd, bool mayChange, bool mayDelete)
{
    // The chosen row is kept only when the same worker is shown again. It must be read before the
    // editor changes worker and reload() clears the list.
    const qint64 keep = codice == m_editor.worker() ? chosenId() : 0;
    m_browsing = browsing;
    m_mayAdd = mayAdd;
    m_mayChange = mayChange;
    m_mayDelete = mayDelete;
    m_editor.showWorker(codice); // a failed read is said as the list is drawn
    reload(keep);
}

qint64 AbsencePage::chosenId() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // The id was stored on the first column by reload(); 0 stands for no row, and the commands
    // stop on it.
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void AbsencePage::reload(qint64 select)
{
    if (const auto& failure = m_editor.readFailure())
        Messages::stop(this, *failure);
    // Clearing the list and choosing a row would otherwise call rowChosen(), which would overwrite
    // what the user has typed in the boxes. With the signals silenced, enableCommands() has to be
    // called by hand at the end.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (const Absence& a : m_editor.absences()) {
        auto* item = new QTreeWidgetItem(m_list, { shownDate(a.from), shownDate(a.to), a.kind, a.note.trimmed() });
        item->setData(0, Qt::UserRole, a.id);
        item->setToolTip(3, a.note.trimmed());
        if (a.id == select)
            chosen = item;
    }
    // When the wanted period is not in the list, no row is made current, and Modify and Delete
    // stay disabled.
    if (chosen)
        m_list->setCurrentItem(chosen);
    enableCommands();
}

void AbsencePage::rowChosen()
{
    // When no period is found, the boxes keep what they hold, so it can serve as the start of a
    // new one.
    if (const std::optional<Absence> a = m_editor.find(chosenId())) {
        m_from->setDate(a->from);
        m_to->setDate(a->to);
        // A kind that the box does not offer gives -1, which leaves the box with nothing chosen.
        m_kind->setCurrentIndex(m_kind->findText(a->kind));
        m_note->setText(a->note.trimmed());
    }
    enableCommands();
}

void AbsencePage::enableCommands()
{
    // Both are needed: a worker on display, and a registry that is not in the middle of an edit.
    const bool worker = m_editor.worker() > 0 && m_browsing;
    const bool chosen = m_list->currentItem() != nullptr;
    // The boxes serve adding as well as changing, so either right opens them.
    for (QWidget* w : std::initializer_list<QWidget*> { m_from, m_to, m_kind, m_note })
        w->setEnabled(worker && (m_mayAdd || m_mayChange));
    // The list needs no right: whoever may only look can still go through it.
    m_list->setEnabled(m_editor.worker() > 0);
    m_add->setVisible(m_mayAdd);
    m_change->setVisible(m_mayChange);
    m_delete->setVisible(m_mayDelete);
    m_add->setEnabled(worker);
    m_change->setEnabled(worker && chosen);
    m_delete->setEnabled(worker && chosen);
}

void AbsencePage::setWorkYear(int year) { m_workYear = year; }

std::optional<Absence> AbsencePage::typed()
{
    Absence a;
    // Pairs each box with the name used in its message and the field it fills. The first bad date
    // ends the loop, and its box takes the focus so that it can be corrected.
    for (const auto& [box, what, into] : { std::tuple { m_from, QStringLiteral("Data di inizio"), &a.from },
             std::tuple { m_to, QStringLiteral("Data di fine"), &a.to } }) {
        auto d = box->typed(what);
        if (!d) {
            Messages::stop(this, d.error());
            box->setFocus();
            return std::nullopt;
        }
        *into = d.value();
    }
    // Asked only once both dates are known to be good. Any answer but Success gives no period, and
    // the calling command then stores nothing.
    if (const auto question = AbsenceEditor::farQuestion(a, m_workYear);
        question && DecisionDialog::ask(this, *question) != Answer::Success)
        return std::nullopt;
    a.kind = m_kind->currentText();
    a.note = m_note->text();
    return a;
}

void AbsencePage::addAbsence()
{
    // The same conditions that enable the button, checked again because the method is public and
    // can be called without it.
    if (m_editor.worker() <= 0 || !m_browsing || !m_mayAdd)
        return;
    const std::optional<Absence> period = typed();
    if (!period)
        return;
    // After a refusal the list and the boxes stay as they are, so the user can correct the entry
    // and try again.
    auto saved = m_editor.add(*period);
    if (!saved) {
        Messages::stop(this, saved.error());
        return;
    }
    // The editor returns the id of the stored period, which makes the new row the chosen one.
    reload(saved.value());
}

void AbsencePage::changeAbsence()
{
    // Taken before any question is shown, so the period being changed is the one chosen at the
    // click.
    const qint64 id = chosenId();
    if (m_editor.worker() <= 0 || !m_browsing || !m_mayChange || id == 0)
        return;
    const std::optional<Absence> period = typed();
    if (!period)
        return;
    auto saved = m_editor.change(id, *period);
    if (!saved)
        Messages::stop(this, saved.error());
    reload(saved ? saved.value() : id); // a period deleted elsewhere leaves the list
}

void AbsencePage::deleteAbsence()
{
    const qint64 id = chosenId();
    if (m_editor.worker() <= 0 || !m_browsing || !m_mayDelete || id == 0)
        return;
    // The editor words the question from the period itself; when it has none for this id, nothing
    // is deleted.
    const std::optional<QString> question = m_editor.deleteQuestion(id);
    if (!question || DecisionDialog::ask(this, *question) != Answer::Success)
        return;
    if (auto r = m_editor.remove(id); !r)
        Messages::stop(this, r.error());
    // Runs after a failure too, and chooses no row. The boxes still hold the deleted period, so it
    // can be added again at once.
    reload();
}
