/*
 * Turns the key codes of the finder's box into actions and keeps the typed text in upper case.
 * Typing and deleting rebuild the text and seek the list through the callback, and the last key
 * code decides how the next letter is joined on.
 */
#include "archives/FinderSearch.h"

FinderSearch::FinderSearch(Seek seek)
    : m_seek(std::move(seek))
{
}

bool FinderSearch::isPrintable(int code) { return (code >= 46 && code <= 122) || code == Blank || code == 39; }

FinderSearch::Action FinderSearch::key(int code)
{
    m_found = false;
    switch (code) {
    case Enter:
        m_text.clear();
        m_hold.clear();
        m_confirmed = true;
        return Action::Confirm;
    case Escape:
        m_text.clear();
        m_hold.clear();
        return Action::Cancel;
    case Up:
        return Action::Up;
    case Down:
        return Action::Down;
    case Backspace:
    case Del:
        return shortened();
    default:
        break;
    }
    return isPrintable(code) ? typed(code) : Action::None;
}

bool FinderSearch::runSeek(const QString& key)
{
    // The hold text is replaced just on a match, so after a miss it still shows the last text that
    // found a worker.
    m_found = m_seek && m_seek(key);
    if (m_found)
        m_hold = m_text;
    return m_found;
}

FinderSearch::Action FinderSearch::typed(int code)
{
    // The text never ends in more than one blank: a typed blank stays pending until something
    // follows it, and blanks in a row collapse into that one.
    const QString base = m_text.trimmed();
    if (code == Blank)
        m_text = base + QLatin1Char(' ');
    else
        m_text = base + (m_lastKey == Blank ? QStringLiteral(" ") : QString()) + QChar(code).toUpper();
    m_lastKey = code;
    // Trimming takes the typed blank off, so it is put back for the seek: "ROSSI " leaves out
    // ROSSINI, which "ROSSI" matches.
    runSeek(m_text.trimmed().toUpper() + (code == Blank ? QStringLiteral(" ") : QString()));
    return Action::Edited;
}

FinderSearch::Action FinderSearch::shortened()
{
    if (m_text.trimmed().isEmpty() && m_lastKey != Blank)
        return Action::None;
    if (m_text.isEmpty())
        return Action::None;
    const bool pendingBlank = m_lastKey == Blank;
    // A pending blank goes alone; a letter takes the blank before it along, so "ROSSI M" becomes
    // "ROSSI".
    if (pendingBlank)
        m_text = m_text.trimmed();
    else
        m_text = m_text.trimmed().chopped(1).trimmed();
    if (pendingBlank)
        runSeek(m_text.trimmed().toUpper() + QLatin1Char(' '));
    else if (!m_text.isEmpty())
        runSeek(m_text.toUpper());
    if (pendingBlank)
        m_lastKey = 0;
    return Action::Edited;
}
