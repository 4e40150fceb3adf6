// The command line's faults, met by the program itself: eight exports into
// one folder at once, names and texts that would drive the terminal, and
// closed standard streams.

#include "support/FileFaults.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace FileFaults;

class TestCommandLineFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir = std::make_unique<ScopedWorkingDirectory>(); }
    void cleanup() { m_dir.reset(); }

    void concurrentExports();
    void commandLineEscapes_data();
    void commandLineEscapes();
    void closedStandardStreams_data();
    void closedStandardStreams();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<ScopedWorkingDirectory> m_dir;
};

// Eight exports into one folder at once, round after round, while readers
// read the four files without pause: every file any reader sees, and every
// file left after a round, is one export's whole, never torn or of two
// circuits. CALVEX_TEST_ROUNDS sets the rounds, for a longer run.
void TestCommandLineFaults::concurrentExports()
{
    constexpr int kRuns = 8;
    const int rounds = std::max(1, qEnvironmentVariableIntValue("CALVEX_TEST_ROUNDS"));
    const int roundCount = rounds > 1 ? rounds : 6;
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    // Circuits whose four files differ between any two of them; each one's
    // files as an export alone writes them.
    std::array<std::set<QByteArray>, 4> valid;
    for (int i = 0; i < kRuns; ++i) {
        const QString name = QStringLiteral("c%1.orv").arg(i);
        const QString alone = path(QStringLiteral("alone%1").arg(i));
        QVERIFY(QDir().mkdir(alone));
        QByteArrayList lines
            = circuitFile(QByteArray::number(1 + i), QByteArray::number(16 - i)).split('\n');
        for (int k = 0; k < kCells; ++k)
            lines[10 + 2 * k] = QByteArray::number((k * 7 + i * 13) % 700 - 350) + '\r';
        WriteFileBytes(path(name), lines.join('\n'));
        const Outcome outcome = RunWithoutDisplay(
            QStringLiteral(CALVEX_PROGRAM),
            {QStringLiteral("--export"), name, QStringLiteral("--output"), alone}, m_dir->path());
        QCOMPARE(outcome.status, 0);
        for (std::size_t k = 0; k < 4; ++k)
            valid[k].insert(ReadFileBytes(alone + QLatin1Char('/') + kExportFiles[k]));
    }
    for (std::size_t k = 0; k < 4; ++k)
        QCOMPARE(int(valid[k].size()), kRuns);

    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::atomic<int> bad {0};
    std::mutex badMutex;
    QStringList badReads;
    const auto check = [&](std::size_t k, const QByteArray &bytes, const char *when) {
        if (valid[k].count(bytes))
            return;
        ++bad;
        const std::lock_guard<std::mutex> lock(badMutex);
        if (badReads.size() < 5)
            badReads << QStringLiteral("%1 %2: %3 bytes")
                            .arg(QLatin1String(when), kExportFiles[k])
                            .arg(bytes.size());
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                for (std::size_t k = 0; k < 4; ++k) {
                    QFile file(out + QLatin1Char('/') + kExportFiles[k]);
                    if (!file.open(QIODevice::ReadOnly))
                        continue; // none yet
                    check(k, file.readAll(), "read");
                    ++reads;
                }
            }
        });
    }
    for (int round = 0; round < roundCount && bad == 0; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setWorkingDirectory(m_dir->path());
            runs.back()->start(QStringLiteral(CALVEX_PROGRAM),
                               {QStringLiteral("--export"), QStringLiteral("c%1.orv").arg(i),
                                QStringLiteral("--output"), out});
        }
        for (const auto &run : runs) {
            QVERIFY(run->waitForFinished(60 * 1000));
            QCOMPARE(run->exitCode(), 0);
        }
        for (std::size_t k = 0; k < 4; ++k)
            check(k, ReadFileBytes(out + QLatin1Char('/') + kExportFiles[k]), "after a round");
    }
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    QVERIFY2(bad == 0,
             qPrintable(QStringLiteral("%1 of %2 reads: ").arg(bad).arg(reads)
                        + badReads.join(QStringLiteral("; "))));
    QVERIFY(reads > 0);
    // Nothing but the four files is left.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 4);
    qInfo("%d rounds of %d exports, %d reads", roundCount, kRuns, int(reads));
}

