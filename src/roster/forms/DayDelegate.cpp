#include "roster/forms/DayDelegate.h"

#include "roster/CardStore.h"
#include "roster/Workcard.h"
#include "roster/forms/DayModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace {
// The card keeps a note without its leading blanks: they go as they are typed, so the 39 characters
// of the box are the 39 the card keeps.
class NoteValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        qsizetype lead = 0;
        while (lead < input.size() && input.at(lead).isSpace())
            ++lead;
        if (lead > 0) {
            input.remove(0, lead);
            pos = int(std::max<qsizetype>(0, pos - lead));
        }
        return Acceptable;
    }
};
} // namespace

QWidget* DayDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DayModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    QWidget* editor = nullptr;
    if (DayModel::isDuty(index.column())) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        for (const WorkerEntry& w : model->card().workers())
            combo->addItem(w.cono, w.codice);
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        // The box takes what the card can keep, so nothing typed is cut off unseen at the save.
        line->setMaxLength(CardStore::SlotWidth);
        line->setValidator(new NoteValidator(line));
        editor = line;
    }
    editor->setObjectName(DayModel::cellName(index.column(), index.row() + 1));
    return editor;
}

void DayDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A name the list does not hold (a deleted or renamed worker) shows no selection.
        combo->setCurrentIndex(combo->findText(value.trimmed(), Qt::MatchExactly));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.trimmed());
    }
}

void DayDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // No row chosen: the cell keeps its value.
        if (combo->currentIndex() < 0 || combo->currentText() == index.data(Qt::EditRole).toString().trimmed())
            return;
        model->setData(index, combo->currentText(), Qt::EditRole);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != index.data(Qt::EditRole).toString().trimmed())
            model->setData(index, line->text(), Qt::EditRole);
    }
}
