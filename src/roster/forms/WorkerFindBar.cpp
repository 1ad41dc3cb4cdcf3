/*
 * Shows a search field for one worker, reports how many shifts were found and moves through the
 * highlighted cells of both pages. The bar marks no cells itself: it emits changed, and goToNext
 * relies on the highlights the day models hold at that moment. Enter therefore emits changed
 * before nextAsked. The visibility of the bar is part of its state, since worker() answers with an
 * empty name while it is hidden.
 */
#include "roster/forms/WorkerFindBar.h"

#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

WorkerFindBar::WorkerFindBar(const QStringList& workers, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    auto* label = new QLabel(QStringLiteral("Cerca turnista:"), this);
    m_find = new QComboBox(this);
    m_find->setObjectName(QStringLiteral("FindWorker"));
    m_find->setEditable(true);
    // An editable combo box adds the typed text to its list on Enter by default; this keeps the
    // list to the workers given.
    m_find->setInsertPolicy(QComboBox::NoInsert);
    m_find->setMinimumContentsLength(24);
    m_find->setToolTip(QStringLiteral("Evidenzia i turni del turnista su entrambe le pagine (Invio: il successivo)"));
    m_find->addItems(workers);
    // Adding items to an empty combo box selects the first one, so the selection is taken off and
    // the field starts blank.
    m_find->setCurrentIndex(-1);
    m_find->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_find->completer()->setFilterMode(Qt::MatchContains);
    m_find->installEventFilter(this);
    label->setBuddy(m_find);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("FindClose"));
    close->setText(QStringLiteral("Chiudi"));
    close->setToolTip(QStringLiteral("Chiude la ricerca (Esc)"));
    row->addWidget(label);
    row->addWidget(m_find);
    row->addWidget(m_count, 1);
    row->addWidget(close);
    // The list is filled before the signals are connected, so setting up emits no changed.
    hide();
    connect(m_find, &QComboBox::editTextChanged, this, &WorkerFindBar::changed);
    connect(m_find, &QComboBox::activated, this, &WorkerFindBar::changed);
    connect(close, &QToolButton::clicked, this, &WorkerFindBar::dismiss);
}

QString WorkerFindBar::worker() const { return isVisible() ? m_find->currentText().trimmed() : QString(); }

void WorkerFindBar::open()
{
    show();
    m_find->setFocus();
    m_find->lineEdit()->selectAll();
    // Sent after show(), because worker() is empty until the bar is visible.
    emit changed();
}

void WorkerFindBar::dismiss()
{
    // Clearing a filled field emits changed through editTextChanged. The explicit changed below
    // also covers a field that was already empty.
    m_find->setEditText(QString());
    hide();
    emit changed();
    emit dismissed();
}

void WorkerFindBar::showCount(const QVector<WorkerShifts::Shift>& shifts, const QString& pageA, const QString& pageB)
{
    if (worker().isEmpty()) {
        m_count->clear();
        return;
    }
    int onA = 0;
    for (const auto& s : shifts)
        onA += s.organisation == 1 ? 1 : 0;
    // Shifts whose organisation is not 1 are counted for the second page: of 5 shifts with 3 in
    // organisation 1, 2 are left for it.
    const int onB = int(shifts.size()) - onA;
    m_count->setText(shifts.isEmpty() ? QStringLiteral("Nessun turno nella scheda.")
                                      : QStringLiteral("%1 %2: %3 in %4, %5 in %6")
                                            .arg(shifts.size())
                                            .arg(shifts.size() == 1 ? QStringLiteral("turno") : QStringLiteral("turni"))
                                            .arg(onA)
                                            .arg(pageA)
                                            .arg(onB)
                                            .arg(pageB));
}

void WorkerFindBar::goToNext(QTabWidget* pages, DayGrid* gridA, DayGrid* gridB)
{
    const int start = pages->currentIndex() == 1 ? 1 : 0;
    // Three turns close the circle: the rest of this page after the current cell, the whole other
    // page, then this page from its top. The last turn runs up to and including the current cell,
    // so a single highlighted cell is found again.
    for (int turn = 0; turn < 3; ++turn) {
        const int page = (start + turn) % 2;
        DayGrid* grid = page == 0 ? gridA : gridB;
        DayModel* model = grid->dayModel();
        const QModelIndex current = grid->currentIndex();
        // Cells are numbered row by row, and `here` is the number after the current cell. Without
        // a current cell it is 0 and the first turn covers the whole page.
        const int here = current.isValid() ? current.row() * DayModel::ColumnCount + current.column() + 1 : 0;
        const int from = turn == 0 ? here : 0;
        const int to = turn == 2 && current.isValid() ? here : 31 * DayModel::ColumnCount;
        for (int i = from; i < to; ++i) {
            const QModelIndex at = model->index(i / DayModel::ColumnCount, i % DayModel::ColumnCount);
            if (model->isHighlighted(at)) {
                pages->setCurrentIndex(page);
                grid->setCurrentIndex(at);
                grid->scrollTo(at);
                return;
            }
        }
    }
}

bool WorkerFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            dismiss();
            // Returning true keeps the key from the combo box and from what surrounds the bar.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit changed();
            emit nextAsked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
