#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The rights string: position n (1..6) grants its operation only when it holds "1". A value holds
// one user's whole string (urights) and answers for each position.
class Rights
{
public:
    static constexpr int kCount = 6;
    enum Position : int { Insert = 1, Modify = 2, Delete = 3, Print = 4, Reserved = 5, Notes = 6 };

    // Captions of the six boxes, positions 1 to 6.
    static const QStringList& captions();
    // The captions of the positions a rights string grants, in position order.
    static QStringList grantedCaptions(const QString& rights);
    static bool granted(const QString& rights, int position);
    static std::array<bool, kCount> flags(const QString& rights);
    // Six characters of "1"/"0".
    static QString fromFlags(const std::array<bool, kCount>& flags);
    // As kept in a user record: the six flags and eleven blanks.
    static QString stored(const QString& six);
    // The refusal of an operation to a user without its right, the same in every form and command:
    // "Operazione non consentita: l'utente ROSSI non ha il diritto "Eliminazione"."
    static QString refusal(const QString& user, int position);
    // What a session may do before anybody has logged in: add, modify and delete.
    static Rights untilLogin() { return Rights(QStringLiteral("111")); }

    Rights() = default;
    explicit Rights(const QString& text)
        : m_text(text)
    {
    }
    const QString& text() const { return m_text; }
    bool has(int position) const { return granted(m_text, position); }
    bool mayInsert() const { return has(Insert); }
    bool mayModify() const { return has(Modify); }
    bool mayDelete() const { return has(Delete); }
    // Grants or withdraws one position, filling the positions before it with "0".
    void set(int position, bool on);

private:
    QString m_text;
};
