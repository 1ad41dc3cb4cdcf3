/*
 * Reads and builds the string of "1" and "0" that holds a user's rights. Positions count from 1
 * while strings, arrays and captions count from 0, so each access shifts by one. The range test
 * sits in granted, on which flags and grantedCaptions rely.
 */
#include "access/Rights.h"

QString Rights::refusal(const QString& user, int position)
{
    // A position out of range is pulled to the nearest caption instead of failing: 9 names "Ins.
    // Note/Scadenze".
    return QStringLiteral("Operazione non consentita: l'utente %1 non ha il diritto \"%2\".")
        .arg(user, captions().at(qBound(1, position, kCount) - 1));
}

const QStringList& Rights::captions()
{
    static const QStringList c { QStringLiteral("Inserimento Dati"),
        QStringLiteral("Variazione Dati"),
        QStringLiteral("Eliminazione"),
        QStringLiteral("Stampa Reports"),
        QStringLiteral("Visione Dati Riservati"),
        QStringLiteral("Ins. Note/Scadenze") };
    return c;
}

QStringList Rights::grantedCaptions(const QString& rights)
{
    QStringList granted;
    for (int p = 1; p <= kCount; ++p) {
        if (Rights::granted(rights, p))
            granted << captions().at(p - 1);
    }
    return granted;
}

bool Rights::granted(const QString& rights, int position)
{
    // The bounds come before at(), so a short string simply denies what it lacks: "111" grants 1
    // to 3 and refuses 4 to 6.
    return position >= 1 && position <= kCount && position <= rights.size()
        && rights.at(position - 1) == QLatin1Char('1');
}

std::array<bool, Rights::kCount> Rights::flags(const QString& rights)
{
    std::array<bool, kCount> f {};
    for (int i = 0; i < kCount; ++i)
        f[static_cast<std::size_t>(i)] = granted(rights, i + 1);
    return f;
}

QString Rights::fromFlags(const std::array<bool, kCount>& flags)
{
    QString s;
    for (bool f : flags)
        s += f ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QString Rights::stored(const QString& six) { return six.left(kCount).leftJustified(17, QLatin1Char(' ')); }

void Rights::set(int position, bool on)
{
    if (position < 1 || position > kCount)
        return;
    // Grows the text first so that the index exists: position 5 switched on in "11" gives "11000",
    // then "11001".
    if (m_text.size() < position)
        m_text = m_text.leftJustified(position, QLatin1Char('0'));
    m_text[position - 1] = on ? QLatin1Char('1') : QLatin1Char('0');
}
