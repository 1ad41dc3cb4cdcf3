#pragma once

#include "access/EditorResult.h"
#include "access/Rights.h"

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QStringList>

#include <array>

class DateBox;
class QComboBox;
class QLineEdit;

// "logauth": the entry mask of one user record. Filled from its input, it checks that role,
// code and sign are there and that both passwords agree, and hands everything back in its
// result; the caller checks duplicates, hashes the password and writes the record.
class LogAuthForm : public QDialog
{
    Q_OBJECT
public:
    struct Input
    {
        QString title;
        QString code;
        QString luname;
        QString rights;
        QString role;
        QString sigla;
        QDate vdal;
        QDate val;
        QString clist;
        // Whether the rights and the validity period typed here are stored (by the administrator
        // only); when not, their boxes are shown disabled.
        bool rightsStored = true;
    };
    LogAuthForm(const Input& input, const QStringList& roles, QWidget* parent = nullptr);
    ~LogAuthForm() override;

    const EditorResult& result() const { return m_result; }
    // Opens the form modally; the result passes through its text form, as every caller reads it.
    static EditorResult run(const Input& input, const QStringList& roles, QWidget* parent);

private:
    void confirm();

    Input m_input;
    EditorResult m_result;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_luname = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    QComboBox* m_role = nullptr;
    QLineEdit* m_sigla = nullptr;
    DateBox* m_from = nullptr;
    DateBox* m_to = nullptr;
    std::array<QCheckBox*, Rights::kCount> m_rights {};
};
