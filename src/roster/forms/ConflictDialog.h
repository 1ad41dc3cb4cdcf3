#pragma once

#include "roster/Workcard.h"

#include <QDialog>
#include <QVector>

class QComboBox;

// "contesi": the cells of a reloaded card that this station and another one both changed, each
// with the two values, for the user to choose. This station's value is chosen to begin with.
class ConflictDialog : public QDialog
{
    Q_OBJECT
public:
    // `where` names each cell for the user: page, day and slot.
    ConflictDialog(const QVector<ContestedCell>& cells, const QStringList& where, QWidget* parent = nullptr);

    // One choice per cell, in order: true for the other station's value.
    QVector<bool> theirs() const;

protected:
    void reject() override { accept(); } // Esc keeps the choices as they stand

private:
    QVector<QComboBox*> m_choices;
};
