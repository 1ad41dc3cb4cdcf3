#pragma once

#include "access/KeyChangeResult.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QLineEdit;

// "keychange": a user just accepted by the login types a new password twice. Shows the user's
// identification read-only and hands the new password back in its result; touches no table.
class KeyChangeForm : public QDialog
{
    Q_OBJECT
public:
    struct Input
    {
        QString title;
        QString code;
        QString role;
        QString sigla;
        QDate vdal;
        QDate val;
    };
    KeyChangeForm(const Input& input, const QStringList& roles, QWidget* parent = nullptr);
    ~KeyChangeForm() override;

    const KeyChangeResult& result() const { return m_result; }
    static KeyChangeResult run(const Input& input, const QStringList& roles, QWidget* parent);

private:
    void confirm();

    Input m_input;
    KeyChangeResult m_result;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
};
