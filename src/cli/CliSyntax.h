#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What a command of brivo-cli accepts, declared once: the checker refuses everything else before
// any login, and the usage text is made from the same declaration. Adding an option to a command
// is one more entry in its form.
struct CliOption
{
    const char* name; // "--org"
    const char* value = nullptr; // shown in the usage ("FILE", "A|B"); nullptr for a flag
    bool choice = false; // value lists the only allowed values, compared without case
    bool required = false;
};

CliOption flag(const char* name);
CliOption option(const char* name, const char* value);
CliOption choice(const char* name, const char* choices); // choices as "text|csv"
CliOption required(CliOption o);

enum class CliLogin {
    None, // no --user / --password-file
    Required, // --user CODICE [--password-file FILE]
    Optional, // [--user CODICE] [--password-file FILE]: the command decides
};

// One way of calling a command: its action word, the words after it and its options. Words are
// written as in the usage: "ANNO MESE", "DATA [DESCRIZIONE...]"; ANNO, MESE, DATA, DAL, AL, CODICE
// and TIPO (a kind of absence) are checked.
struct CliForm
{
    CliForm(const char* action = "",
        const char* words = "",
        std::vector<CliOption> options = {},
        CliLogin login = CliLogin::Required)
        : action(action)
        , words(words)
        , options(std::move(options))
        , login(login)
    {
    }
    const char* action; // "" for a command without action words
    const char* words;
    std::vector<CliOption> options;
    CliLogin login;
};

// What the checker found in a well-formed command line.
struct CliParsed
{
    QString action;
    QStringList words;
    QHash<QString, QString> options; // given options; a flag holds an empty value
};

namespace CliSyntax {
// Checks args (the command word removed) against the forms; on wrong usage sets error to the
// Italian reason and returns false.
bool check(const char* command,
    const std::vector<CliForm>& forms,
    const QStringList& args,
    CliParsed& parsed,
    QString& error);
// "Uso: brivo-cli COMMAND ..." with one line per form.
QString usage(const char* command, const std::vector<CliForm>& forms);
// One line per form, without "Uso:", for the general help.
QStringList synopsis(const char* command, const std::vector<CliForm>& forms);
// Whether a text may be taken from the command line: no line break or other control character,
// and nothing that was not valid UTF-8.
bool isCleanText(const QString& text);
} // namespace CliSyntax
