#include "archives/forms/WishPage.h"

#include "archives/AbsenceArchive.h"
#include "archives/forms/StrictDateBox.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "infobase/SchemaNames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

WishPage::WishPage(Database& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Desideri"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("WishList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({ QStringLiteral("Giorno"), QStringLiteral("Tipo"), QStringLiteral("Nota") });
    m_list->header()->setStretchLastSection(true);
    const QFontMetrics fm = fontMetrics();
    m_list->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("Mer 00-00-00000")) + 16);
    m_list->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Preferisce Pomeriggio")) + 24);
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { rowChosen(); });

    m_day = new StrictDateBox(this);
    m_day->setObjectName(Field::giorno);
    m_day->setDate(Clock::today());
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("tipodesiderio"));
    m_kind->addItems(WishArchive::kinds());
    m_kind->setToolTip(QStringLiteral("Non disponibile tiene il turnista fuori dal giorno come un'assenza; "
                                      "gli altri sono preferenze che la pianificazione cerca di rispettare"));
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("notadesiderio"));
    m_note->setMaxLength(80);

    m_add = new QPushButton(QStringLiteral("A&ggiungi"), this);
    m_add->setObjectName(QStringLiteral("AddWish"));
    m_add->setToolTip(QStringLiteral("Aggiunge il desiderio del giorno indicato"));
    m_delete = new QPushButton(QStringLiteral("E&limina"), this);
    m_delete->setObjectName(QStringLiteral("DeleteWish"));
    m_delete->setToolTip(QStringLiteral("Elimina il desiderio scelto"));
    connect(m_add, &QPushButton::clicked, this, &WishPage::addWish);
    connect(m_delete, &QPushButton::clicked, this, &WishPage::deleteWish);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    // Access keys apart from the form's commands (Alt+T imports, Alt+P goes back).
    auto* entry = new QGridLayout;
    entry->addWidget(label(QStringLiteral("Gior&no"), m_day), 0, 0);
    entry->addWidget(m_day, 0, 1);
    entry->addWidget(label(QStringLiteral("Tip&o"), m_kind), 0, 2);
    entry->addWidget(m_kind, 0, 3);
    entry->addWidget(label(QStringLiteral("Nota"), m_note), 1, 0);
    entry->addWidget(m_note, 1, 1, 1, 4);
    entry->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : { m_add, m_delete })
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    enableCommands();
}

void WishPage::showWorker(qint64 codice, bool browsing, bool mayAdd, bool mayDelete)
{
    const bool same = codice == m_codice;
    m_codice = codice;
    m_browsing = browsing;
    m_mayAdd = mayAdd;
    m_mayDelete = mayDelete;
    const QTreeWidgetItem* current = m_list->currentItem();
    reload(same && current ? current->data(0, Qt::UserRole).toDate() : QDate());
}

void WishPage::reload(const QDate& select)
{
    m_wishes.clear();
    if (m_codice > 0) {
        auto stored = WishArchive::list(m_db, m_codice);
        if (stored)
            m_wishes = stored.value();
        else
            Messages::stop(this, stored.error());
    }
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (const Wish& w : std::as_const(m_wishes)) {
        auto* item = new QTreeWidgetItem(
            m_list, { QStringLiteral("%1 %2").arg(GetWeekDay(w.day).left(3), shownDate(w.day)), w.kind, w.note });
        item->setData(0, Qt::UserRole, w.day);
        item->setToolTip(2, w.note);
        if (w.day == select)
            chosen = item;
    }
    if (chosen)
        m_list->setCurrentItem(chosen);
    enableCommands();
}

void WishPage::rowChosen()
{
    if (const QTreeWidgetItem* item = m_list->currentItem()) {
        const QDate day = item->data(0, Qt::UserRole).toDate();
        for (const Wish& w : std::as_const(m_wishes)) {
            if (w.day != day)
                continue;
            m_day->setDate(w.day);
            m_kind->setCurrentIndex(m_kind->findText(w.kind));
            m_note->setText(w.note);
        }
    }
    enableCommands();
}

void WishPage::enableCommands()
{
    const bool worker = m_codice > 0 && m_browsing;
    const bool chosen = m_list->currentItem() != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*> { m_day, m_kind, m_note })
        w->setEnabled(worker && m_mayAdd);
    m_list->setEnabled(m_codice > 0);
    m_add->setVisible(m_mayAdd);
    m_delete->setVisible(m_mayDelete);
    m_add->setEnabled(worker);
    m_delete->setEnabled(worker && chosen);
}

void WishPage::addWish()
{
    if (m_codice <= 0 || !m_browsing || !m_mayAdd)
        return;
    auto day = m_day->typed(QStringLiteral("Giorno"));
    if (!day) {
        Messages::stop(this, day.error());
        m_day->setFocus();
        return;
    }
    const int year = m_workYear > 0 ? m_workYear : Clock::today().year();
    Absence asAway;
    asAway.from = asAway.to = day.value();
    if (const QDate far = AbsenceArchive::farEnd(asAway, year); far.isValid()) {
        const QString question
            = AbsenceArchive::farText(far, year) + QStringLiteral("\nRegistrare comunque il desiderio?");
        if (DecisionDialog::ask(this, question) != Answer::Success)
            return;
    }
    Wish wish;
    wish.codice = m_codice;
    wish.day = day.value();
    wish.kind = m_kind->currentText();
    wish.note = m_note->text();
    if (auto added = WishArchive::add(m_db, wish); !added) {
        Messages::stop(this, added.error());
        return;
    }
    reload(wish.day);
}

void WishPage::deleteWish()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    if (m_codice <= 0 || !m_browsing || !m_mayDelete || !item)
        return;
    const QDate day = item->data(0, Qt::UserRole).toDate();
    const QString question
        = QStringLiteral("Conferma l'eliminazione del desiderio \n%1 %2 ?").arg(item->text(1), shownDate(day));
    if (DecisionDialog::ask(this, question) != Answer::Success)
        return;
    if (auto r = WishArchive::remove(m_db, m_codice, day); !r)
        Messages::stop(this, r.error());
    reload();
}
