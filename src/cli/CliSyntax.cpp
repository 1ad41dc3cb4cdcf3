/*
 * Checks a command line against the forms a command declares and builds the usage text from those
 * same forms. check works in stages: it refuses unclean text, splits the arguments into words and
 * options by the option names of all forms together, picks one form by the action word, then tests
 * options, words and required entries against that form alone. The first failure ends it with an
 * Italian reason in error; parsed may be partly filled by then, so it counts only after true.
 * optionsOf adds the login options for the checker and the usage alike, which keeps the two in
 * step.
 */
#include "cli/CliSyntax.h"

#include "archives/AbsenceArchive.h"
#include "archives/HolidayArchive.h"

#include <algorithm>

CliOption flag(const char* name) { return CliOption { name, nullptr, false, false }; }

CliOption option(const char* name, const char* value) { return CliOption { name, value, false, false }; }

CliOption choice(const char* name, const char* choices) { return CliOption { name, choices, true, false }; }

// Wraps another maker, as in required(option(...)). It works on its own copy, so the option passed
// in stays as it was.
CliOption required(CliOption o)
{
    o.required = true;
    return o;
}

namespace {

// The required mark is only a starting value here; optionsOf sets it from the form's login.
const CliOption kUser { "--user", "CODICE", false, true };
const CliOption kPasswordFile { "--password-file", "FILE", false, false };

QString text(const char* s) { return QString::fromUtf8(s); }

// The options a form accepts, the login ones included.
std::vector<CliOption> optionsOf(const CliForm& form)
{
    std::vector<CliOption> all = form.options;
    if (form.login != CliLogin::None) {
        CliOption user = kUser;
        // Only --user follows the login kind. --password-file stays optional because loginPassword
        // asks for the password when no file is given.
        user.required = form.login == CliLogin::Required;
        all.push_back(user);
        all.push_back(kPasswordFile);
    }
    return all;
}

// The pointer leads into the vector passed in, so that vector must outlive it and must not grow
// meanwhile. Null when the name is not there.
const CliOption* find(const std::vector<CliOption>& options, const QString& name)
{
    for (const CliOption& o : options) {
        if (name == text(o.name))
            return &o;
    }
    return nullptr;
}

struct Word
{
    QString name;
    bool optional = false;
    bool rest = false; // takes every word that follows
};

// Reads the marks of the usage notation: "DATA [DESCRIZIONE...]" gives DATA, required, and
// DESCRIZIONE, optional and taking the rest. The brackets are peeled before the dots, which stand
// inside them. An optional entry must be a single bracketed word, since the split at spaces comes
// first.
std::vector<Word> wordsOf(const CliForm& form)
{
    std::vector<Word> words;
    for (QString w : text(form.words).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Word word;
        if (w.startsWith(QLatin1Char('['))) {
            word.optional = true;
            w = w.mid(1).chopped(1);
        }
        if (w.endsWith(QLatin1String("..."))) {
            word.rest = true;
            w.chop(3);
        }
        word.name = w;
        words.push_back(word);
    }
    return words;
}

QString optionUsage(const CliOption& o)
{
    QString s = text(o.name);
    if (o.value)
        s += QLatin1Char(' ') + text(o.value);
    // An option with name "--org" and value "A|B" is shown as "[--org A|B]", or without the
    // brackets when required.
    return o.required ? s : QLatin1Char('[') + s + QLatin1Char(']');
}

QString formUsage(const char* command, const CliForm& form)
{
    QStringList parts { text(command) };
    if (*form.action)
        parts << text(form.action);
    if (*form.words)
        parts << text(form.words);
    for (const CliOption& o : optionsOf(form))
        parts << optionUsage(o);
    return parts.join(QLatin1Char(' '));
}

// Tests one word by its declared name. A name that no branch knows accepts any text, so a new kind
// of word that needs a check needs a branch here.
bool checkWord(const Word& w, const QString& value, QString& error)
{
    // DA_ANNO, A_MESE and the like are years and months too.
    if (w.name.endsWith(QLatin1String("ANNO")) || w.name.endsWith(QLatin1String("MESE"))) {
        bool ok = false;
        const int n = value.toInt(&ok);
        const int top = w.name.endsWith(QLatin1String("ANNO")) ? 9999 : 12;
        if (!ok || n < 1 || n > top) {
            error = QStringLiteral("Indicare anno e mese: l'anno va da 1 a 9999, il mese da 1 a 12 (non \"%1\").")
                        .arg(value);
            return false;
        }
    } else if ((w.name == QLatin1String("DATA") || w.name == QLatin1String("DAL") || w.name == QLatin1String("AL"))
        && !HolidayArchive::parseDate(value).isValid()) {
        error = QStringLiteral("Data non valida: usare gg-mm-aaaa o aaaa-mm-gg (non \"%1\").").arg(value);
        return false;
    } else if (w.name == QLatin1String("CODICE")) {
        bool ok = false;
        // The conversion stands left of the ||, so ok is set before it is read. Zero and negative
        // codes are refused along with text that is no number.
        if (value.toLongLong(&ok) <= 0 || !ok) {
            error = QStringLiteral("Codice del turnista non valido: %1").arg(value);
            return false;
        }
    } else if (w.name == QLatin1String("V") || w.name == QLatin1String("V1") || w.name == QLatin1String("V2")) {
        bool ok = false;
        if (value.toInt(&ok) <= 0 || !ok) {
            error = QStringLiteral("Numero di versione non valido: %1").arg(value);
            return false;
        }
    } else if (w.name == QLatin1String("TIPO") && AbsenceArchive::kindOf(value).isEmpty()) {
        error = QStringLiteral("Tipo di assenza non valido: \"%1\". Tipi (o il loro numero da 2 a 13): %2.")
                    .arg(value, AbsenceArchive::kinds().join(QStringLiteral(", ")));
        return false;
    }
    // A valid date or kind of absence arrives here too: those branches test the value in their own
    // condition, and no later branch matches the name.
    return true;
}

} // namespace

