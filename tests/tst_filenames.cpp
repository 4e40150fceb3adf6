// File names are bytes: a name that is not UTF-8 reads back to the same
// bytes, shows as \xHH, and the file layer opens, writes and reports on the
// file it names, not on one with U+FFFD in its place.

#include "filesystem/LineReader.h"
#include "filesystem/Paths.h"
#include "filesystem/Temporaries.h"
#include "filesystem/WholeFile.h"
#include "support/ByteNamedFiles.h"
#include "support/ErrorRaised.h"
#include "text/ControlCharacters.h"
#include "text/FileNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lines the file's reader gives, as Open reads them.
QList<QByteArray> linesOf(const QString &path)
{
    // The limit of 100 is far above the length of the lines these tests write, so the cut flag is
    // passed in but not looked at.
    LineReader reader(path);
    QList<QByteArray> lines;
    QByteArray line;
    bool cut = false;
    while (reader.readLine(line, 100, cut))
        lines << line;
    reader.close();
    return lines;
}

} // namespace

// Each test gets its own temporary folder. A path is built in two ways from the same bytes,
// bytesPath() for system calls and namePath() for the file layer, so that what one side did can be
// checked through the other.
class TestFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void namesFromBytes_data();
    void namesFromBytes();
    void everyByteAndPairReadsBack();
    void aTypedNameIsWrittenAsQtWritesIt_data();
    void aTypedNameIsWrittenAsQtWritesIt();
    void theTerminalSeesNoRawByte();
    void filesAreReadAndWrittenByTheirBytes_data();
    void filesAreReadAndWrittenByTheirBytes();
    void aMissingFileIsToldFromAMissingFolder_data();
    void aMissingFileIsToldFromAMissingFolder();
    void workingDirectoryKeepsItsBytes();
    void staleTemporariesAreSweptThere();

private:
    // The relative part is appended without any conversion, so a stray byte reaches mkdir() and
    // BytesAt() exactly as the test wrote it.
    QByteArray bytesPath(const QByteArray &relative) const
    {
        return QFile::encodeName(m_dir->path()) + '/' + relative;
    }
    QString namePath(const QByteArray &relative) const
    {
        return FileNameFromBytes(bytesPath(relative));
    }

    // An optional, so that init() can build a new folder in place for each test and cleanup() can
    // drop it at a chosen moment.
    std::optional<QTemporaryDir> m_dir;
    // The working directory before the test, as bytes, so that cleanup() can return to it whatever
    // its name holds.
    QByteArray m_started;
};

void TestFileNames::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // Folders whose names hold a stray byte, as another program made them.
    QCOMPARE(::mkdir(bytesPath("d\x9b").constData(), 0700), 0);
    // mkdir() makes one level only, so the outer folder has to come first.
    QCOMPARE(::mkdir(bytesPath("d\x9b/\xff\xfe").constData(), 0700), 0);
    m_started = WorkingDirectoryBytes();
}

void TestFileNames::cleanup()
{
    // Leaves the tree before it is removed, since workingDirectoryKeepsItsBytes() ends inside it.
    QCOMPARE(::chdir(m_started.constData()), 0);
    // Removed by bytes before the QTemporaryDir goes: its own removal works with QString names,
    // which cannot carry the stray bytes.
    RemoveTree(QFile::encodeName(m_dir->path()));
    m_dir.reset();
}

