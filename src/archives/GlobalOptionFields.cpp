/*
 * Describes the global options as a table of entries and carries their values between the gmemory
 * record and text. An entry's kind tells shown() how to read the field and set() which rule a
 * typed text must meet. Reading takes a plain Record and needs no open edit. Writing goes through
 * a GlobalOptions editor: set() checks the text and puts the value into the buffered record, and
 * the caller still has to confirm or save that edit before the value is stored.
 */
#include "archives/GlobalOptionFields.h"

#include "archives/AbsenceArchive.h"
#include "archives/GlobalOptions.h"
#include "archives/ShiftValue.h"
#include "infobase/Record.h"
#include "infobase/SchemaNames.h"
#include "reports/MonthHours.h"
#include "roster/Planner.h"
#include "roster/RosterCheck.h"
#include "roster/ShiftTimes.h"

namespace GlobalOptionFields {

namespace {

constexpr int kNameLength = 60; // what the form's boxes take
constexpr int kMaxThreads = 64;

// A null record, or one whose definition lacks the field, reads as 0, so count() gives its default
// and shown() gives "no" for a switch.
int stored(const Record& gmemory, const QString& field)
{
    if (gmemory.isNull() || gmemory.def()->fieldIndex(field) < 0)
        return 0;
    return int(gmemory.integer(field));
}

QVector<Option> build()
{
    QVector<Option> f;
    f.push_back({ ::Field::orga, QStringLiteral("Organizzazione/Azienda/Clinica: A"), Kind::Name });
    f.push_back({ ::Field::orga01, QStringLiteral("Organizzazione/Azienda/Clinica: B"), Kind::Name });
    const std::pair<const char*, const char*> kinds[] = { { "matg", "Mattino Guardia" },
        { "mats", "Mattino Servizio" },
        { "pomg", "Pomeriggio Guardia" },
        { "poms", "Pomeriggio Servizio" },
        { "notg", "Notte Guardia" } };
    // Ten value fields come from two prefixes and five suffixes: "n_" with "matg" makes n_matg,
    // labelled "FERIALE Mattino Guardia", and "h_" with "notg" makes h_notg, labelled "FESTIVO
    // Notte Guardia".
    for (const auto& [prefix, group] : { std::pair { "n_", "FERIALE" }, std::pair { "h_", "FESTIVO" } }) {
        for (const auto& [kind, label] : kinds)
            f.push_back({ QString::fromLatin1(prefix) + QString::fromLatin1(kind),
                QStringLiteral("%1 %2").arg(QString::fromLatin1(group), QString::fromLatin1(label)),
                Kind::Value });
    }
    const std::pair<ShiftTimes::Kind, const char*> parts[] = { { ShiftTimes::Kind::Morning, "Mattino" },
        { ShiftTimes::Kind::Afternoon, "Pomeriggio" },
        { ShiftTimes::Kind::Night, "Notte" } };
    // Six times for each organisation, a start and an end for each shift. The names come from the
    // same ShiftTimes functions that timeOf() compares against, so the two stay in step.
    for (int org = 1; org <= ShiftTimes::Organisations; ++org) {
        const QString group = org == 2 ? QStringLiteral("ORARI B") : QStringLiteral("ORARI A");
        for (const auto& [kind, label] : parts) {
            f.push_back({ ShiftTimes::startField(org, kind),
                QStringLiteral("%1 %2 dalle").arg(group, QString::fromLatin1(label)),
                Kind::Time });
            f.push_back({ ShiftTimes::endField(org, kind),
                QStringLiteral("%1 %2 alle").arg(group, QString::fromLatin1(label)),
                Kind::Time });
        }
    }
    f.push_back(
        { RosterCheck::maxNightsField(), QStringLiteral("Notti di fila al massimo (Verifica Turni)"), Kind::Nights });
    f.push_back({ ::Field::ti_fnot, QStringLiteral("Fascia notturna (Ore del Mese) dalle"), Kind::Time });
    f.push_back({ ::Field::tf_fnot, QStringLiteral("Fascia notturna (Ore del Mese) alle"), Kind::Time });
    f.push_back({ AbsenceArchive::awayKindsField(),
        QStringLiteral("ASSENZE: tipi che tengono il turnista fuori dalla scheda"),
        Kind::AwayKinds });
    // A default Planner::Input lends its numbers as fallbacks, so an option with nothing stored
    // shows what the planner itself starts from, and a changed planner default is followed here by
    // itself.
    const Planner::Input plan;
    const QString group = QStringLiteral("PIANIFICATORE: ");
    f.push_back({ ::Field::copriserv, group + QStringLiteral("Copri anche i Servizi"), Kind::Flag });
    // After the kind come low, high and fallback, in the order Option declares them. A low of 1
    // keeps 0 free to mean that no number is stored.
    f.push_back({ ::Field::pianosec,
        group + QStringLiteral("Tempo massimo in secondi"),
        Kind::Count,
        1,
        3600,
        int(plan.timeLimit) });
    f.push_back({ ::Field::peso_cambio,
        group + QStringLiteral("Peso di un turno cambiato"),
        Kind::Count,
        1,
        1000,
        plan.weights.change });
    f.push_back({ ::Field::peso_equil,
        group + QStringLiteral("Peso dell'equilibrio"),
        Kind::Count,
        1,
        1000,
        plan.weights.balance });
    f.push_back({ ::Field::peso_desid,
        group + QStringLiteral("Peso di un desiderio"),
        Kind::Count,
        1,
        1000,
        plan.weights.wish });
    f.push_back({ ::Field::pianothr,
        group + QStringLiteral("Calcoli in parallelo (thread)"),
        Kind::Count,
        1,
        kMaxThreads,
        plan.threads });
    f.push_back({ ::Field::chiusura, QStringLiteral("Chiusura dei Mesi"), Kind::Closing });
    return f;
}

// Finds the reader that knows the field. The two ends of the night band belong to MonthHours; any
// other name is compared with the start and end field of each organisation and shift until one
// fits. A name that fits none gives an invalid QTime.
QTime timeOf(const Record& gmemory, const QString& field)
{
    if (field == ::Field::ti_fnot)
        return MonthHours::nightStart(gmemory);
    if (field == ::Field::tf_fnot)
        return MonthHours::nightEnd(gmemory);
    const ShiftTimes times = ShiftTimes::fromOptions(gmemory);
    for (int org = 1; org <= ShiftTimes::Organisations; ++org) {
        for (auto kind : { ShiftTimes::Kind::Morning, ShiftTimes::Kind::Afternoon, ShiftTimes::Kind::Night }) {
            if (ShiftTimes::startField(org, kind) == field)
                return times.start(org, kind);
            if (ShiftTimes::endField(org, kind) == field)
                return times.end(org, kind);
        }
    }
    return {};
}

Error invalid(const QString& message) { return makeError(ErrorKind::Invalid, message); }

} // namespace

const QVector<Option>& all()
{
    // Built at the first call and not changed afterwards, so the pointers find() returns into it
    // stay valid.
    static const QVector<Option> fields = build();
    return fields;
}

int count(const Record& gmemory, const Option& field)
{
    // Zero and negative numbers count as not stored; a positive one is forced into the range. For
    // pianosec, 1 to 3600, a stored 5000 gives 3600, 20 stays 20 and 0 gives the planner's
    // default.
    const int n = stored(gmemory, field.name);
    return n > 0 ? std::clamp(n, field.low, field.high) : field.fallback;
}

const QStringList& closingChoices()
{
    // Reordering these texts would change the meaning of the numbers already stored: set() stores
    // the position and shown() picks the text by it.
    static const QStringList choices { QStringLiteral("Solo AMMINISTRATORE"),
        QStringLiteral("Anche chi ha il diritto Variazione Dati") };
    return choices;
}

// set() does not ask this itself, so a caller has to ask before handing it a text for such a
// field.
bool administratorOnly(const Option& field) { return field.kind == Kind::Closing; }

const Option* find(const QString& name)
{
    for (const Option& f : all()) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

QString shown(const Record& gmemory, const Option& field)
{
    switch (field.kind) {
    case Kind::Name:
        return gmemory.isNull() ? QString() : gmemory.trimmed(field.name);
    case Kind::Value:
        return QString::number(gmemory.isNull() ? 0.0 : gmemory.number(field.name), 'f', 2);
    case Kind::Time:
        return ShiftTimes::shown(timeOf(gmemory, field.name));
    case Kind::Nights:
        return QString::number(RosterCheck::maxNights(gmemory));
    case Kind::AwayKinds: {
        const QStringList kinds = AbsenceArchive::awayKinds(gmemory);
        return kinds.isEmpty() ? QStringLiteral("-") : kinds.join(QStringLiteral(", "));
    }
    case Kind::Flag:
        return stored(gmemory, field.name) != 0 ? QStringLiteral("sì") : QStringLiteral("no");
    case Kind::Count:
        return QString::number(count(gmemory, field));
    case Kind::Closing:
        // Any number but 0 picks the second choice, so a stray stored value such as 7 cannot index
        // past the two texts.
        return closingChoices().at(!gmemory.isNull() && gmemory.integer(field.name) != 0 ? 1 : 0);
    }
    return {};
}

Result<void> set(GlobalOptions& options, const Option& field, const QString& text)
{
    // Hides the function of the same name in this scope. Each case returns early on a refused
    // text, so the buffered record is touched only by a value that passed; if this is still false
    // after the switch, the editor refused the write.
    bool stored = false;
    switch (field.kind) {
    case Kind::Name: {
        const QString name = text.trimmed();
        if (name.size() > kNameLength)
            return invalid(QStringLiteral("%1: al massimo %2 caratteri.").arg(field.label).arg(kNameLength));
        stored = options.set(field.name, name);
        break;
    }
    case Kind::Value: {
        double value = 0;
        if (!ShiftValue::parse(text.trimmed(), value))
            return invalid(QStringLiteral("%1: indicare un numero di al massimo %2 cifre intere e due decimali "
                                          "(ad esempio 6,50).")
                               .arg(field.label)
                               .arg(ShiftValue::kIntegerDigits));
        stored = options.set(field.name, value);
        break;
    }
    case Kind::Time: {
        const QTime time = ShiftTimes::parse(text);
        if (!time.isValid())
            return invalid(
                QStringLiteral("%1: indicare un'ora nella forma OO:MM (ad esempio 08:00).").arg(field.label));
        stored = options.setShiftTime(field.name, time);
        break;
    }
    case Kind::Nights: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // The same range that GlobalOptions::maxNights() accepts; a number outside it would be
        // stored and then read as the default.
        if (!ok || n < 1 || n > 31)
            return invalid(QStringLiteral("%1: indicare un numero da 1 a 31.").arg(field.label));
        stored = options.set(field.name, n);
        break;
    }
    case Kind::AwayKinds: {
        QStringList chosen;
        const QString t = text.trimmed();
        // Only "-" may leave the list empty. An empty text or "," yields no parts and ends in the
        // error after the loop, so a blank text cannot clear the kinds by accident. One unknown
        // kind refuses the whole text.
        if (t != QLatin1String("-")) {
            for (const QString& part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString kind = AbsenceArchive::kindOf(part.trimmed());
                if (kind.isEmpty())
                    return invalid(
                        QStringLiteral("%1: tipo di assenza sconosciuto: %2 (i tipi: %3).")
                            .arg(field.label, part.trimmed(), AbsenceArchive::kinds().join(QStringLiteral(", "))));
                chosen << kind;
            }
            if (chosen.isEmpty())
                return invalid(QStringLiteral("%1: indicare i tipi fra virgole, o - per nessuno.").arg(field.label));
        }
        stored = options.set(field.name, AbsenceArchive::awayKindsText(chosen));
        break;
    }
    case Kind::Flag: {
        const QString t = text.trimmed().toLower();
        int on = -1;
        if (t == QStringLiteral("sì") || t == QLatin1String("si") || t == QLatin1String("1"))
            on = 1;
        else if (t == QLatin1String("no") || t == QLatin1String("0"))
            on = 0;
        if (on < 0)
            return invalid(QStringLiteral("%1: indicare sì oppure no.").arg(field.label));
        stored = options.set(field.name, on);
        break;
    }
    case Kind::Count: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // A typed 0 is below the range of each Count, so the stored 0 that stands for the default
        // cannot be entered here; the default has to be typed as its number.
        if (!ok || n < field.low || n > field.high)
            return invalid(
                QStringLiteral("%1: indicare un numero da %2 a %3.").arg(field.label).arg(field.low).arg(field.high));
        stored = options.set(field.name, n);
        break;
    }
    case Kind::Closing: {
        const QString t = text.trimmed();
        int choice = -1;
        for (int i = 0; i < closingChoices().size(); ++i) {
            if (t == QString::number(i) || t.compare(closingChoices().at(i), Qt::CaseInsensitive) == 0)
                choice = i;
        }
        if (choice < 0)
            return invalid(QStringLiteral("%1: indicare \"%2\" (0) o \"%3\" (1).")
                               .arg(field.label, closingChoices().at(0), closingChoices().at(1)));
        stored = options.set(field.name, choice);
        break;
    }
    }
    // The text was valid but the editor did not take the value: its edit is over or the field is
    // unknown to gmemory.
    if (!stored)
        return makeError(ErrorKind::Database, QStringLiteral("Le opzioni globali non si possono modificare ora."));
    return {};
}

} // namespace GlobalOptionFields
