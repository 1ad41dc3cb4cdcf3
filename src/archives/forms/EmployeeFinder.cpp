/*
 * Lets the user pick a worker by typing the start of a name or moving through a list. The event
 * filter takes key presses from the box and the list, codeOf turns them into codes, and handle
 * passes these to m_search and acts on the answer. The position of m_employee is the current
 * choice, and followTable makes the list show it. Confirming keeps that position; cancelling goes
 * back to the one held in m_before.
 */
#include "archives/forms/EmployeeFinder.h"

#include "common/forms/RecordListModel.h"
#include "shell/Session.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QColor kLightGreen(144, 238, 144);

// The search box's own code of a key; 0 for keys that mean nothing to it.
int codeOf(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return FinderSearch::Enter;
    case Qt::Key_Escape:
        return FinderSearch::Escape;
    case Qt::Key_Up:
        return FinderSearch::Up;
    case Qt::Key_Down:
        return FinderSearch::Down;
    case Qt::Key_Backspace:
        return FinderSearch::Backspace;
    case Qt::Key_Delete:
        return FinderSearch::Del;
    default:
        break;
    }
    // Keeps shortcuts such as Ctrl+A from being typed as letters. It comes after the switch, so
    // Enter, Escape and the arrows count even with a modifier held.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const QString t = e->text();
    return t.size() == 1 ? t.at(0).unicode() : 0;
}
} // namespace

EmployeeFinder::EmployeeFinder(Session& session, FinderSearch::SeekMode seekMode, const QString& text, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
    , m_employee(*session.table(Table::employee))
    , m_registry(m_employee)
    , m_search([this](const QString& prefix) { return m_registry.seekName(prefix); })
{
    setObjectName(QStringLiteral("fis_employee"));
    setWindowTitle(QStringLiteral("Seleziona TURNISTA  [ INVIO: Conferma   ESC: Annulla ]"));
    setModal(true);

    m_model = new RecordListModel(
        { { QStringLiteral(" Cognome"), [](const Record& r) { return r.trimmed(Field::tcognome); } },
            { QStringLiteral(" Nome"), [](const Record& r) { return r.trimmed(Field::tnome); } } },
        this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view keeps no selection of its own; the coloured row set in followTable is the only mark
    // of the current worker.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setSectionsMovable(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setSectionsClickable(false);
    // Wide enough for the whole caption, which tells the two keys, beside the title bar's buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 140;
    const int extra = qMax(0, captionWidth - (220 + 180 + 40));
    m_list->setColumnWidth(0, 220 + extra / 2);
    // The second column takes what the halving leaves over, so no pixel is lost: an extra of 61 is
    // shared as 30 and 31.
    m_list->setColumnWidth(1, 180 + extra - extra / 2);
    m_list->setFixedSize(m_list->columnWidth(0) + m_list->columnWidth(1)
            + m_list->verticalScrollBar()->sizeHint().width() + 2 * m_list->frameWidth(),
        320);
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (m_employee.goTo(m_model->idAt(index.row())))
            followTable();
    });

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setAcceptDrops(false);
    m_text->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_text);

    // The worker current now is the one a cancel brings back.
    m_before = m_employee.recno();
    const bool byName = seekMode == FinderSearch::SeekMode::ByName;
    // Must follow the saving of m_before, because this search may move the table. The text is used
    // only when seeking by name; otherwise the search starts from an empty one.
    m_registry.findFrom(byName ? text : QString());
    m_model->setRows(m_employee.rows());
    followTable();
    setFixedSize(sizeHint());
    m_list->setFocus();
    m_text->setFocus();
}

void EmployeeFinder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    followTable(); // before the list has its size it cannot scroll the starting worker into view
}

void EmployeeFinder::followTable()
{
    const qint64 id = m_employee.recno();
    m_model->setHighlight(id, kLightGreen);
    // A worker missing from the model has a negative row, and then the list stays where it is.
    if (const int row = m_model->rowOf(id); row >= 0)
        m_list->scrollTo(m_model->index(row, 0));
}

bool EmployeeFinder::eventFilter(QObject* watched, QEvent* event)
{
    // Swallowing the key press also keeps Enter and Escape from QDialog, whose own handling would
    // close the window without setting m_answer here.
    if ((watched == m_text || watched == m_list) && event->type() == QEvent::KeyPress) {
        const int code = codeOf(static_cast<QKeyEvent*>(event));
        // In the list only the closing and moving keys count.
        if (watched == m_list && code != FinderSearch::Enter && code != FinderSearch::Escape && code != FinderSearch::Up
            && code != FinderSearch::Down)
            return true;
        handle(code);
        return true; // the box does no key handling of its own
    }
    // Composed input would change the box without passing through m_search, and the two texts
    // would differ.
    if (watched == m_text && (event->type() == QEvent::InputMethod))
        return true;
    return QDialog::eventFilter(watched, event);
}

void EmployeeFinder::handle(int code)
{
    if (code == 0)
        return;
    switch (m_search.key(code)) {
    case FinderSearch::Action::None:
        return;
    case FinderSearch::Action::Edited:
        // When no name fits, the highlight stays on the last worker found, while the box is still
        // refreshed below.
        if (m_search.found())
            followTable();
        break;
    case FinderSearch::Action::Confirm:
        // Set before accept(), so that a close event following it finds the matter settled and
        // cancel() does not undo the choice.
        m_done = true;
        m_answer = Answer::Success;
        accept();
        return;
    case FinderSearch::Action::Cancel:
        cancel();
        return;
    case FinderSearch::Action::Up:
        if (!m_employee.bof())
            m_employee.skip(-1);
        followTable();
        break;
    case FinderSearch::Action::Down:
        if (!m_employee.eof()) {
            m_employee.skip(1);
            // Stepping past the last worker reaches the end of the table, where there is no row to
            // show, so it steps back onto the last one.
            if (m_employee.eof())
                m_employee.skip(-1);
        }
        followTable();
        break;
    }
    // The box only mirrors the text of m_search, so it is rewritten after an edit or a move, with
    // the cursor at the end.
    m_text->setText(m_search.text());
    m_text->setCursorPosition(int(m_search.text().size()));
    m_text->setFocus();
}

void EmployeeFinder::cancel()
{
    if (m_done)
        return;
    m_done = true;
    m_answer = Answer::Fail;
    // Without an earlier worker, or when it can no longer be reached, the table goes to its first
    // row.
    if (m_before <= 0 || !m_employee.goTo(m_before))
        m_employee.first();
    QDialog::reject();
}

void EmployeeFinder::closeEvent(QCloseEvent* event)
{
    // Closing by the title bar counts as a cancel; after a confirm or an earlier cancel this does
    // nothing.
    cancel();
    event->accept();
}
