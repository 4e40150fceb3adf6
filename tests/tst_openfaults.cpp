// Open's faults, made for real and met through the main window's commands: a
// file that vanishes, cannot be read, is binary or huge, lines longer than a
// control holds, and the error report of a huge text. Each shows its message,
// the program goes on, no file changes, and no descriptor stays open.

#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/FileFaults.h"
#include "support/FolderSnapshot.h"
#include "support/TestChild.h"
#include "support/WindowFaults.h"
#include "text/Errors.h"
#include "text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The largest the process has been since resetPeak(), over its size then.
class PeakMemory
{
public:
    // False where the kernel cannot reset the peak.
    bool reset()
    {
        // This file takes part in Linux's own process accounting, so on a system without it the
        // open fails and the caller has to do without a measurement.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 to clear_refs makes the kernel set the peak resident size, VmHWM, back to the
        // present one.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return false;
        // Closing flushes the byte out of QFile's buffer; the reset has to reach the kernel before
        // the starting size is read.
        clear.close();
        m_start = field("VmRSS:");
        // field() answers -1 when the line is missing, so an unreadable status counts as no
        // measurement too.
        return m_start > 0;
    }
    // With 100000 at the reset and a high-water mark of 108000 since, the growth is 8000 KiB.
    // Memory freed in between still counts, because the mark does not fall.
    qint64 growthKiB() const { return field("VmHWM:") - m_start; }

private:
    // Finds the status line that starts with the name, drops the name and the padding and takes
    // the number before the unit: "VmRSS:   5120 kB" gives 5120.
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
    // The resident size in KiB at the reset, which growthKiB() subtracts.
    qint64 m_start = 0;
};

} // namespace

// Lets the enum travel through the data table's QVariant columns, which QFETCH needs to read it
// back.
Q_DECLARE_METATYPE(TestIsolation)

using namespace FileFaults;

// The class has no data of its own: the window, the recorded dialogs and the temporary folder come
// from the fixture. Each table is filled by the slot whose name ends in _data.
class TestOpenFaults : public QObject, private WindowFaultsFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row, so one row's fault cannot leak into
    // the next through the window.
    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    void openFaults_data();
    void openFaults();
    void openHugeFile_data();
    void openHugeFile();
    void cutLinesAreTold_data();
    void cutLinesAreTold();
    void errorReportShortensHugeTexts_data();
    void errorReportShortensHugeTexts();
};

// Each row names the fault, the kind of process its body needs and the one error text Open must
// report.
void TestOpenFaults::openFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    QTest::newRow("vanished after it was chosen") << Fault::Vanished << here << "File not found";
    QTest::newRow("a folder") << Fault::FolderInTheWay << here << "File access denied";
    // The superuser reads a file whatever its mode, so the rows that take the read permission away
    // need a process without that privilege.
    QTest::newRow("unreadable") << Fault::Unreadable << TestIsolation::Unprivileged
                                << "File access denied";
    QTest::newRow("made unreadable after it was chosen")
        << Fault::MadeUnreadable << TestIsolation::Unprivileged << "File access denied";
    QTest::newRow("too many open files")
        << Fault::TooManyOpenFiles << TestIsolation::FewDescriptors << "Too many open files";
    // Its first line, without the CR, is the qubit count.
    QTest::newRow("binary file") << Fault::BinaryFile << here
                                 << TextCodec::decode(QByteArray("'\0\x01\x7F\x80\x9D\xFF", 7))
            + QStringLiteral("' is not a valid integer value");
}

