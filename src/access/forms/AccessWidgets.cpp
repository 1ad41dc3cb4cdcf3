/*
 * Builds the input widgets of the access forms: rights check boxes, upper-case and password boxes,
 * a role list, a masked date box and the group box with a user's identity. IdentityBox takes the
 * values to show, creates its fields with the AccessWidgets builders and DateBox, and lays them
 * out in one of two ways according to its kind. Widgets are created under the parent they are
 * given, which deletes them with itself. Values are trimmed when shown, and the password boxes
 * start empty.
 */
#include "access/forms/AccessWidgets.h"

#include "common/forms/UpperCaseValidator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>

namespace AccessWidgets {

std::array<QCheckBox*, Rights::kCount> rightBoxes(QWidget* parent, const QString& rights)
{
    std::array<QCheckBox*, Rights::kCount> boxes {};
    const auto flags = Rights::flags(rights);
    for (int i = 0; i < Rights::kCount; ++i) {
        auto* box = new QCheckBox(Rights::captions().at(i), parent);
        // The number is padded to two digits, so the boxes are named R01 to R06 in the order of
        // the rights positions.
        box->setObjectName(QStringLiteral("R%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        box->setChecked(flags[static_cast<std::size_t>(i)]);
        boxes[static_cast<std::size_t>(i)] = box;
    }
    return boxes;
}

// Places two boxes made by the caller. The row has no parent of its own, so the caller must add it
// to a layout.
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
    // The validator is a child of the box, because setValidator does not take ownership.
    box->setValidator(new UpperCaseValidator(box));
    // Zero or less leaves the line edit's own default limit in place.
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
    int styleHint(StyleHint hint,
        const QStyleOption* option,
        const QWidget* widget,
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
    // Twenty characters, the same limit at which PasswordHash cuts a password, so what is typed is
    // not shortened later.
    QLineEdit* box = upperBox(parent, name, 20);
    // Built from the style's name, not from the application's style object: a QProxyStyle takes
    // ownership of a style object it is given, and would delete the application's along with this
    // box.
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
    // Adding items to an empty combo box selects the first one. Clearing that shows a role missing
    // from the list as blank, not as somebody else's role.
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
    // Digits only, with the dashes fixed and "_" in the places still to fill. The shape must stay
    // in step with kShown, which reads the text back.
    setInputMask(QStringLiteral("99-99-9999;_"));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000")) + 16);
}

// An invalid date empties the box, which is how an open period is shown.
void DateBox::setDate(const QDate& d) { setText(d.isValid() ? d.toString(kShown) : QString()); }

// Gives an invalid date for an empty box as well as for an impossible day such as 31-02-2024;
// isReadable tells the two apart.
QDate DateBox::date() const { return QDate::fromString(text(), kShown); }

bool DateBox::isEmpty() const
{
    // The mask's dashes stay in the text of an empty box, which reads "--", so they go before the
    // test.
    QString t = text();
    t.remove(QLatin1Char('-'));
    return t.trimmed().isEmpty();
}

// An empty box is acceptable, a half-typed one is not: "12-05" without a year fails here.
bool DateBox::isReadable() const { return isEmpty() || date().isValid(); }

IdentityBox::IdentityBox(Kind kind, const Values& values, const QStringList& roles, QWidget* parent)
    : QGroupBox(kind == Kind::UserEditor ? QStringLiteral(" Codici Identificativi e di Accesso Utente ")
                                         : QStringLiteral("Codici Identificativi e di Accesso Utente"),
        parent)
{
    const bool editor = kind == Kind::UserEditor;
    auto* form = new QFormLayout(this);
    m_code = AccessWidgets::upperBox(this, QStringLiteral("uname"), 20);
    m_code->setText(values.code.trimmed());
    // m_luname is created for the user editor alone, so code that uses it must keep to that kind.
    if (editor) {
        m_luname = AccessWidgets::upperBox(this, QStringLiteral("luname"), 50);
        m_luname->setText(values.luname.trimmed());
        m_luname->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    }
    // Neither box is filled from the record. In UserAccounts::modify a blank password means that
    // the stored one is kept.
    m_first = AccessWidgets::passwordBox(this, QStringLiteral("upass"));
    m_second = AccessWidgets::passwordBox(this, QStringLiteral("upass2"));
    m_role = AccessWidgets::roleList(this, QStringLiteral("uprofile"), roles, values.role);
    m_sigla = AccessWidgets::upperBox(this, QStringLiteral("sigla"), 10);
    m_sigla->setText(values.sigla.trimmed());
    m_from = new DateBox(this);
    m_from->setObjectName(QStringLiteral("vdal"));
    m_from->setDate(values.vdal);
    m_to = new DateBox(this);
    m_to->setObjectName(QStringLiteral("val"));
    m_to->setDate(values.val);
    // Changing one's own password shows who one is without letting it be changed.
    if (!editor) {
        // The two password boxes are left out of this list and remain the only fields open to
        // typing.
        for (QWidget* w : std::initializer_list<QWidget*> { m_code, m_role, m_sigla, m_from, m_to })
            w->setEnabled(false);
    }
    QHBoxLayout* period = AccessWidgets::periodRow(this, m_from, m_to);
    // The same code box is labelled "Codice Utente" beside the full name, and "Nome Utente" when
    // it stands alone.
    if (editor) {
        form->addRow(QStringLiteral("Codice Utente"), m_code);
        form->addRow(QStringLiteral("Nome Utente"), m_luname);
    } else {
        form->addRow(QStringLiteral("Nome Utente"), m_code);
    }
    form->addRow(QStringLiteral("Chiave di Accesso"), m_first);
    form->addRow(QStringLiteral("Ridigita Chiave"), m_second);
    form->addRow(QStringLiteral("Ruolo Operativo"), m_role);
    form->addRow(QStringLiteral("Sigla"), m_sigla);
    form->addRow(QStringLiteral("Attivazione"), period);
}
