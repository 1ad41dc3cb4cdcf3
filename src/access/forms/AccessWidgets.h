#pragma once

#include <QDate>
#include <QLineEdit>
#include <QString>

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
} // namespace AccessWidgets

// A day/month/year box that may be left empty.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    void setDate(const QDate& d);
    QDate date() const;     // invalid when empty or unreadable
    bool isEmpty() const;   // nothing but the separators
    bool isReadable() const; // empty or a real date
};
