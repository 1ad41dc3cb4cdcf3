/*
 * Pins down the fixed-width texts that carry the results of the login, the key change and the user
 * editor. Sample results are encoded, and each data row cuts one stretch out of the text and
 * compares it with its padding included. The login text has 240 characters, the other two 254. Two
 * further cases decode the login and editor texts again, so both directions must agree on the
 * layout.
 */
#include "access/EditorResult.h"
#include "access/KeyChangeResult.h"
#include "access/LoginResult.h"

#include <QTest>

namespace {
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

LoginResult acceptedLogin()
{
    LoginResult r;
    r.code = QStringLiteral("ROSSI");
    r.checkFlag = QLatin1Char('1');
    r.outcome = ResultOutcome::Confirmed;
    r.rights = QStringLiteral("101100");
    r.role = QStringLiteral("UTENTE OPERATIVO");
    r.sigla = QStringLiteral("MR");
    r.clist = QStringLiteral("LISTA A");
    return r;
}

// The code is given in lower case with blanks around it, because the encoded text must hold it
// trimmed and in upper case.
EditorResult confirmedEditor()
{
    EditorResult e;
    e.code = QStringLiteral(" bianchi ");
    e.password = QStringLiteral("SEGRETO");
    e.outcome = ResultOutcome::Confirmed;
    e.rights = QStringLiteral("110001");
    e.role = QStringLiteral("CONSULTAZIONE");
    e.sigla = QStringLiteral("LB");
    e.vdal = QDate(2011, 3, 1);
    e.val = QDate(2012, 2, 29);
    e.luname = QStringLiteral("LUCIA BIANCHI");
    e.clist = QStringLiteral("ELENCO");
    return e;
}
} // namespace

class TestResultTexts : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void loginReadsBack();
    void editorReadsBack_data();
    void editorReadsBack();
};

// Each row: an encoded text, a 1-based field and what it must hold exactly.
void TestResultTexts::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");

    const QString login = acceptedLogin().encode();
    // Padding with leftJustified makes the comparison cover the blanks after the value too: five
    // letters and fifteen blanks for positions 1 to 20.
    QTest::newRow("login: the code fills 1-20") << login << 240 << 1 << QStringLiteral("ROSSI").leftJustified(20);
    QTest::newRow("login: 21-40 never carry the password or its hash") << login << 240 << 21 << blanks(20);
    // The first 1 is the check flag of the sample, the second is how Confirmed is written.
    QTest::newRow("login: check flag at 41, outcome at 42") << login << 240 << 41 << "11";
    QTest::newRow("login: rights at 43-60") << login << 240 << 43 << QStringLiteral("101100").leftJustified(18);
    QTest::newRow("login: role at 61-99") << login << 240 << 61 << QStringLiteral("UTENTE OPERATIVO").leftJustified(39);
    QTest::newRow("login: 100-119 stay blank") << login << 240 << 100 << blanks(20);
    QTest::newRow("login: short sign at 120-129") << login << 240 << 120 << QStringLiteral("MR").leftJustified(10);
    QTest::newRow("login: 130-200 stay blank") << login << 240 << 130 << blanks(71);
    QTest::newRow("login: list text at 201-240") << login << 240 << 201 << QStringLiteral("LISTA A").leftJustified(40);

    LoginResult cancelled;
    cancelled.outcome = ResultOutcome::Cancelled;
    // 41 blanks, the 3 and 198 blanks make 240, so this row compares the whole text and a stray
    // value anywhere would show.
    QTest::newRow("login: a cancel writes only the 3 at 42")
        << cancelled.encode() << 240 << 1 << blanks(41) + QLatin1Char('3') + blanks(198);

    KeyChangeResult key;
    key.code = QStringLiteral(" rossi");
    key.password = QStringLiteral("NUOVA");
    key.outcome = ResultOutcome::Confirmed;
    const QString k = key.encode();
    QTest::newRow("keychange: code trimmed and upper case at 1-20")
        << k << 254 << 1 << QStringLiteral("ROSSI").leftJustified(20);
    QTest::newRow("keychange: new password at 21-40") << k << 254 << 21 << QStringLiteral("NUOVA").leftJustified(20);
    QTest::newRow("keychange: 41 blank, outcome at 42, the rest blank")
        << k << 254 << 41 << QStringLiteral(" 1") + blanks(212);

    const QString e = confirmedEditor().encode();
    QTest::newRow("logauth: code trimmed and upper case at 1-20")
        << e << 254 << 1 << QStringLiteral("BIANCHI").leftJustified(20);
    QTest::newRow("logauth: password at 21-40") << e << 254 << 21 << QStringLiteral("SEGRETO").leftJustified(20);
    // Position 41 is blank, 42 holds the outcome 1, 43 to 48 the rights 110001 and 49 to 60 the
    // twelve blanks.
    QTest::newRow("logauth: 41 blank, outcome at 42, six rights, twelve blanks")
        << e << 254 << 41 << QStringLiteral(" 1110001") + blanks(12);
    QTest::newRow("logauth: role at 61-99, then twenty blanks")
        << e << 254 << 61 << QStringLiteral("CONSULTAZIONE").leftJustified(39) + blanks(20);
    // Ten characters of sign, two days of ten characters written day-month-year with nothing
    // between them, and the blank at 150: 31 characters from 120 on.
    QTest::newRow("logauth: sign, first and last day, one blank")
        << e << 254 << 120 << QStringLiteral("LB        01-03-201129-02-2012 ");
    QTest::newRow("logauth: long name at 151-200, one blank")
        << e << 254 << 151 << QStringLiteral("LUCIA BIANCHI").leftJustified(50) + QLatin1Char(' ');
    // The list text starts one position later here than in the login text, at 202 instead of 201.
    QTest::newRow("logauth: list text at 202-241, thirteen blanks")
        << e << 254 << 202 << QStringLiteral("ELENCO").leftJustified(40) + blanks(13);

    // The sample still carries a code, a password and the rest, so this shows that encode drops
    // them when the outcome is Refused.
    EditorResult differ = confirmedEditor();
    differ.outcome = ResultOutcome::Refused;
    QTest::newRow("logauth: differing passwords write only the 2")
        << differ.encode() << 254 << 1 << blanks(41) + QLatin1Char('2') + blanks(212);
}