void TestOpenFaults::openFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, error);
    // When this is false the row's body is not for this process, and it returns before it touches
    // the window or the folder.
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    QString chosen = path(QStringLiteral("chosen.orv"));
    QByteArray bytes = circuitFile("2", "3");
    if (fault == Fault::BinaryFile) {
        // The length is given because the bytes start with a NUL, which would otherwise end the
        // literal. The CR stands inside the first line, and the expected text has the same bytes
        // without it.
        bytes = QByteArray("\0\x01\x7F\r\x80\x9D\xFF\n", 8);
        // A fixed formula gives the same filler on each run: 13 for i = 0, 151 for i = 1. Since
        // 251 is prime and does not divide 7919, the values run through 0 to 250 in each stretch
        // of 251 bytes, so line ends are strewn among them.
        for (int i = 0; i < 64 * 1024; ++i)
            bytes += char((i * 7919 + 13) % 251);
    }
    // mkdir puts a folder where the file would be, so the chosen path exists but cannot be read as
    // a file.
    if (fault == Fault::FolderInTheWay)
        QVERIFY(QDir().mkdir(chosen));
    else
        WriteFileBytes(chosen, bytes);
    // Here the mode is taken away before the file is chosen; the MadeUnreadable row does it in the
    // hook below, after the choice.
    if (fault == Fault::Unreadable)
        QVERIFY(setMode(chosen, 0));

    // Open runs to an error once while descriptors are still free, so whatever this path loads on
    // first use is loaded before they run out.
    if (fault == Fault::TooManyOpenFiles) {
        m_dialogs->nextFilePath = path(QStringLiteral("missing.orv"));
        m_form->OpenClick();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("File not found")});
        // Forgets the rehearsal's message, since the check below expects exactly one error.
        m_dialogs->shown.clear();
    }
    // Held in an optional so that the hook can replace it with a later snapshot.
    std::optional<FolderSnapshot> before(m_dir->path());
    std::optional<DescriptorsExhausted> exhausted;
    // The hook strikes between the choice of the file and its reading, the moment at which a file
    // can disappear or change under the program.
    m_dialogs->afterChoice = [&] {
        if (fault == Fault::Vanished)
            QFile::remove(chosen);
        else if (fault == Fault::MadeUnreadable)
            setMode(chosen, 0);
        // Taken after the fault, so that the removed file or changed mode is not counted as
        // something Open did. It also has to come before the descriptors are used up, because
        // listing a folder needs one.
        before.emplace(m_dir->path());
        if (fault == Fault::TooManyOpenFiles)
            exhausted.emplace();
    };
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = chosen;
    m_form->OpenClick();
    // Gives the descriptors back before the checks, which list folders and read files themselves.
    // For the other rows the optional is empty and this does nothing.
    exhausted.reset();

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    // No "Load  done" may follow a failed Open.
    QCOMPARE(m_dialogs->informations(), QStringList());
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    QCOMPARE(FolderSnapshot(m_dir->path()).differences(*before), QStringList());
    // The bytes can be compared only once the file is readable again. The mode is restored after
    // the snapshot comparison, where the change could show up as a difference.
    if (fault == Fault::MadeUnreadable || fault == Fault::Unreadable) {
        QVERIFY(setMode(chosen, 0644));
        QCOMPARE(ReadFileBytes(chosen), bytes);
    }
    // The mode stays Editing, the cells disabled; a file that could not be
    // read leaves the grid cleared, one that was read leaves its texts.
    QVERIFY(isEditing());
    QVERIFY(cellsEnabled(false));
    if (fault == Fault::BinaryFile) {
        // The refused text stays in the field, control characters included, so the user sees what
        // the error quotes.
        QCOMPARE(sheet().qubitCount->currentText(),
                 TextCodec::decode(QByteArray("\0\x01\x7F\x80\x9D\xFF", 6)));
    } else {
        QCOMPARE(sheet().qubitCount->currentText(), QStringLiteral("2"));
        QVERIFY(sheet().cell(1, 0).param->text().isEmpty());
        QVERIFY(sheet().cell(1, 0).gate->currentText().isEmpty());
    }

    // The program goes on: a good file opens.
    const QString good = path(QStringLiteral("good.orv"));
    // Its counts, 3 and 4, differ from the 2 and 3 of the first file.
    WriteFileBytes(good, circuitFile("3", "4"));
    m_dialogs->shown.clear();
    m_dialogs->nextFilePath = good;
    m_form->OpenClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(), QStringList {QStringLiteral("Load  done")});
    QVERIFY(cellsEnabled(true));
}

// The flag decides both how the file is made and which character its long line consists of.
void TestOpenFaults::openHugeFile_data()
{
    QTest::addColumn<bool>("sparse");
    QTest::newRow("a first line of 320 MB") << false;
    QTest::newRow("a sparse file of 4 GB") << true;
}

