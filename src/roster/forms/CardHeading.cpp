/*
 * Builds the band above the card's pages and fills it from a Workcard. The constructor lays out
 * the fields and loads the list of cards; showStamps() and showNavigation() then copy the card's
 * present state into the labels and the counter. The Workcard is not kept, so both must be called
 * again whenever its mode, stamps or position change. The year and month fields get no value from
 * the card here and nothing is connected: the owner reaches them through the accessors.
 */
#include "roster/forms/CardHeading.h"

#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "infobase/SchemaNames.h"
#include "roster/Workcard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CardHeading::CardHeading(const Workcard& card, QWidget* parent)
    : QWidget(parent)
{
    // Heading, card identity, navigation and stamps in one band above the pages.
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Scheda\nLavoro"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    top->addWidget(heading);
    top->addSpacing(12);

    auto* ident = new QGridLayout;
    top->addLayout(ident);
    auto* annoLabel = new QLabel(QStringLiteral("Anno"), this);
    m_anno = new QSpinBox(this);
    m_anno->setObjectName(Field::anno);
    m_anno->setRange(0, 9999);
    // valueChanged comes only when the entry is finished; with tracking on, typing 2019 would also
    // report 2, 20 and 201.
    m_anno->setKeyboardTracking(false);
    m_anno->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Room for five digits, one more than the largest year needs, plus a margin for the frame.
    m_anno->setFixedWidth(m_anno->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    annoLabel->setBuddy(m_anno);
    auto* meseLabel = new QLabel(QStringLiteral("Mese"), this);
    m_mese = new QComboBox(this);
    m_mese->setObjectName(Field::mese);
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
    m_navBar = new QComboBox(this);
    m_navBar->setObjectName(QStringLiteral("NavBar"));
    // The entries go in in navList() order, because showNavigation() selects by position. They are
    // read only here, so a list that changes later is not followed by this box.
    m_navBar->setToolTip(QStringLiteral("Schede di Lavoro"));
    for (const NavEntry& e : card.navList())
        m_navBar->addItem(e.NavKey);
    m_current = new QLineEdit(this);
    m_current->setObjectName(QStringLiteral("current"));
    m_total = new QLineEdit(this);
    m_total->setObjectName(QStringLiteral("total"));
    // Display only: the two counter fields cannot be typed in and are skipped by Tab.
    for (QLineEdit* e : { m_current, m_total }) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    }
    auto* counter = new QHBoxLayout;
    counter->addWidget(m_current);
    counter->addWidget(new QLabel(QStringLiteral("di"), this));
    counter->addWidget(m_total);
    counter->addStretch();
    nav->addWidget(m_navBar, 0, 0);
    nav->addLayout(counter, 1, 0);
    top->addSpacing(12);

    auto* info = m_info = new QVBoxLayout;
    // The only stretching part of the band: the stamps take the spare width and push the version
    // to the right edge.
    top->addLayout(info, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    QFont sf = m_status->font();
    sf.setBold(true);
    m_status->setFont(sf);
    m_creation = new QLabel(this);
    m_creation->setObjectName(QStringLiteral("Creation"));
    m_modification = new QLabel(this);
    m_modification->setObjectName(QStringLiteral("Modification"));
    info->addWidget(m_status);
    info->addWidget(m_creation);
    info->addWidget(m_modification);
    auto* version = new QLabel(QStringLiteral("Ver. 006.20190907"), this);
    version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(version);
}

// The status text has two named modes, Looking and Editing; any other mode reads as an insertion.
void CardHeading::showStamps(const Workcard& card)
{
    const Record& r = card.card();
    m_creation->setText(
        QStringLiteral("Creata da %1 il %2").arg(r.trimmed(Field::createdby), shownStamp(r.dateTime(Field::created))));
    m_modification->setText(QStringLiteral("Modificata da %1 il %2")
                                .arg(r.trimmed(Field::modifyby), shownStamp(r.dateTime(Field::modify))));
    const Workcard::Mode mode = card.mode();
    m_status->setText(mode == Workcard::Mode::Looking ? QStringLiteral("Visione")
            : mode == Workcard::Mode::Editing         ? QStringLiteral("Modifica SCHEDA")
                                                      : QStringLiteral("Inserimento SCHEDA"));
}

// The layout makes the sign a child of this heading, which then deletes it with itself. Signs
// stack below the stamps in the order they are added.
void CardHeading::addSign(QWidget* sign) { m_info->addWidget(sign); }

void CardHeading::showNavigation(const Workcard& card)
{
    m_navBar->setEnabled(card.mode() == Workcard::Mode::Looking);
    // The position is held to the last entry: with 12 cards, a navEntry() of 12 selects index 11.
    // Without cards, -1 leaves the box with no selection. A changed index makes the box emit
    // currentIndexChanged, so a slot connected to that signal runs from here too.
    m_navBar->setCurrentIndex(card.navTotal() > 0 ? std::min(card.navEntry(), card.navTotal() - 1) : -1);
    m_current->setText(QString::number(card.navCurrent()));
    m_total->setText(QString::number(card.navTotal()));
}
