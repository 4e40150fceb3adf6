/*
 * Checks that text converts to 32-bit integers and back, and that an error message gets its
 * closing full stop. The slots ending in _data fill tables, and Qt Test runs the slot of the same
 * name once per row. Accepted text has to give the same value from TryStrToInt and StrToInt, while
 * refused text has to give nullopt from the first and a ConvertError from the second. The message
 * of such an error is then followed into ErrorReportText, which also has a table of its own.
 */
#include "text/Errors.h"
#include "text/IntegerText.h"

#include <QTest>

#include <limits>

class TestIntegerText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void conversionErrorNamesTheWholeText();
    void decimalTextRoundTrips_data();
    void decimalTextRoundTrips();
    void errorReportAddsAFullStop_data();
    void errorReportAddsAFullStop();
};

void TestIntegerText::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("plus sign") << "+45" << 45;
    QTest::newRow("minus sign") << "-360" << -360;
    QTest::newRow("leading spaces") << "   7" << 7;
    QTest::newRow("spaces before sign") << "  -7" << -7;
    QTest::newRow("leading zeros") << "0003" << 3;
    QTest::newRow("largest") << "2147483647" << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("dollar hex") << "$10" << 16;
    QTest::newRow("x hex") << "x1f" << 31;
    QTest::newRow("X hex") << "X1F" << 31;
    QTest::newRow("0x hex") << "0xff" << 255;
    QTest::newRow("0X hex") << "0XfF" << 255;
    // Hex digits fill the 32 bits of the result directly, so all ones give -1 and not 4294967295,
    // which an int could not hold.
    QTest::newRow("hex is a 32-bit pattern") << "$FFFFFFFF" << -1;
    QTest::newRow("hex sign bit") << "$80000000" << std::numeric_limits<int>::min();
    QTest::newRow("negated hex") << "-$10" << -16;
    // The sign is applied after the pattern is read: $FFFFFFFF is -1, and its negation is 1.
    QTest::newRow("negated hex pattern") << "-$FFFFFFFF" << 1;
    // Twelve digits pass because eleven of them are leading zeros. The limit of eight counts from
    // the first non-zero digit, as the refused $100000000 with its nine shows.
    QTest::newRow("hex leading zeros do not count") << "$000000000001" << 1;
    QTest::newRow("eight hex digits") << "$7FFFFFFF" << std::numeric_limits<int>::max();
    QTest::newRow("spaces then signed 0x") << " +0x10" << 16;
}

void TestIntegerText::parses()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(TryStrToInt(text), std::optional<std::int32_t>(value));
    QCOMPARE(StrToInt(text), value);
}

void TestIntegerText::refuses_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "   ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("two signs") << "+-1";
    QTest::newRow("dollar only") << "$";
    QTest::newRow("0x only") << "0x";
    QTest::newRow("signed prefix only") << "-x";
    QTest::newRow("trailing space") << "45 ";
    QTest::newRow("space after sign") << "- 4";
    QTest::newRow("tab before digits") << "\t4";
    QTest::newRow("word") << "three";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("hex digit in decimal") << "1f";
    // The same digits are accepted with a minus sign, so the range check has to know the sign.
    QTest::newRow("one past largest") << "2147483648";
    QTest::newRow("one past smallest") << "-2147483649";
    QTest::newRow("far too large") << "99999999999999999999999";
    QTest::newRow("nine significant hex digits") << "$100000000";
    QTest::newRow("non-hex after prefix") << "$1G";
    QTest::newRow("double prefix") << "$0x1";
    // QChar::isDigit() says yes to this and the next character, so a parser relying on it would
    // let both through.
    QTest::newRow("full-width digit") << QString(QChar(0xFF11));
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0663));
    QTest::newRow("non-breaking space") << QString(QChar(0x00A0)) + QStringLiteral("1");
}

void TestIntegerText::refuses()
{
    QFETCH(QString, text);
    QCOMPARE(TryStrToInt(text), std::nullopt);
    QVERIFY_THROWS_EXCEPTION(ConvertError, StrToInt(text));
}

void TestIntegerText::conversionErrorNamesTheWholeText()
{
    try {
        // The %1 has to survive: a message built with the text inserted first and a further arg()
        // call after it would replace the marker.
        StrToInt(QStringLiteral(" 12 %1 x"));
        QFAIL("no error raised");
    } catch (const ConvertError &error) {
        QCOMPARE(error.message(), QStringLiteral("' 12 %1 x' is not a valid integer value"));
        QCOMPARE(ErrorReportText(error.message()),
                 QStringLiteral("' 12 %1 x' is not a valid integer value."));
    }
}

void TestIntegerText::decimalTextRoundTrips_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -360;
    QTest::newRow("largest") << std::numeric_limits<int>::max();
    // This value has no positive counterpart in an int, so a conversion that negates first would
    // overflow here.
    QTest::newRow("smallest") << std::numeric_limits<int>::min();
}

void TestIntegerText::decimalTextRoundTrips()
{
    QFETCH(int, value);
    const QString text = IntToStr(value);
    QVERIFY(!text.startsWith(QLatin1Char(' ')));
    QVERIFY(!text.startsWith(QLatin1Char('+')));
    QCOMPARE(StrToInt(text), value);
}

void TestIntegerText::errorReportAddsAFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // The last character decides by its code against that of '.', 46. A 't' (116), an '8' (56) and
    // a '/' (47) get a full stop, while '!' (33) and the quote (39) do not.
    QTest::newRow("letter") << "File not found"
                            << "File not found.";
    QTest::newRow("digit") << "I/O error 28"
                           << "I/O error 28.";
    QTest::newRow("already a full stop") << "Done."
                                         << "Done.";
    QTest::newRow("exclamation sorts before") << "Stop!"
                                              << "Stop!";
    QTest::newRow("quote sorts before") << "'x'"
                                        << "'x'";
    QTest::newRow("slash sorts after") << "a/"
                                       << "a/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestIntegerText::errorReportAddsAFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReportText(message), shown);
}

// No widget is used, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
