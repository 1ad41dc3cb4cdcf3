/*
 * Undoes and redoes a card edit by handing a whole stored state to the callback.
 */
#include "roster/forms/CardStep.h"

CardStep::CardStep(Apply apply, const QString& text, Workcard::EditState before, Workcard::EditState after, int id)
    : QUndoCommand(text)
    , m_apply(std::move(apply))
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_id(id)
{
}

void CardStep::undo() { m_apply(m_before); }

void CardStep::redo()
{
    if (m_pushed) {
        m_pushed = false;
        return;
    }
    m_apply(m_after);
}

// Keeps its own m_before and takes the later step's end state, so one undo reverts the whole run.
// The cast relies on QUndoStack offering only steps with an equal id.
bool CardStep::mergeWith(const QUndoCommand* other)
{
    m_after = static_cast<const CardStep*>(other)->m_after;
    return true;
}
