// The escaping of control characters for the terminal: every C0 and C1
// control and DEL becomes printable, and nothing else changes.

#include "text/ControlCharacters.h"

#include <QTest>

class TestControlCharacters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapes_data();
    void escapes();
    void everyControlIsPrintable();
};

void TestControlCharacters::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain text") << QStringLiteral("road.orv: 6 EDB") << "road.orv: 6 EDB";
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("clear screen") << QStringLiteral("\x1b[2J") << "\\e[2J";
    QTest::newRow("title, ended by BEL") << QStringLiteral("\x1b]0;title\x07") << "\\e]0;title\\a";
    QTest::newRow("the letter escapes") << QStringLiteral("\b\t\n\v\f\r") << "\\b\\t\\n\\v\\f\\r";
    // The length 8 has to be given because the text holds U+0000, where fromUtf16 would otherwise
    // stop: a, NUL, b, DEL, c, U+001F, d and U+0001 are eight units.
    QTest::newRow("NUL, DEL and other C0")
        << QString::fromUtf16(u"a\u0000b\u007Fc\u001Fd\u0001", 8) << "a\\x00b\\x7fc\\x1fd\\x01";
    QTest::newRow("C1: CSI, NEL and the last")
        << QString::fromUtf16(u"\u009B\u0085\u009F") << "\\x9b\\x85\\x9f";
    // Neither a backslash nor the printable neighbours of the controls change.
    QTest::newRow("around the controls") << QString::fromUtf16(u" ~\u00A0\u00FF\\\u20AC\u2028")
                                         << QString::fromUtf16(u" ~\u00A0\u00FF\\\u20AC\u2028");
    // U+1F600 is stored as two surrogate units, both far above U+009F, so a check made unit by
    // unit must leave the pair whole and turn just the ESC after it into \e.
    QTest::newRow("a character outside the basic plane")
        << QString::fromUcs4(U"\U0001F600\u001B")
        << QString::fromUcs4(U"\U0001F600") + QStringLiteral("\\e");
}

void TestControlCharacters::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(EscapeControlCharacters(text), shown);
}

void TestControlCharacters::everyControlIsPrintable()
{
    // A QString made from one QChar has length 1 even for U+0000, so NUL is tested like the
    // others.
    for (char16_t c = 0; c < 0x100; ++c) {
        const QString shown = EscapeControlCharacters(QString(QChar(c)));
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // Checked both ways: U+007F must change, while its neighbour U+007E must come back as it
        // was.
        QCOMPARE(shown == QString(QChar(c)), !control);
        // Characters from U+00A0 on stay as they are and lie outside printable ASCII, hence the
        // exemption for what is no control.
        for (const QChar ch : shown)
            QVERIFY2(!control || (ch >= QLatin1Char(' ') && ch < QChar(0x7F)), qPrintable(shown));
    }
}

QTEST_GUILESS_MAIN(TestControlCharacters)
#include "tst_controlcharacters.moc"