namespace CliSyntax {

bool isCleanText(const QString& s)
{
    // Other_Control takes in tabs as well as line feeds. The line and paragraph separators belong
    // to other Unicode categories, so they are named one by one.
    for (const QChar c : s) {
        // A byte that was not UTF-8 arrives as the replacement character.
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

bool check(const char* command,
    const std::vector<CliForm>& forms,
    const QStringList& args,
    CliParsed& parsed,
    QString& error)
{
    parsed = {};
    for (const QString& a : args) {
        if (!isCleanText(a)) {
            error = QStringLiteral("Argomento non valido: un testo non può contenere a capo, caratteri di controllo "
                                   "o caratteri non UTF-8.");
            return false;
        }
    }
    // Which names take a value is the same in every form of a command, so the line can be split
    // before the form is known.
    std::vector<CliOption> every;
    for (const CliForm& f : forms) {
        for (const CliOption& o : optionsOf(f)) {
            // When several forms declare a name, the first entry is kept. That is enough for
            // splitting the line; choices are checked later against the chosen form's own entry.
            if (!find(every, text(o.name)))
                every.push_back(o);
        }
    }
    QStringList words;
    QList<QPair<QString, QString>> given;
    bool optionsEnd = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Only a double dash starts an option, so "-5" is a word.
        if (optionsEnd || !a.startsWith(QLatin1String("--"))) {
            words << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnd = true; // what follows are words, even when they begin with "--"
            continue;
        }
        // The first equals sign divides name from value, so "--reason=a=b" gives the value "a=b".
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        const CliOption* o = find(every, name);
        if (!o) {
            error = QStringLiteral("Opzione non riconosciuta: %1").arg(name);
            return false;
        }
        QString value;
        if (!o->value) {
            if (eq >= 0) {
                error = QStringLiteral("L'opzione %1 non vuole un valore.").arg(name);
                return false;
            }
        } else if (eq >= 0) {
            // Only this spelling can give a value that begins with "--"; the next branch would
            // take such an argument for another option.
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--"))) {
            // Steps past the value, so that the loop does not collect it again as a word.
            value = args.at(++i);
        } else {
            error = QStringLiteral("Manca il valore dell'opzione %1 %2.").arg(name, text(o->value));
            return false;
        }
        // parsed.options is a hash in which a second insert would silently replace the first, so
        // repeats are refused while the pairs are still a list.
        for (const auto& g : std::as_const(given)) {
            if (g.first == name) {
                error = QStringLiteral("L'opzione %1 è indicata più volte.").arg(name);
                return false;
            }
        }
        given.append({ name, value });
    }

    const CliForm* form = nullptr;
    // A single form without an action keeps all the words for itself. Otherwise the first word is
    // the action, and since options are already set apart, "--format csv diff" works like "diff
    // --format csv".
    if (forms.size() == 1 && !*forms.front().action) {
        form = &forms.front();
    } else {
        if (words.isEmpty()) {
            error = QStringLiteral("Indicare l'operazione.");
            return false;
        }
        const QString action = words.takeFirst();
        // The loop runs to the end, so the last of several forms with the same action would be
        // taken; give each action one form.
        for (const CliForm& f : forms) {
            if (action == text(f.action))
                form = &f;
        }
        if (!form) {
            error = QStringLiteral("Operazione sconosciuta: %1").arg(action);
            return false;
        }
        parsed.action = action;
    }

    const std::vector<CliOption> accepted = optionsOf(*form);
    const QString formName = parsed.action.isEmpty() ? text(command) : text(command) + QLatin1Char(' ') + parsed.action;
    for (const auto& [name, value] : std::as_const(given)) {
        // The name is known to some form of the command, but the chosen one must accept it too.
        const CliOption* o = find(accepted, name);
        if (!o) {
            error = QStringLiteral("L'opzione %1 non vale per %2.").arg(name, formName);
            return false;
        }
        QString v = value;
        if (o->choice) {
            const QStringList allowed = text(o->value).split(QLatin1Char('|'));
            const auto it = std::find_if(allowed.cbegin(), allowed.cend(), [&wanted = value](const QString& c) {
                return c.compare(wanted, Qt::CaseInsensitive) == 0;
            });
            if (it == allowed.cend()) {
                error = QStringLiteral("Valore non valido per %1: %2 (valori ammessi: %3).")
                            .arg(name, value, allowed.join(QStringLiteral(", ")));
                return false;
            }
            // Stores the declared spelling, so "CSV" given for "text|csv" becomes "csv" and
            // commands can compare exactly.
            v = *it;
        }
        parsed.options.insert(name, v);
    }

    const std::vector<Word> declared = wordsOf(*form);
    std::size_t at = 0;
    for (int i = 0; i < words.size(); ++i) {
        if (at >= declared.size()) {
            error = QStringLiteral("Argomento non riconosciuto: %1").arg(words.at(i));
            return false;
        }
        if (!checkWord(declared[at], words.at(i), error))
            return false;
        // A word that takes the rest keeps its place: for "DATA [DESCRIZIONE...]" and three words,
        // at is 0, then 1, then 1 again.
        if (!declared[at].rest)
            ++at;
    }
    // Optional words come last, so the missing ones are the required ones not reached.
    int requiredWords = 0;
    for (const Word& w : declared)
        requiredWords += w.optional ? 0 : 1;
    if (words.size() < requiredWords) {
        QStringList missing;
        for (int k = int(words.size()); k < requiredWords; ++k)
            missing << declared[std::size_t(k)].name;
        const auto period
            = [](const QString& m) { return m.endsWith(QLatin1String("ANNO")) || m.endsWith(QLatin1String("MESE")); };
        // With "ANNO MESE V1 V2" declared, "2024" alone lacks MESE and gets the sentence on year
        // and month, while "2024 5" gets "Manca: V1 V2."
        error = std::any_of(missing.cbegin(), missing.cend(), period)
            ? QStringLiteral("Indicare anno e mese: l'anno va da 1 a 9999, il mese da 1 a 12.")
            : QStringLiteral("Manca: %1.").arg(missing.join(QLatin1Char(' ')));
        return false;
    }
    parsed.words = words;

    for (const CliOption& o : accepted) {
        if (!o.required)
            continue;
        const QString name = text(o.name);
        // A blank value counts as missing, as in --user "". A flag holds an empty value, so
        // marking one as required would refuse every line.
        if (!parsed.options.contains(name) || parsed.options.value(name).trimmed().isEmpty()) {
            error = name == QLatin1String("--user") ? QStringLiteral("Indicare l'utente con --user CODICE.")
                                                    : QStringLiteral("Manca l'opzione %1 %2.").arg(name, text(o.value));
            return false;
        }
    }
    return true;
}

QString usage(const char* command, const std::vector<CliForm>& forms)
{
    QStringList lines;
    // Later lines start with five spaces, the width of "Uso: ", so the program names stand in one
    // column.
    for (const QString& s : synopsis(command, forms))
        lines << (lines.isEmpty() ? QStringLiteral("Uso: brivo-cli ") : QStringLiteral("     brivo-cli ")) + s;
    return lines.join(QLatin1Char('\n'));
}

QStringList synopsis(const char* command, const std::vector<CliForm>& forms)
{
    QStringList lines;
    for (const CliForm& f : forms)
        lines << formUsage(command, f);
    return lines;
}

} // namespace CliSyntax