// The shown column also tells whether the name holds stray bytes: namesFromBytes() expects
// HoldsStrayBytes() to be true just where it contains a "\x".
void TestFileNames::namesFromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII") << QByteArray("road.orv") << "road.orv";
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.orv")
                           << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.orv");
    QTest::newRow("a Latin-1 byte") << QByteArray("x\xff.orv") << "x\\xff.orv";
    // On a terminal that takes 8-bit controls, a raw 0x9b followed by "[2J" or the like can start
    // a control sequence, so the byte must come out as text.
    QTest::newRow("a C1 byte alone") << QByteArray("d\x9b[2J") << "d\\x9b[2J";
    // 0xe2 announces three bytes but a '.' follows the second: the two bytes are held one by one
    // and the '.' stays a character.
    QTest::newRow("a sequence cut short") << QByteArray("\xe2\x82.orv") << "\\xe2\\x82.orv";
    QTest::newRow("a sequence cut by the end") << QByteArray("a\xf0\x9f\x98") << "a\\xf0\\x9f\\x98";
    // Read as '/', this would name another folder.
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf"
                                                     "b")
                                       << "a\\xc0\\xafb";
    // These bytes would decode to U+D800, which UTF-8 does not allow, so all three count as stray.
    QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80") << "\\xed\\xa0\\x80";
    // The UTF-8 of a held byte's own code is no held byte.
    QTest::newRow("U+DC80 encoded") << QByteArray("\xed\xb2\x80") << "\\xed\\xb2\\x80";
    // Decoded, this would be 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << "\\xf4\\x90\\x80\\x80";
    // The first four bytes are U+10000, a surrogate pair in the QString; the fifth is a
    // continuation byte with nothing to continue.
    QTest::newRow("a character outside the basic plane, then a stray byte")
        << QByteArray("\xf0\x90\x80\x80\x80")
        << QString::fromUtf8("\xf0\x90\x80\x80") + QStringLiteral("\\x80");
    // Qt drops a leading byte order mark, and names another file.
    QTest::newRow("a leading byte order mark")
        << QByteArray("\xef\xbb\xbfroad.orv") << QChar(0xFEFF) + QStringLiteral("road.orv");
}

void TestFileNames::namesFromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    const QString name = FileNameFromBytes(bytes);
    QCOMPARE(FileNameBytes(name), bytes);
    QCOMPARE(ShownFileName(name), shown);
    QCOMPARE(HoldsStrayBytes(name), shown.contains(QStringLiteral("\\x")));
    // A valid name is the text Qt reads, a byte order mark aside.
    if (QString::fromUtf8(bytes).toUtf8() == bytes && !bytes.startsWith("\xef\xbb\xbf")) {
        QCOMPARE(name, QFile::decodeName(bytes));
        QCOMPARE(name, shown);
    }
}

void TestFileNames::everyByteAndPairReadsBack()
{
    // A file name cannot hold a zero byte, so first starts at 1, and second == 0 stands for "no
    // second byte". That gives 255 single bytes and 255 * 255 pairs, 65280 names.
    for (int first = 1; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            QByteArray bytes(1, char(first));
            if (second > 0)
                bytes += char(second);
            const QString name = FileNameFromBytes(bytes);
            // Compared by hand rather than with QCOMPARE, so that a failure gives both byte
            // strings in hex.
            if (FileNameBytes(name) != bytes)
                QFAIL(qPrintable(QStringLiteral("%1 reads back as %2")
                                     .arg(QString::fromLatin1(bytes.toHex()),
                                          QString::fromLatin1(FileNameBytes(name).toHex()))));
        }
    }
}

void TestFileNames::aTypedNameIsWrittenAsQtWritesIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ASCII") << QStringLiteral("road.orv");
    QTest::newRow("accents and a sign") << QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("a pair") << QString::fromUcs4(U"\U0001F600.orv");
    QTest::newRow("a lone high surrogate") << QString(QChar(0xD800)) + QStringLiteral("a");
    QTest::newRow("a lone low surrogate held by no byte") << QString(QChar(0xDFFF));
}

void TestFileNames::aTypedNameIsWrittenAsQtWritesIt()
{
    QFETCH(QString, name);
    // Must hold for lone surrogates too, which have no UTF-8 form: whatever Qt writes for them is
    // what is expected here.
    QCOMPARE(FileNameBytes(name), QFile::encodeName(name));
}

void TestFileNames::theTerminalSeesNoRawByte()
{
    // Two stray bytes, an escape character and, at the end, the real character U+009B, which is no
    // stray byte. The literal is split because "\x1bb" would be read as one longer hex escape.
    const QString name = FileNameFromBytes("a\x9b\xff\x1b"
                                           "b")
        + QChar(0x9B);
    // The stray byte 0x9b and the character U+009B come out alike, as \x9b.
    QCOMPARE(EscapeControlCharacters(name), QStringLiteral("a\\x9b\\xff\\eb\\x9b"));
    QCOMPARE(EscapeControlCharacters(name, EscapeForm::Picture),
             QStringLiteral("a\\x9B\\xFF\\x1Bb\\x9B"));
    // ShownFileName() rewrites stray bytes only: the escape character and U+009B stay as they are,
    // so terminal output goes through EscapeControlCharacters() instead.
    QCOMPARE(ShownFileName(name),
             QStringLiteral("a\\x9b\\xff\x1b"
                            "b\u009b"));
}

void TestFileNames::filesAreReadAndWrittenByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("named"); // a named temporary, as where no unnamed file can be made
    QTest::newRow("a stray byte in the name") << QByteArray("x\xff.orv") << false;
    QTest::newRow("in folders with stray bytes") << QByteArray("d\x9b/\xff\xfe/c.orv") << false;
    QTest::newRow("in folders with stray bytes, a named temporary")
        << QByteArray("d\x9b/\xff\xfe/c\xc0.orv") << true;
}

void TestFileNames::filesAreReadAndWrittenByTheirBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, named);
    const TemporaryFile temporary = named ? TemporaryFile::Named : TemporaryFile::Unnamed;

    // Made new, then replaced, then read.
    WriteWholeFile(namePath(file), "first\r\n", temporary);
    // Read through the bytes, not through namePath(): a name converted wrongly in the same way for
    // writing and reading would otherwise pass.
    QCOMPARE(BytesAt(bytesPath(file)), std::optional<QByteArray>("first\r\n"));
    WriteWholeFile(namePath(file), "second\r\nline", temporary);
    QCOMPARE(BytesAt(bytesPath(file)), std::optional<QByteArray>("second\r\nline"));
    // The reader drops the CR LF and still gives the last line, which has no line end.
    QCOMPARE(linesOf(namePath(file)), (QList<QByteArray> {"second", "line"}));
    QCOMPARE(KindOf(namePath(file)), PathKind::File);
    QCOMPARE(KindOf(FolderOf(namePath(file))), PathKind::Folder);
    // The file Qt's names would have reached was never made.
    QCOMPARE(KindOf(QFile::decodeName(bytesPath(file))), PathKind::Missing);
}

void TestFileNames::aMissingFileIsToldFromAMissingFolder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("a missing file in a folder with a stray byte")
        << QByteArray("d\x9b/none.orv") << "InOutError: File not found";
    // init() makes d\x9b but no d\x9c, so this row and the one above differ in whether the folder
    // exists.
    QTest::newRow("a missing folder")
        << QByteArray("d\x9c/none.orv") << "InOutError: Invalid filename";
}

void TestFileNames::aMissingFileIsToldFromAMissingFolder()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    // The constructor alone has to raise the error; no line is read.
    QCOMPARE(ErrorRaisedBy([&] { LineReader reader(namePath(file)); }), error);
}

void TestFileNames::workingDirectoryKeepsItsBytes()
{
    const QString folder = namePath("d\x9b/\xff\xfe");
    QVERIFY(EnterFolder(folder));
    // Only the end is compared, since the system may give the leading part resolved, for example
    // where the temporary folder is reached through a symbolic link.
    QVERIFY(FileNameBytes(CurrentFolder()).endsWith("/d\x9b/\xff\xfe"));
    QCOMPARE(AbsolutePath(QStringLiteral("../x.orv")),
             FolderOf(CurrentFolder()) + QStringLiteral("/x.orv"));
    // A relative name is written where the working directory is.
    WriteWholeFile(QStringLiteral("run.txt"), "1 1");
    QCOMPARE(BytesAt(bytesPath("d\x9b/\xff\xfe/run.txt")), std::optional<QByteArray>("1 1"));
    // A folder that is not there is refused, and the next line checks that the working directory
    // stayed where it was.
    QVERIFY(!EnterFolder(namePath("d\x9c")));
    QVERIFY(FileNameBytes(CurrentFolder()).endsWith("/d\x9b/\xff\xfe"));
}

void TestFileNames::staleTemporariesAreSweptThere()
{
    // A temporary no program holds, as a killed save leaves it.
    const QByteArray stale = bytesPath("d\x9b/") + TemporaryName();
    WriteBytesAt(stale, "half");
    RemoveStaleTemporaries(namePath("d\x9b"));
    // BytesAt() gives an empty optional when there is no file to read.
    QVERIFY(!BytesAt(stale));
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
