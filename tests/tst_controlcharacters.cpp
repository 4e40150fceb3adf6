// The escaping of control characters for the terminal and for pictures:
// every C0 and C1 control and DEL becomes printable ASCII, and nothing else
// changes but, in a picture, what no format can hold.

#include "text/ControlCharacters.h"

#include <QTest>

Q_DECLARE_METATYPE(EscapeForm)

class TestControlCharacters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapes_data();
    void escapes();
    void everyControlIsPrintable_data();
    void everyControlIsPrintable();
};

void TestControlCharacters::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<EscapeForm>("form");

    QTest::newRow("plain text") << QStringLiteral("road.orv: 6 EDB") << "road.orv: 6 EDB"
                                << EscapeForm::Terminal;
    QTest::newRow("empty") << QString() << QString() << EscapeForm::Terminal;
    QTest::newRow("clear screen") << QStringLiteral("\x1b[2J") << "\\e[2J" << EscapeForm::Terminal;
    QTest::newRow("title, ended by BEL")
        << QStringLiteral("\x1b]0;title\x07") << "\\e]0;title\\a" << EscapeForm::Terminal;
    QTest::newRow("the letter escapes")
        << QStringLiteral("\b\t\n\v\f\r") << "\\b\\t\\n\\v\\f\\r" << EscapeForm::Terminal;
    QTest::newRow("NUL, DEL and other C0") << QString::fromUtf16(u"a\u0000b\u007Fc\u001Fd\u0001", 8)
                                           << "a\\x00b\\x7fc\\x1fd\\x01" << EscapeForm::Terminal;
    QTest::newRow("C1: CSI, NEL and the last")
        << QString::fromUtf16(u"\u009B\u0085\u009F") << "\\x9b\\x85\\x9f" << EscapeForm::Terminal;
    // Neither a backslash nor the printable neighbours of the controls change.
    QTest::newRow("around the controls")
        << QString::fromUtf16(u" ~\u00A0\u00FF\\\u20AC\u2028")
        << QString::fromUtf16(u" ~\u00A0\u00FF\\\u20AC\u2028") << EscapeForm::Terminal;
    QTest::newRow("a character outside the basic plane")
        << QString::fromUcs4(U"\U0001F600\u001B")
        << QString::fromUcs4(U"\U0001F600") + QStringLiteral("\\e") << EscapeForm::Terminal;

    // A picture writes every control the same way, in capitals, and what no
    // XML or Unicode text can hold as well; a terminal shows those as they are.
    QTest::newRow("picture: letters and escape as hex")
        << QStringLiteral("\x1b[2J\t\n\r") << "\\x1B[2J\\x09\\x0A\\x0D" << EscapeForm::Picture;
    QTest::newRow("picture: NUL, DEL and C1") << QString::fromUtf16(u"a\u0000b\u007F\u009B", 5)
                                              << "a\\x00b\\x7F\\x9B" << EscapeForm::Picture;
    // Built from characters: UTF-16 text that starts with U+FFFE is read as
    // a byte-order mark.
    const QChar replacement(0xFFFD);
    QTest::newRow("picture: what no XML holds")
        << QString(QChar(0xFFFE)) + QChar(0xFFFF) + replacement
        << QStringLiteral("\\uFFFE\\uFFFF") + replacement << EscapeForm::Picture;
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("picture: lone surrogates, a pair kept")
        << QString(low) + high + high + low + high
        << QStringLiteral("\\uDE00\\uD83D") + high + low + QStringLiteral("\\uD83D")
        << EscapeForm::Picture;
    QTest::newRow("terminal: lone surrogates as they are")
        << QString(low) + high << QString(low) + high << EscapeForm::Terminal;
    // Long texts are passed over a block at a time: what needs escaping is
    // found in any place of a block and in the tail after the last one.
    const QString plain(70, QLatin1Char('p'));
    QTest::newRow("long: controls at a block's first and last, and in the tail")
        << plain.left(32) + QChar(0x1B) + plain.left(30) + QChar(0x9F) + plain.left(40)
            + QChar(0x07) + QStringLiteral("ab")
        << plain.left(32) + QStringLiteral("\\e") + plain.left(30) + QStringLiteral("\\x9f")
            + plain.left(40) + QStringLiteral("\\aab")
        << EscapeForm::Terminal;
    QTest::newRow("long picture: a lone surrogate and a pair across blocks")
        << plain.left(31) + high + low + plain.left(40) + QChar(0xFFFF) + plain.left(25) + low
        << plain.left(31) + high + low + plain.left(40) + QStringLiteral("\\uFFFF") + plain.left(25)
            + QStringLiteral("\\uDE00")
        << EscapeForm::Picture;
    // A lone low surrogate from U+DC80 is a byte a file name holds.
    QTest::newRow("long: a file name's byte past the first block")
        << plain.left(40) + QChar(0xDC9B) + plain.left(3)
        << plain.left(40) + QStringLiteral("\\x9b") + plain.left(3) << EscapeForm::Terminal;
    QTest::newRow("long: nothing to escape")
        << plain + plain << plain + plain << EscapeForm::Picture;
    QTest::newRow("picture: backslash and neighbours")
        << QString::fromUtf16(u" ~\u00A0\\\u2028") << QString::fromUtf16(u" ~\u00A0\\\u2028")
        << EscapeForm::Picture;
}

void TestControlCharacters::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(EscapeForm, form);
    QCOMPARE(EscapeControlCharacters(text, form), shown);
}

void TestControlCharacters::everyControlIsPrintable_data()
{
    QTest::addColumn<EscapeForm>("form");
    QTest::newRow("terminal") << EscapeForm::Terminal;
    QTest::newRow("picture") << EscapeForm::Picture;
}

void TestControlCharacters::everyControlIsPrintable()
{
    QFETCH(EscapeForm, form);
    for (char16_t c = 0; c < 0x100; ++c) {
        const QString shown = EscapeControlCharacters(QString(QChar(c)), form);
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        QCOMPARE(IsControlCharacter(c), control);
        QCOMPARE(shown == QString(QChar(c)), !control);
        for (const QChar ch : shown)
            QVERIFY2(!control || (ch >= QLatin1Char(' ') && ch < QChar(0x7F)), qPrintable(shown));
    }
}

QTEST_GUILESS_MAIN(TestControlCharacters)
#include "tst_controlcharacters.moc"
