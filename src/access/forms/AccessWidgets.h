#pragma once

#include "access/Rights.h"

#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

// Small pieces the access forms share: boxes that turn letters into upper case as they are
// typed, password boxes of 20 characters shown as "*", date boxes that may stay empty, and the
// command buttons captioned with their key combination.
class QHBoxLayout;

namespace AccessWidgets {
QLineEdit* upperBox(QWidget* parent, const QString& name, int maxLength = 0);
QLineEdit* passwordBox(QWidget* parent, const QString& name);
// A drop-down list over the roles list, in its order, starting on `role` (none when not found).
QComboBox* roleList(QWidget* parent, const QString& name, const QStringList& roles, const QString& role);
// "Da" from "A" to on one row: the validity period of a user.
QHBoxLayout* periodRow(QWidget* parent, QWidget* from, QWidget* to);
// The six boxes of the rights, captioned from the one list and named R01 to R06, ticked as the rights
// string grants; the form lays them out.
std::array<QCheckBox*, Rights::kCount> rightBoxes(QWidget* parent, const QString& rights);
} // namespace AccessWidgets

// A day/month/year box that may be left empty.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    void setDate(const QDate& d);
    QDate date() const; // invalid when empty or unreadable
    bool isEmpty() const; // nothing but the separators
    bool isReadable() const; // empty or a real date
};

// "Codici Identificativi e di Accesso Utente": the identity of a user and the two password boxes,
// shared by the password change (only the passwords may be typed, the code is captioned "Nome
// Utente") and the user editor (every box, with the code and the user's name apart).
class IdentityBox : public QGroupBox
{
    Q_OBJECT
public:
    enum class Kind { PasswordChange, UserEditor };
    struct Values
    {
        QString code;
        QString luname;
        QString role;
        QString sigla;
        QDate vdal;
        QDate val;
    };
    IdentityBox(Kind kind, const Values& values, const QStringList& roles, QWidget* parent);

    QLineEdit* code() const { return m_code; }
    QLineEdit* luname() const { return m_luname; } // nullptr in the password change
    QLineEdit* first() const { return m_first; }
    QLineEdit* second() const { return m_second; }
    QComboBox* role() const { return m_role; }
    QLineEdit* sigla() const { return m_sigla; }
    DateBox* from() const { return m_from; }
    DateBox* to() const { return m_to; }

private:
    QLineEdit* m_code = nullptr;
    QLineEdit* m_luname = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    QComboBox* m_role = nullptr;
    QLineEdit* m_sigla = nullptr;
    DateBox* m_from = nullptr;
    DateBox* m_to = nullptr;
};
