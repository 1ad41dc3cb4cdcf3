/*
 * Builds a modal table with one row per contested cell, each showing both stations' values and a
 * two-entry drop-down. The constructor fills the grid and keeps the drop-downs in cell order;
 * after the dialog closes, the caller reads them back through theirs(), which gives flags in that
 * same order. The position of an entry in a drop-down carries the meaning, so both functions must
 * agree on it.
 */
#include "roster/forms/ConflictDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A blank slot would leave a gap in the table, so a value of spaces alone is shown as "(vuota)".
// Only the label changes; the cell's value stays as it was.
QString shown(const QString& value)
{
    const QString v = value.trimmed();
    return v.isEmpty() ? QStringLiteral("(vuota)") : v;
}
} // namespace

ConflictDialog::ConflictDialog(const QVector<ContestedCell>& cells, const QStringList& where, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("contesi"));
    setWindowTitle(QStringLiteral("Messaggio per l'Utente"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral("Queste caselle sono state cambiate anche dall'altra stazione.\n"
                                            "Scegliere per ognuna il valore da registrare:"),
        this);
    // The grid lives in its own widget so that it can scroll while the intro and the button stay
    // in place.
    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    grid->setHorizontalSpacing(14);
    const QStringList headings { QStringLiteral("Casella"),
        QStringLiteral("Propria modifica"),
        QStringLiteral("Altra stazione"),
        QStringLiteral("Da registrare") };
    for (int c = 0; c < headings.size(); ++c) {
        auto* h = new QLabel(headings.at(c), rows);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        grid->addWidget(h, 0, c);
    }
    for (int i = 0; i < cells.size(); ++i) {
        // A list of names shorter than the cells leaves the label blank instead of reading past
        // its end. The headings take grid row 0, so cell 0 goes on row 1, with its widgets named
        // "propria1", "altra1" and "scelta1".
        auto* label = new QLabel(i < where.size() ? where.at(i) : QString(), rows);
        auto* mine = new QLabel(shown(cells.at(i).mine), rows);
        mine->setObjectName(QStringLiteral("propria%1").arg(i + 1));
        auto* theirs = new QLabel(shown(cells.at(i).theirs), rows);
        theirs->setObjectName(QStringLiteral("altra%1").arg(i + 1));
        auto* choice = new QComboBox(rows);
        choice->setObjectName(QStringLiteral("scelta%1").arg(i + 1));
        // Entry 0 is this station's value and becomes current as the first item added; entry 1 is
        // the other station's, the index theirs() tests for. Changing the order here would swap
        // the answers.
        choice->addItem(QStringLiteral("Propria modifica"));
        choice->addItem(QStringLiteral("Altra stazione"));
        label->setBuddy(choice);
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(mine, i + 1, 1);
        grid->addWidget(theirs, i + 1, 2);
        grid->addWidget(choice, i + 1, 3);
        m_choices << choice;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar off, the width must hold the whole row, with some room for the
    // vertical bar. The height stops at 420: rows 200 high ask for 208, rows 600 high get 420 and
    // scroll.
    scroll->setMinimumWidth(rows->sizeHint().width() + 24);
    scroll->setMinimumHeight(std::min(rows->sizeHint().height() + 8, 420));

    auto* confirm = new QPushButton(QStringLiteral("Alt+&C"), this);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setToolTip(QStringLiteral("Conferma le scelte"));
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    if (!m_choices.isEmpty())
        m_choices.first()->setFocus();
}

QVector<bool> ConflictDialog::theirs() const
{
    QVector<bool> out;
    // An untouched drop-down is still at index 0 and gives false, so this station's value stands
    // unless the user chose otherwise.
    for (const QComboBox* c : m_choices)
        out << (c->currentIndex() == 1);
    return out;
}