void TestOpenFaults::openHugeFile()
{
    QFETCH(bool, sparse);
    // Nearly all of the file is its first line: real bytes in large blocks,
    // or a hole that reads as NULs; removed at the end whatever happens.
    const QString huge = path(QStringLiteral("huge.orv"));
    // QVERIFY and QCOMPARE leave the function when they fail, so the removal sits in a destructor
    // that runs on those paths as well.
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeHuge {huge};
    // mid(3) drops "2" and its CR LF from a normal circuit file. The long line, ended here by a CR
    // LF, thus takes the place of the qubit count, and the rest of the file stays well formed.
    const QByteArray rest = QByteArray("\r\n") + circuitFile("2", "3").mid(3);
    const char fill = sparse ? '\0' : 'A';
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        constexpr qint64 kBlock = 8 * 1024 * 1024;
        if (sparse) {
            // The product starts as qint64 because 4 GiB, 4294967296 bytes, does not fit in an
            // int. Growing a file this way writes no data blocks where the file system supports
            // holes.
            QVERIFY(file.resize(qint64(4) * 1024 * 1024 * 1024));
            // resize() leaves the position at the start, where the remaining lines would overwrite
            // the hole instead of following it.
            QVERIFY(file.seek(file.size()));
        } else {
            const QByteArray block(kBlock, fill);
            // 40 blocks of 8 MiB make 320 MiB, 335544320 bytes.
            for (int i = 0; i < 40; ++i)
                QCOMPARE(file.write(block), kBlock);
        }
        QCOMPARE(file.write(rest), qint64(rest.size()));
    }
    const qint64 size = QFileInfo(huge).size();
    // Guards the test itself: a file that came out small would pass the memory check without
    // proving anything.
    QVERIFY(size > 300 * 1024 * 1024);

    // The dialog built and a file opened, so the peak below is the huge file's.
    const QString small = path(QStringLiteral("small.orv"));
    WriteFileBytes(small, circuitFile("2", "3"));
    m_dialogs->nextFilePath = small;
    m_form->OpenClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    m_dialogs->shown.clear();

    // The reset comes right before the Open that is measured; anything placed between them would
    // count as growth.
    PeakMemory peak;
    const bool measured = peak.reset();
    m_dialogs->nextFilePath = huge;
    m_form->OpenClick();
    // Each line keeps only what a control holds: a few MB at most.
    if (measured)
        QVERIFY2(peak.growthKiB() < 16 * 1024, qPrintable(QString::number(peak.growthKiB())));
    else
        qWarning("The kernel cannot reset the peak memory; it is not checked");

    // The qubit count holds what a control can hold of the line, and the
    // conversion error quotes it whole; the box shows its two ends.
    const QString qubits = sheet().qubitCount->currentText();
    QCOMPARE(qubits.size(), qsizetype(kMaxTextLength));
    // Each character has to be the fill. In the sparse row these are NULs, which must not end the
    // text early.
    QCOMPARE(qubits, QString(qubits.size(), QLatin1Char(fill)));
    QCOMPARE(m_dialogs->errors(),
             QStringList {QLatin1Char('\'') + qubits
                          + QStringLiteral("' is not a valid integer value")});
    QVERIFY(m_dialogs->informations().isEmpty());
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    // Only the size is compared, since reading gigabytes back would take long.
    QCOMPARE(QFileInfo(huge).size(), size);
    QVERIFY(cellsEnabled(false));

    // The box is built but not run, so its text and size can be read without a modal loop; the
    // unique_ptr deletes it.
    std::unique_ptr<QMessageBox> box(MakeErrorReportBox(m_form.get(), m_dialogs->errors().at(0)));
    const QString shown = box->text();
    const QString ends(kDisplayedEnds, QLatin1Char(fill));
    // The recorded error is whole and has no full stop; the box shortens it and adds one. The
    // count in the middle is the limit less the two ends that are shown.
    QCOMPARE(shown,
             QLatin1Char('\'') + ends
                 + QStringLiteral("\u2026 (%1 characters left out) \u2026")
                       .arg(qubits.size() - 2 * kDisplayedEnds)
                 + ends + QStringLiteral("' is not a valid integer value."));
    // A box taller than the usable screen would put its button out of reach.
    QVERIFY(box->sizeHint().height() < m_form->screen()->availableGeometry().height());

    // The window is usable: a new circuit is accepted and runs.
    m_dialogs->shown.clear();
    m_form->Resetall1Click();
    startEditing();
    m_form->RunClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_form->findChild<StatusPanels *>()->panelText(0), kDone);
}

void TestOpenFaults::cutLinesAreTold_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QList<int>>("longLines");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("told");

    // 32767 + 1000 = 33767 characters, clearly over the limit.
    const int longer = kMaxTextLength + 1000;
    const QString text = QStringLiteral(
        "Lines of the file cut to the 32767 characters a field holds: %1. Saving writes the cut "
        "texts.");
    QTest::newRow("one phase") << QByteArray("16") << QList<int> {11} << longer
                               << text.arg(QStringLiteral("11"));
    QTest::newRow("an initial state, a gate and the last line")
        << QByteArray("16") << QList<int> {3, 12, 266} << longer
        << text.arg(QStringLiteral("3, 12 and 266"));
    QTest::newRow("five lines, all named")
        << QByteArray("16") << QList<int> {11, 12, 13, 14, 15} << longer
        << text.arg(QStringLiteral("11, 12, 13, 14 and 15"));
    // Five line numbers are named at most; the other 8 - 5 = 3 are only counted.
    QTest::newRow("eight lines, five named")
        << QByteArray("16") << QList<int> {11, 12, 13, 14, 15, 16, 17, 18} << longer
        << text.arg(QStringLiteral("11, 12, 13, 14, 15 and 3 more"));
    // Cell (0, 15) lies outside 1 step: its texts are reset, nothing cut is kept.
    QTest::newRow("only outside the dimensions")
        << QByteArray("1") << QList<int> {41, 42} << longer << QString();
    // A line of exactly the limit loses nothing, so no message is due. Together with the longer
    // rows this pins the boundary.
    QTest::newRow("as long as a field holds")
        << QByteArray("16") << QList<int> {11} << int(kMaxTextLength) << QString();
}

