#include "roster/forms/DayDelegate.h"

#include "infobase/Database.h"
#include "infobase/Schema.h"
#include "roster/CardStore.h"
#include "roster/SlotCandidates.h"
#include "roster/Workcard.h"
#include "roster/forms/DayModel.h"

#include <QColor>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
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
// The rows of the worker drop-down: the name, then its mark, in the row's colour.
class MarkedNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text += index.data(DayDelegate::MarkRole).toString();
    }
};

// The card as the marks read it: its arrays, month and absences, the times and names of the options.
SlotCandidates::Card candidatesCard(const Workcard& card)
{
    SlotCandidates::Card at;
    at.year = card.year();
    at.month = card.month();
    at.wt = &card.days('A');
    at.wtk = &card.days('B');
    if (const Workcard::MonthBefore* before = card.monthBefore()) {
        at.beforeWt = &before->wt;
        at.beforeWtk = &before->wtk;
    }
    auto options = card.database().selectAll(Table::gmemory);
    if (options && !options->isEmpty()) {
        const Record& g = options->first();
        at.times = ShiftTimes::fromOptions(g);
        for (int i = 0; i < 2; ++i) {
            const QString name = g.trimmed(i == 0 ? Field::orga : Field::orga01);
            if (!name.isEmpty())
                at.organisations[std::size_t(i)] = name;
        }
    }
    return at;
}
} // namespace

void DayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const bool locked = index.data(DayModel::LockRole).toBool();
    const auto wish = DayModel::WishMark(index.data(DayModel::WishRole).toInt());
    if (!locked && wish == DayModel::WishMark::None)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (wish != DayModel::WishMark::None) {
        const int side = std::max(8, r.height() * 3 / 5);
        QPainterPath corner;
        corner.moveTo(r.topLeft());
        corner.lineTo(r.left() + side, r.top());
        corner.lineTo(r.left(), r.top() + side);
        corner.closeSubpath();
        painter->fillPath(corner, wish == DayModel::WishMark::Broken ? QColor(200, 0, 0) : QColor(0, 90, 200));
    }
    if (locked) {
        // A padlock: its shackle over its body, at the right end of the cell.
        const int h = std::max(8, r.height() - 6);
        const int w = h * 3 / 4;
        const QRect body(r.right() - w - 3, r.top() + 3 + h / 2 - 1, w, h / 2);
        const QColor ink(60, 60, 60);
        painter->setPen(QPen(ink, std::max(1.5, h / 8.0)));
        painter->setBrush(Qt::NoBrush);
        const QRectF shackle(body.left() + w / 5.0, r.top() + 3, w * 3 / 5.0, h * 0.6);
        painter->drawArc(shackle, 0, 180 * 16);
        painter->drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
        painter->drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawRoundedRect(body, 1.5, 1.5);
    }
    painter->restore();
}

QWidget* DayDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DayModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    QWidget* editor = nullptr;
    if (DayModel::isDuty(index.column())) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setItemDelegate(new MarkedNameDelegate(combo));
        const Workcard& card = model->card();
        const int day = index.row() + 1;
        SlotCandidates::Card at = candidatesCard(card);
        for (const WorkerEntry& w : card.workers()) {
            combo->addItem(w.cono, w.codice);
            const int row = combo->count() - 1;
            combo->setItemData(row, w.cono, NameRole);
            at.absence = card.absenceOf(day, w.cono);
            const SlotCandidates::Mark mark = SlotCandidates::of(at, model->page(), day, index.column(), w.cono);
            if (mark.kind == SlotCandidates::Mark::Kind::Free)
                continue;
            combo->setItemData(row, mark.suffix(), MarkRole);
            combo->setItemData(row, mark.reason, Qt::ToolTipRole);
            // The orange of the card's absent cells, a quieter grey for the others.
            combo->setItemData(row,
                QColor(mark.kind == SlotCandidates::Mark::Kind::Absent ? QColor(0xb3, 0x4d, 0x00)
                                                                       : QColor(0x70, 0x70, 0x70)),
                Qt::ForegroundRole);
        }
        // The list as wide as its names and marks, whatever the width of the column.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 2 * combo->view()->frameWidth()
            + combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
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
        combo->setCurrentIndex(combo->findData(value.trimmed(), NameRole, Qt::MatchExactly));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.trimmed());
    }
}

void DayDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // No row chosen: the cell keeps its value.
        const QString name = combo->currentData(NameRole).toString();
        if (combo->currentIndex() < 0 || name == index.data(Qt::EditRole).toString().trimmed())
            return;
        model->setData(index, name, Qt::EditRole);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != index.data(Qt::EditRole).toString().trimmed())
            model->setData(index, line->text(), Qt::EditRole);
    }
}
