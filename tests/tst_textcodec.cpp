/*
 * Checks TextCodec in both directions: all 256 byte values must survive decoding and encoding,
 * chosen bytes must decode to their Windows-1252 characters, and text outside that set must be
 * reported as not encodable and make encode throw. The table-driven tests take their rows from the
 * _data method of the same name.
 */
#include "text/Errors.h"
#include "text/TextCodec.h"

#include <QTest>

class TestTextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteRoundTrips();
    void decodesWindows1252_data();
    void decodesWindows1252();
    void refusesWhatItCannotHold_data();
    void refusesWhatItCannotHold();
};

void TestTextCodec::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = TextCodec::decode(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(TextCodec::isEncodable(text));
    QCOMPARE(TextCodec::encode(text), all);
    // A bijection: no two bytes share a character.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
}

// The rows centre on 0x80 to 0x9F, where the code page departs from Latin-1: 0x80 becomes U+20AC,
// while the five unassigned bytes keep their own value.
void TestTextCodec::decodesWindows1252_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");

    QTest::newRow("ascii") << 0x41 << 0x41;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("unassigned 0x81") << 0x81 << 0x81;
    QTest::newRow("unassigned 0x8D") << 0x8D << 0x8D;
    QTest::newRow("unassigned 0x8F") << 0x8F << 0x8F;
    QTest::newRow("unassigned 0x90") << 0x90 << 0x90;
    QTest::newRow("unassigned 0x9D") << 0x9D << 0x9D;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("Y diaeresis") << 0x9F << 0x178;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("e acute") << 0xE9 << 0xE9;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
}

void TestTextCodec::decodesWindows1252()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    QCOMPARE(TextCodec::decode(QByteArray(1, char(byte))), QString(QChar(codePoint)));
}

void TestTextCodec::refusesWhatItCannotHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Greek") << QStringLiteral("\u03C0");
    // Byte 0x80 already stands for the euro sign, so U+0080 has no byte left, unlike U+0081.
    QTest::newRow("C1 control not in the code page") << QString(QChar(0x80));
    QTest::newRow("CJK") << QStringLiteral("\u4E2D");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600");
}

// The 'a' put in front is encodable, so a single bad character must refuse the whole text.
void TestTextCodec::refusesWhatItCannotHold()
{
    QFETCH(QString, text);
    QVERIFY(!TextCodec::isEncodable(text));
    // Never a silent '?'.
    QVERIFY_THROWS_EXCEPTION(CalvexError, TextCodec::encode(QStringLiteral("a") + text));
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
