#include "access/forms/AccessWidgets.h"

#include "common/forms/UpperCaseValidator.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>

namespace AccessWidgets {

QHBoxLayout* periodRow(QWidget* parent, QWidget* from, QWidget* to)
{
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Da"), parent));
    period->addWidget(from);
    period->addSpacing(12);
    period->addWidget(new QLabel(QStringLiteral("A"), parent));
    period->addWidget(to);
    period->addStretch();
    return period;
}

QLineEdit* upperBox(QWidget* parent, const QString& name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setValidator(new UpperCaseValidator(box));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

namespace {
// Password boxes echo "*". A style sheet of the box itself loses to the one of the main window
// (which turns them into dots); a style of its own is asked whatever sheet lies over it.
class StarEchoStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

QLineEdit* passwordBox(QWidget* parent, const QString& name)
{
    QLineEdit* box = upperBox(parent, name, 20);
    auto* style = new StarEchoStyle(QApplication::style()->name());
    style->setParent(box); // a widget does not own its style
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

QComboBox* roleList(QWidget* parent, const QString& name, const QStringList& roles, const QString& role)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(roles);
    list->setCurrentIndex(-1);
    for (int i = 0; i < roles.size(); ++i) {
        if (roles.at(i).trimmed().compare(role.trimmed(), Qt::CaseInsensitive) == 0)
            list->setCurrentIndex(i);
    }
    return list;
}

} // namespace AccessWidgets

namespace {
const QString kShown = QStringLiteral("dd-MM-yyyy"); // the session's dates
}

DateBox::DateBox(QWidget* parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99-99-9999;_"));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000")) + 16);
}

void DateBox::setDate(const QDate& d)
{
    setText(d.isValid() ? d.toString(kShown) : QString());
}

QDate DateBox::date() const
{
    return QDate::fromString(text(), kShown);
}

bool DateBox::isEmpty() const
{
    QString t = text();
    t.remove(QLatin1Char('-'));
    return t.trimmed().isEmpty();
}

bool DateBox::isReadable() const
{
    return isEmpty() || date().isValid();
}
