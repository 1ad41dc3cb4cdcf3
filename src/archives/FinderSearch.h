#pragma once

#include <QString>

#include <functional>

// The search box of the worker finder, without the widgets: the text built from the keys typed,
// the code of the last printable key, and the text of the last successful seek. Key codes are the
// box's own: printable characters by their code, 13 ENTER, 27 ESC, 5 up, 24 down, 127 BACKSPACE,
// 7 DEL.
class FinderSearch
{
public:
    enum Key : int {
        Del = 7,
        Enter = 13,
        Up = 5,
        Down = 24,
        Escape = 27,
        Blank = 32,
        Backspace = 127,
    };
    // Where the finder opens: on the first worker whose name key begins with the starting text
    // (ByName, the mode every caller uses, once mode 1 or 2) or on the first worker.
    enum class SeekMode { First = 0, ByName = 2 };
    enum class Action {
        None, // nothing to do (ignored key, or a key that changed nothing)
        Edited, // the text changed; found() says whether the seek matched
        Confirm, // ENTER: close confirming the current worker
        Cancel, // ESC: close without choosing
        Up, // move one worker back
        Down, // move one worker forward, never past the last
    };

    // Positions the list on the first worker whose name key begins with `prefix` and answers true;
    // on no match leaves the position where it was and answers false.
    using Seek = std::function<bool(const QString& prefix)>;

    explicit FinderSearch(Seek seek);

    Action key(int code);

    // Printable codes: 46..122, the blank and the apostrophe.
    static bool isPrintable(int code);

    const QString& text() const { return m_text; }
    int lastKeyPressed() const { return m_lastKey; }
    const QString& holdValue() const { return m_hold; }
    bool found() const { return m_found; } // outcome of the last seek this key ran
    bool confirmed() const { return m_confirmed; } // ENTER was pressed

private:
    Action typed(int code);
    Action shortened();
    bool runSeek(const QString& key);

    Seek m_seek;
    QString m_text;
    int m_lastKey = 0;
    QString m_hold;
    bool m_found = false;
    bool m_confirmed = false;
};