// A line longer than a control holds is cut, and the user is told which,
// after "Load  done"; a later save writes the texts as cut.
void TestOpenFaults::cutLinesAreTold()
{
    QFETCH(QByteArray, steps);
    QFETCH(QList<int>, longLines);
    QFETCH(int, length);
    QFETCH(QString, told);

    startEditing();
    // The split is at LF alone, so each piece keeps its CR; the replacement lines below must bring
    // their own.
    QByteArrayList lines = circuitFile("8", steps).split('\n');
    for (const int line : longLines)
        lines[line - 1] = QByteArray(length, 'c') + '\r';
    const QString chosen = path(QStringLiteral("long.orv"));
    WriteFileBytes(chosen, lines.join('\n'));

    m_dialogs->nextFilePath = chosen;
    m_form->OpenClick();

    QCOMPARE(m_dialogs->errors(), QStringList());
    // A cut is no error: the load succeeds, and the notice comes second.
    QStringList expected {QStringLiteral("Load  done")};
    if (!told.isEmpty())
        expected << told;
    QCOMPARE(m_dialogs->informations(), expected);
    QVERIFY(cellsEnabled(true));

    const QString saved = path(QStringLiteral("saved.orv"));
    checkSaveWorks(saved);
    const QByteArrayList savedLines = ReadFileBytes(saved).split('\n');
    for (const int line : longLines) {
        const QByteArray kept = told.isEmpty() && length != kMaxTextLength
            ? QByteArray(line % 2 ? "" : "I")
            : QByteArray(kMaxTextLength, 'c');
        // value() gives an empty array for a missing line, so a saved file that is too short fails
        // here with the line's number instead of reading past the list.
        QVERIFY2(savedLines.value(line - 1) == kept + '\r', qPrintable(QString::number(line)));
    }
}

// The kept ends use h and t and the part to leave out uses m, so a cut in the wrong place shows in
// the text.
void TestOpenFaults::errorReportShortensHugeTexts_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    const QString q(QLatin1Char('\''));
    const QString head(kDisplayedEnds, QLatin1Char('h'));
    const QString tail(kDisplayedEnds, QLatin1Char('t'));
    const QString middle(1000, QLatin1Char('m'));
    const QString whole(kDisplayedWhole, QLatin1Char('w'));
    const QString leftOut = QStringLiteral("\u2026 (1000 characters left out) \u2026");
    const QString integer = QStringLiteral("' is not a valid integer value");
    const QString range = QStringLiteral("' is not a valid number of qubits: it must be 0 to 8");
    const QString stop = QStringLiteral(".");

    QTest::newRow("short text") << q + QStringLiteral("abc") + integer
                                << q + QStringLiteral("abc") + integer + stop;
    // The longest quoted text that is not shortened; only the full stop is added.
    QTest::newRow("longest text shown whole") << q + whole + integer << q + whole + integer + stop;
    QTest::newRow("long quoted text")
        << q + head + middle + tail + integer << q + head + leftOut + tail + integer + stop;
    // The text's own quotes must not be taken for its ends. Each replaces one letter of a kept
    // end, so 1000 characters are still left out.
    QTest::newRow("quotes inside the text") << q + q + head.mid(1) + middle + tail.chopped(1) + q
            + integer << q + q + head.mid(1) + leftOut + tail.chopped(1) + q + integer + stop;
    QTest::newRow("range error") << q + head + middle + tail + range
                                 << q + head + leftOut + tail + range + stop;
    // Without quotes the message as a whole is treated as the long text.
    QTest::newRow("nothing quoted") << head + middle + tail << head + leftOut + tail + stop;
    // A character outside the basic plane is never cut in two.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // Each pair is two UTF-16 units and straddles a cut, with one unit inside the kept end. Both
    // pairs are left out whole, so the count is 2 + 998 + 2 = 1002, and each end shows one
    // character less.
    QTest::newRow("surrogate pairs at the cuts")
        << q + head.chopped(1) + pair + middle.chopped(2) + pair + tail.chopped(1) + integer
        << q + head.chopped(1) + QStringLiteral("\u2026 (1002 characters left out) \u2026")
            + tail.chopped(1) + integer + stop;
}

void TestOpenFaults::errorReportShortensHugeTexts()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    std::unique_ptr<QMessageBox> box(MakeErrorReportBox(m_form.get(), message));
    QCOMPARE(box->text(), shown);
}

// The box and the window are widgets, so the test needs a full application object.
QTEST_MAIN(TestOpenFaults)
#include "tst_openfaults.moc"