void TestResultTexts::layout()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QCOMPARE(text.size(), length);
    // The size of the expected text sets how much is cut out; position is counted from 1, hence
    // the minus one.
    QCOMPARE(text.mid(position - 1, expected.size()), expected);
}

void TestResultTexts::loginReadsBack()
{
    const LoginResult r = LoginResult::decode(acceptedLogin().encode());
    QCOMPARE(r.code, QStringLiteral("ROSSI"));
    QCOMPARE(r.checkFlag, QLatin1Char('1'));
    QCOMPARE(r.outcome, ResultOutcome::Confirmed);
    QCOMPARE(r.rights, QStringLiteral("101100"));
    QCOMPARE(r.role, QStringLiteral("UTENTE OPERATIVO"));
    QCOMPARE(r.sigla, QStringLiteral("MR"));
    QCOMPARE(r.clist, QStringLiteral("LISTA A"));

    // A blank at 43 stays the first right: nothing shifts into its place.
    QString t = blanks(240);
    t[41] = QLatin1Char('1');
    // Index 42 is position 43, so the blank lands there and the two ones at 44 and 45. Decoding
    // drops the trailing blanks but must keep this leading one.
    t.replace(42, 3, QStringLiteral(" 11"));
    QCOMPARE(LoginResult::decode(t).rights, QStringLiteral(" 11"));
    // An empty text has no position 42 to read and must decode to Blank.
    QCOMPARE(LoginResult::decode(QString()).outcome, ResultOutcome::Blank);
}

void TestResultTexts::editorReadsBack_data()
{
    QTest::addColumn<QDate>("vdal");
    QTest::addColumn<QDate>("val");
    QTest::newRow("a period with both days") << QDate(2011, 3, 1) << QDate(2012, 2, 29);
    QTest::newRow("empty days come back as empty dates") << QDate() << QDate();
    QTest::newRow("a first day without a last day") << QDate(2011, 3, 1) << QDate();
}

void TestResultTexts::editorReadsBack()
{
    QFETCH(QDate, vdal);
    QFETCH(QDate, val);
    EditorResult e = confirmedEditor();
    e.vdal = vdal;
    e.val = val;
    const EditorResult r = EditorResult::decode(e.encode());
    QCOMPARE(r.outcome, ResultOutcome::Confirmed);
    QCOMPARE(r.code, QStringLiteral("BIANCHI"));
    QCOMPARE(r.password, QStringLiteral("SEGRETO"));
    // The editor's rights keep their padding, unlike those of the login: 6 characters and 11
    // blanks are positions 43 to 59, and the blank at 60 is not part of the field.
    QCOMPARE(r.rights, QStringLiteral("110001") + blanks(11)); // 17 characters as they stand
    QCOMPARE(r.role, QStringLiteral("CONSULTAZIONE"));
    QCOMPARE(r.sigla, QStringLiteral("LB"));
    QCOMPARE(r.vdal, vdal);
    QCOMPARE(r.val, val);
    QCOMPARE(r.luname, QStringLiteral("LUCIA BIANCHI"));
    QCOMPARE(r.clist, QStringLiteral("ELENCO"));
}

QTEST_GUILESS_MAIN(TestResultTexts)
#include "tst_resulttexts.moc"
