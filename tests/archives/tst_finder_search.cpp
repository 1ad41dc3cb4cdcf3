/*
 * Types key sequences into FinderSearch and checks the text built, the last key, the hold value
 * and the worker reached. The search holds no list of its own: it hands a prefix to a callback,
 * which looks it up and reports whether it was found. Arrow keys come back as actions, and the
 * owner of the list moves the position. Rows describe the typing as a string, which codeOf turns
 * into key codes one character at a time.
 */
#include "archives/FinderSearch.h"

#include <QTest>

namespace {
// Name keys as the v2 order holds them: surname and first name, upper case, no separator.
const QStringList kKeys { QStringLiteral("ABCD"),
    QStringLiteral("DE LUCAMARIO"),
    QStringLiteral("DELL'ORTOANNA"),
    QStringLiteral("ROSSIMARIO"),
    QStringLiteral("ROSSIPAOLO"),
    QStringLiteral("VERDILUCA") };

// Control characters of a sequence stand for the box's special keys.
int codeOf(QChar c)
{
    // A hex escape swallows the hex digits that follow it, so a row with a digit or a letter from
    // a to f right after \x05 has to split its literal.
    switch (c.unicode()) {
    case '\b':
        return FinderSearch::Backspace;
    case '\x07':
        return FinderSearch::Del;
    case '\x05':
        return FinderSearch::Up;
    case '\x18':
        return FinderSearch::Down;
    case '\r':
        return FinderSearch::Enter;
    case '\x1b':
        return FinderSearch::Escape;
    case '\t':
        return 9;
    default:
        // Letters pass through as typed, in lower case; the rows therefore expect 'c' as last key
        // but "ABC" as text.
        return c.unicode();
    }
}
} // namespace

class TestFinderSearch : public QObject
{
    Q_OBJECT
private slots:
    void keySequences_data();
    void keySequences();
    void closingKeys_data();
    void closingKeys();
};

// text is what has been typed, in upper case, and hold is the last prefix that was found. They
// part on a miss: after "rossiz" the text is ROSSIZ, the hold value ROSSI, and the worker stays
// ROSSIMARIO.
void TestFinderSearch::keySequences_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lastKey");
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("worker");

    // The position starts at 0, so this is the worker expected when no seek has succeeded.
    const QString first = kKeys.first();
    QTest::newRow("typing A, B, C finds surname AB with first name CD")
        << QStringLiteral("abc") << QStringLiteral("ABC") << int('c') << QStringLiteral("ABC")
        << QStringLiteral("ABCD");
    QTest::newRow("typing A, B, a blank and C builds four characters and finds no further") << QStringLiteral(
        "ab c") << QStringLiteral("AB C") << int('c') << QStringLiteral("AB") << QStringLiteral("ABCD");
    // The hold value stays AB because no key starts with "AB ".
    QTest::newRow("two blanks after A and B leave one pending blank")
        << QStringLiteral("ab  ") << QStringLiteral("AB ") << 32 << QStringLiteral("AB") << QStringLiteral("ABCD");
    QTest::newRow("a surname with a blank is reached through the blank")
        << QStringLiteral("de l") << QStringLiteral("DE L") << int('l') << QStringLiteral("DE L")
        << QStringLiteral("DE LUCAMARIO");
    // The pending blank must really be gone: if it came back before the C, the text would be "AB
    // C", which matches nothing.
    QTest::newRow("backspace after a blank drops it and the next letter joins without one") << QStringLiteral(
        "ab \bc") << QStringLiteral("ABC") << int('c') << QStringLiteral("ABC") << QStringLiteral("ABCD");
    // Dropping a blank sets the last key to 0. Dropping a letter does not, as the next rows with a
    // deletion show: after "rossipz" and a backspace it is still 'z'.
    QTest::newRow("backspace after a blank leaves the last key reset")
        << QStringLiteral("ab \b") << QStringLiteral("AB") << 0 << QStringLiteral("AB") << QStringLiteral("ABCD");
    QTest::newRow("a letter no key continues keeps the worker and the hold value")
        << QStringLiteral("rossiz") << QStringLiteral("ROSSIZ") << int('z') << QStringLiteral("ROSSI")
        << QStringLiteral("ROSSIMARIO");
    QTest::newRow("backspace after a failed letter seeks the shorter text again")
        << QStringLiteral("rossipz\b") << QStringLiteral("ROSSIP") << int('z') << QStringLiteral("ROSSIP")
        << QStringLiteral("ROSSIPAOLO");
    QTest::newRow("DEL shortens the text as backspace does")
        << QStringLiteral("ve\x07") << QStringLiteral("V") << int('e') << QStringLiteral("V")
        << QStringLiteral("VERDILUCA");
    // An empty prefix matches any key, so a seek here would jump from VERDILUCA back to ABCD.
    QTest::newRow("shortening to an empty text runs no seek")
        << QStringLiteral("v\b") << QString() << int('v') << QStringLiteral("V") << QStringLiteral("VERDILUCA");
    QTest::newRow("backspace on an empty text changes nothing")
        << QStringLiteral("\b\b") << QString() << 0 << QString() << first;
    // Ignored keys leave no trace at all: even the last key remains 'o'.
    QTest::newRow("the hyphen, the comma and accented letters are ignored")
        << QStringLiteral("ro-,\u00e8") << QStringLiteral("RO") << int('o') << QStringLiteral("RO")
        << QStringLiteral("ROSSIMARIO");
    QTest::newRow("the apostrophe is printable") << QStringLiteral("dell'o") << QStringLiteral("DELL'O") << int('o')
                                                 << QStringLiteral("DELL'O") << QStringLiteral("DELL'ORTOANNA");
    QTest::newRow("a leading blank stays pending and finds nothing")
        << QStringLiteral(" ") << QStringLiteral(" ") << 32 << QString() << first;
    QTest::newRow("TAB does nothing") << QStringLiteral("r\t") << QStringLiteral("R") << int('r') << QStringLiteral("R")
                                      << QStringLiteral("ROSSIMARIO");
    QTest::newRow("down arrow moves one worker forward and keeps the text")
        << QStringLiteral("ro\x18") << QStringLiteral("RO") << int('o') << QStringLiteral("RO")
        << QStringLiteral("ROSSIPAOLO");
    QTest::newRow("down arrow on the last worker keeps the last")
        << QStringLiteral("v\x18\x18") << QStringLiteral("V") << int('v') << QStringLiteral("V")
        << QStringLiteral("VERDILUCA");
    QTest::newRow("up arrow on the first worker keeps the first")
        << QStringLiteral("\x05") << QString() << 0 << QString() << first;
    // V leads to index 5, the two arrows to 3, and the backspace empties the text without a seek.
    // DE LUCAMARIO at index 1 lies before that position, so a search going forward from there
    // would miss it.
    QTest::newRow("a seek starts from the first worker whatever the position") << QStringLiteral(
        "v\x05\x05\b"
        "de") << QStringLiteral("DE") << int('e') << QStringLiteral("DE") << QStringLiteral("DE LUCAMARIO");
}

