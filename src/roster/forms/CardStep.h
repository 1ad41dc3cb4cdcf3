#pragma once

#include "roster/Workcard.h"

#include <QUndoCommand>

#include <functional>

// One edit of the card being changed: the states before and after it. The change is already made when
// the step is pushed, so its first redo does nothing. Steps with the same id in a row merge into one
// (the typing of the card note); -1 never merges.
class CardStep : public QUndoCommand
{
public:
    using Apply = std::function<void(const Workcard::EditState&)>;
    CardStep(Apply apply, const QString& text, Workcard::EditState before, Workcard::EditState after, int id);

    void undo() override;
    void redo() override;
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    Apply m_apply;
    Workcard::EditState m_before;
    Workcard::EditState m_after;
    int m_id;
    bool m_pushed = true;
};