void TestCommandLineFaults::commandLineEscapes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("a name that clears the screen")
        << QByteArray("a\x1b[2J.orv") << QByteArray("1")
        << QByteArray("a\\e[2J.orv: No auto fill\n") << QByteArray();
    QTest::newRow("a name with a newline")
        << QByteArray("two\nlines.orv") << QByteArray("1")
        << QByteArray("two\\nlines.orv: No auto fill\n") << QByteArray();
    QTest::newRow("a name with a C1 control and DEL")
        << QByteArray("c1\xc2\x9b\x7f.orv") << QByteArray("1")
        << QByteArray("c1\\x9b\\x7f.orv: No auto fill\n") << QByteArray();
    QTest::newRow("a text that retitles the terminal")
        << QByteArray("t.orv") << QByteArray("\x1b]0;title\x07") << QByteArray()
        << QByteArray("calvex: t.orv: '\\e]0;title\\a' is not a valid integer value.\n");
    QTest::newRow("a text that sets the clipboard, tabs and a C1 byte")
        << QByteArray("t.orv") << QByteArray("\x1b]52;c;aGk=\x1b\\\t\x9d") << QByteArray()
        << QByteArray(
               "calvex: t.orv: '\\e]52;c;aGk=\\e\\\\t\\x9d' is not a valid integer value.\n");
}

// Whatever a file name or a text from the file holds, the command line's
// lines reach the terminal with their control characters escaped, one line
// for each file.
void TestCommandLineFaults::commandLineEscapes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, firstLine);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QByteArrayList lines = circuitFile("1", "1").split('\n');
    lines[0] = firstLine + '\r';
    const QString file = QFile::decodeName(name);
    WriteFileBytes(path(file), lines.join('\n'));

    const Outcome outcome = RunWithoutDisplay(QStringLiteral(CALVEX_PROGRAM),
                                              {QStringLiteral("--export"), file}, m_dir->path());
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
    QCOMPARE(outcome.status, err.isEmpty() ? 0 : 1);
}

void TestCommandLineFaults::closedStandardStreams_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("standard output closed")
        << ">&-"
        << "good.orv" << 1 << QByteArray()
        << QByteArray("calvex: standard output: Bad file descriptor\n");
    QTest::newRow("standard error closed, a file that fails")
        << "2>&-"
        << "bad.orv" << 1 << QByteArray() << QByteArray();
    QTest::newRow("standard input closed")
        << "<&-"
        << "good.orv" << 0 << QByteArray("good.orv: No auto fill\n") << QByteArray();
}

// A closed standard stream is no descriptor for Qt to take: the line meant
// for standard output is lost as the user asked, told on standard error
// with status 1, and no file or pipe of the program's gets it.
void TestCommandLineFaults::closedStandardStreams()
{
    QFETCH(QString, redirection);
    QFETCH(QString, circuit);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    WriteFileBytes(path(QStringLiteral("good.orv")), circuitFile("1", "1"));
    QByteArrayList lines = circuitFile("1", "1").split('\n');
    lines[0] = "x\r";
    WriteFileBytes(path(QStringLiteral("bad.orv")), lines.join('\n'));

    const Outcome outcome
        = RunWithoutDisplay(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"),
                             QStringLiteral("exec \"$0\" --export %1 %2").arg(circuit, redirection),
                             QStringLiteral(CALVEX_PROGRAM)},
                            m_dir->path());
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
    if (circuit == QLatin1String("good.orv"))
        QCOMPARE(ReadFileBytes(path(kExportFiles[0])), QByteArray("1 1"));
}

QTEST_GUILESS_MAIN(TestCommandLineFaults)
#include "tst_commandlinefaults.moc"