void TestFinderSearch::keySequences()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, lastKey);
    QFETCH(QString, hold);
    QFETCH(QString, worker);

    int position = 0;
    // Scans from the start and moves the position only on a match, so a miss keeps the worker.
    // Several matches give the first in list order.
    FinderSearch search([&](const QString& prefix) {
        for (int i = 0; i < kKeys.size(); ++i) {
            if (kKeys.at(i).startsWith(prefix)) {
                position = i;
                return true;
            }
        }
        return false;
    });
    for (QChar c : keys) {
        switch (search.key(codeOf(c))) {
        case FinderSearch::Action::Up:
            position = std::max(0, position - 1);
            break;
        case FinderSearch::Action::Down:
            // std::min needs both arguments of one type, hence the cast.
            position = std::min(int(kKeys.size()) - 1, position + 1);
            break;
        // Nothing to do for other keys: a successful seek has already moved the position from
        // inside key().
        default:
            break;
        }
    }
    QCOMPARE(search.text(), text);
    QCOMPARE(search.lastKeyPressed(), lastKey);
    QCOMPARE(search.holdValue(), hold);
    QCOMPARE(kKeys.at(position), worker);
    // No sequence of this table contains ENTER, so none may count as confirmed.
    QVERIFY(!search.confirmed());
}

// The action travels as an int, a type QFETCH and QCOMPARE handle without any registration of the
// enum.
void TestFinderSearch::closingKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("ENTER confirms and empties the text and hold value")
        << QStringLiteral("ro\r") << int(FinderSearch::Action::Confirm) << true;
    QTest::newRow("ENTER on an empty text confirms")
        << QStringLiteral("\r") << int(FinderSearch::Action::Confirm) << true;
    QTest::newRow("ESC cancels and empties the text and hold value")
        << QStringLiteral("ro\x1b") << int(FinderSearch::Action::Cancel) << false;
}

void TestFinderSearch::closingKeys()
{
    QFETCH(QString, keys);
    QFETCH(int, action);
    QFETCH(bool, confirmed);
    // RO is a prefix of this name, so the hold value is filled before the closing key and the
    // check that it is emptied means something.
    FinderSearch search([](const QString& prefix) { return QStringLiteral("ROSSIMARIO").startsWith(prefix); });
    FinderSearch::Action last = FinderSearch::Action::None;
    // Only the action of the final key is kept, the one that closes the search.
    for (QChar c : keys)
        last = search.key(codeOf(c));
    QCOMPARE(int(last), action);
    QCOMPARE(search.confirmed(), confirmed);
    QVERIFY(search.text().isEmpty());
    QVERIFY(search.holdValue().isEmpty());
}

QTEST_GUILESS_MAIN(TestFinderSearch)
#include "tst_finder_search.moc"
