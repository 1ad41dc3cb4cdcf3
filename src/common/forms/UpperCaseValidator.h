#pragma once

#include <QValidator>

// Letters become upper case as they are typed or pasted, as the program's code, name and password
// boxes want them.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
