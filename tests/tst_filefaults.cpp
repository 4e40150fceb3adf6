// Faults of the disk and of the files a user opens, made for real and met
// through the main window's commands: each shows its message, the program
// goes on, files the command did not mean to change stay as they were, and
// no descriptor stays open.

#include "files/CircuitFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/FolderSnapshot.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "support/TestChild.h"
#include "text/Errors.h"
#include "text/TextCodec.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const std::array<QString, 4> kExportFiles
    = {QStringLiteral("QuantLinstp.txt"), QStringLiteral("QuantReg.txt"),
       QStringLiteral("QuantPhase.txt"), QStringLiteral("QuantGate.txt")};
// The four files for the circuit startEditing() makes.
const std::array<QByteArray, 4> kExported
    = {QByteArray("2 3"), QByteArray("NoP 1 "), QByteArray("45 0 -360 +7 $10 0 "),
       QByteArray("1 2 3 0 9 0 ")};
const QByteArray kEarlier("earlier contents\r\n");
const QString kDone = QStringLiteral("Export to text files done");

// A circuit file as the program writes it: n x s, every initial state
// "NoP", every cell an empty phase and "I".
QByteArray circuitFile(const QByteArray &qubits, const QByteArray &steps)
{
    QByteArray bytes = qubits + "\r\n" + steps + "\r\n";
    for (int r = 0; r < kRows; ++r)
        bytes += "NoP\r\n";
    for (int k = 0; k < kCells; ++k)
        bytes += "\r\nI\r\n";
    return bytes;
}

// Answers the file dialog, then makes a fault between the user's choice and
// the command's use of it (the chosen file vanishes, say).
class ChoosingDialogs : public ScriptedDialogs
{
public:
    std::function<void()> afterChoice;

    bool runFileDialog(QFileDialog &dialog) override
    {
        const bool chosen = ScriptedDialogs::runFileDialog(dialog);
        if (afterChoice)
            std::exchange(afterChoice, nullptr)();
        return chosen;
    }
};

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Takes every descriptor this process may still open, so the next open fails
// with "too many open files"; gives them back when it goes.
//
// The sanitizer build's type checks need a spare descriptor of their own (they
// read memory through a pipe) and take every object for a broken one without
// it. So a case first meets an ordinary failure on the same path, which has
// every type on it checked while descriptors are still free.
class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        int highest = 2;
        const QStringList open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System);
        for (const QString &fd : open)
            highest = std::max(highest, fd.toInt());
        rlimit lowered = m_previous;
        lowered.rlim_cur = rlim_t(highest) + 1;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            m_fillers.push_back(fd);
        }
    }
    ~DescriptorsExhausted()
    {
        for (const int fd : m_fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_previous);
    }
    DescriptorsExhausted(const DescriptorsExhausted &) = delete;
    DescriptorsExhausted &operator=(const DescriptorsExhausted &) = delete;

private:
    rlimit m_previous {};
    std::vector<int> m_fillers;
};

// A filesystem of 64 KiB over folder, seen by this process only (it runs in
// a mount namespace of its own), and a filler that takes all of its space.
class FullFilesystem
{
public:
    explicit FullFilesystem(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        m_mounted
            = ::mount("calvex-test", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~FullFilesystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullFilesystem(const FullFilesystem &) = delete;
    FullFilesystem &operator=(const FullFilesystem &) = delete;

    bool mounted() const { return m_mounted; }

    // Writes the filler until the disk is full; true when it is.
    bool fill()
    {
        const QByteArray path = m_folder + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'F');
        int error = 0;
        while (error == 0) {
            if (::write(fd, block.constData(), std::size_t(block.size())) < 0)
                error = errno;
        }
        ::close(fd);
        return error == ENOSPC;
    }
    bool freeSpace() { return ::unlink((m_folder + "/filler").constData()) == 0; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

enum class Fault {
    MissingFolder,
    FolderInTheWay,
    DeviceFull,
    FullFilesystem,
    ReadOnlyFolder,
    ReadOnlyFile,
    TooManyOpenFiles,
    Vanished,
    Unreadable,
    MadeUnreadable,
    BinaryFile,
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(TestIsolation)

class TestFileFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveFaults_data();
    void saveFaults();
    void runFaults_data();
    void runFaults();
    void openFaults_data();
    void openFaults();
    void openHugeFile();
    void errorReportShortensHugeTexts_data();
    void errorReportShortensHugeTexts();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    CircuitSheet &sheet() { return m_form->sheet(); }
    // Accept 2 x 3, and texts that Run fills and normalises.
    void startEditing();
    bool isEditing();
    bool cellsEnabled(bool enabled);
    void checkSaveWorks(const QString &target);

    std::unique_ptr<ScopedWorkingDirectory> m_dir;
    std::unique_ptr<ChoosingDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

void TestFileFaults::init()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ChoosingDialogs>();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestFileFaults::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    // Whatever a case locked, its folder must still be removable.
    setMode(m_dir->path(), 0700);
    QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!it.fileInfo().isSymLink())
            setMode(entry, it.fileInfo().isDir() ? 0700 : 0600);
    }
    m_dir.reset();
}

void TestFileFaults::startEditing()
{
    sheet().qubitCount->setEditText(QStringLiteral("2"));
    sheet().stepCount->setEditText(QStringLiteral("3"));
    m_form->ButtonAcceptClick();
    QVERIFY(isEditing());
    sheet().registers[0]->setEditText(QStringLiteral("|1>"));
    const std::array<std::pair<const char *, const char *>, 6> texts = {{
        {"+7", "h"},
        {"$10", "Cntr"},
        {"0", "X"},
        {"45", "H"},
        {"", "Ph"},
        {"-360", "CN"},
    }};
    for (int k = 0; k < 6; ++k) {
        SheetCell &cell = sheet().cell(k / 3, k % 3);
        cell.param->setText(QString::fromLatin1(texts[std::size_t(k)].first));
        cell.gate->setEditText(QString::fromLatin1(texts[std::size_t(k)].second));
    }
}

bool TestFileFaults::isEditing()
{
    return !sheet().qubitCount->isEnabled()
        && m_form->findChild<QPushButton *>(QStringLiteral("ButtonExport"))->isEnabled()
        && m_form->findChild<QAction *>(QStringLiteral("Save1"))->isEnabled();
}

bool TestFileFaults::cellsEnabled(bool enabled)
{
    return std::all_of(sheet().cells.begin(), sheet().cells.end(), [enabled](SheetCell &cell) {
        return cell.param->isEnabled() == enabled && cell.gate->isEnabled() == enabled;
    });
}

// The program goes on: the same sheet saves to a good place.
void TestFileFaults::checkSaveWorks(const QString &target)
{
    m_dialogs->shown.clear();
    m_dialogs->nextFilePath = target;
    m_form->Save1Click();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(),
             QStringList {QStringLiteral("File %1 created").arg(target)});
    QCOMPARE(ReadFileBytes(target).count("\r\n"), kCircuitFileLines);
}

void TestFileFaults::saveFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    QTest::newRow("folder does not exist") << Fault::MissingFolder << here << "Invalid filename";
    QTest::newRow("a folder has the name") << Fault::FolderInTheWay << here << "File access denied";
    QTest::newRow("a device") << Fault::DeviceFull << here << "File access denied";
    QTest::newRow("filesystem full")
        << Fault::FullFilesystem << TestIsolation::OwnMountNamespace << "I/O error 28";
    QTest::newRow("read-only folder")
        << Fault::ReadOnlyFolder << TestIsolation::Unprivileged << "File access denied";
    QTest::newRow("read-only file")
        << Fault::ReadOnlyFile << TestIsolation::Unprivileged << "File access denied";
    QTest::newRow("too many open files")
        << Fault::TooManyOpenFiles << TestIsolation::FewDescriptors << "Too many open files";
}

void TestFileFaults::saveFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, error);
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    // An earlier circuit that a save into place would destroy.
    QString folder = m_dir->path();
    std::optional<FullFilesystem> disk;
    if (fault == Fault::FullFilesystem || fault == Fault::ReadOnlyFolder) {
        folder = path(QStringLiteral("place"));
        QVERIFY(QDir().mkdir(folder));
    }
    if (fault == Fault::FullFilesystem) {
        disk.emplace(folder);
        QVERIFY2(disk->mounted(), "cannot mount a small filesystem");
    }
    const QString earlier = folder + QStringLiteral("/earlier.orv");
    WriteFileBytes(earlier, circuitFile("1", "1"));

    QString target = earlier;
    switch (fault) {
    case Fault::MissingFolder:
        target = path(QStringLiteral("no such folder/circuit.orv"));
        break;
    case Fault::FolderInTheWay:
        target = path(QStringLiteral("folder.orv"));
        QVERIFY(QDir().mkdir(target));
        break;
    case Fault::DeviceFull:
        // A link, so the working directory the dialog sets stays here.
        target = path(QStringLiteral("full.orv"));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        break;
    case Fault::FullFilesystem:
        QVERIFY(disk->fill());
        break;
    case Fault::ReadOnlyFolder:
        // A file that is there would be written in place; a new one cannot be made.
        target = folder + QStringLiteral("/new.orv");
        QVERIFY(setMode(folder, 0555));
        break;
    case Fault::ReadOnlyFile:
        QVERIFY(setMode(earlier, 0444));
        break;
    case Fault::TooManyOpenFiles:
    default:
        break;
    }

    std::optional<DescriptorsExhausted> exhausted;
    if (fault == Fault::TooManyOpenFiles) {
        m_dialogs->nextFilePath = path(QStringLiteral("no such folder/warm.orv"));
        m_form->Save1Click();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("Invalid filename")});
        m_dialogs->shown.clear();
        m_dialogs->afterChoice = [&exhausted] { exhausted.emplace(); };
    }
    const FolderSnapshot before(m_dir->path());
    m_dialogs->nextFilePath = target;
    m_form->Save1Click();
    exhausted.reset();

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    QVERIFY(m_dialogs->informations().isEmpty());
    QCOMPARE(OpenFilesUnder(m_dir->path()) + OpenFilesUnder(QStringLiteral("/dev/full")),
             QStringList());
    QCOMPARE(FolderSnapshot(m_dir->path()).differences(before), QStringList());
    QCOMPARE(ReadFileBytes(earlier), circuitFile("1", "1"));
    QVERIFY(isEditing());

    if (fault == Fault::FullFilesystem) {
        // With room again, the same save replaces the earlier file.
        QVERIFY(disk->freeSpace());
        checkSaveWorks(earlier);
    } else {
        checkSaveWorks(path(QStringLiteral("after.orv")));
    }
}

void TestFileFaults::runFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    // One letter for each export file, in the order Run writes them: before
    // the Run "e" holds kEarlier, "a" is absent, "f" is a folder; after it
    // "w" holds what Run writes and "z" is empty.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    const auto nobody = TestIsolation::Unprivileged;
    QTest::newRow("QuantLinstp.txt is a folder") << Fault::FolderInTheWay << here << "feee"
                                                 << "feee"
                                                 << "File access denied";
    QTest::newRow("QuantReg.txt is a folder") << Fault::FolderInTheWay << here << "efee"
                                              << "wfee"
                                              << "File access denied";
    QTest::newRow("QuantPhase.txt is a folder") << Fault::FolderInTheWay << here << "eefe"
                                                << "wwfe"
                                                << "File access denied";
    QTest::newRow("QuantGate.txt is a folder") << Fault::FolderInTheWay << here << "aaaf"
                                               << "wwwf"
                                               << "File access denied";
    QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << nobody << "aaaa"
                                      << "aaaa"
                                      << "File access denied";
    // Files that exist may be rewritten in a folder that cannot take new ones.
    QTest::newRow("read-only folder holding some of the files")
        << Fault::ReadOnlyFolder << nobody << "eeae"
        << "wwae"
        << "File access denied";
    QTest::newRow("filesystem full")
        << Fault::FullFilesystem << TestIsolation::OwnMountNamespace << "aaaa"
        << "zaaa"
        << "I/O error 28";
    QTest::newRow("too many open files")
        << Fault::TooManyOpenFiles << TestIsolation::FewDescriptors << "eeee"
        << "eeee"
        << "Too many open files";
}

void TestFileFaults::runFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, error);
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    const QString folder = path(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(folder));
    std::optional<FullFilesystem> disk;
    if (fault == Fault::FullFilesystem) {
        disk.emplace(folder);
        QVERIFY2(disk->mounted(), "cannot mount a small filesystem");
    }
    const auto exportPath
        = [&folder](int k) { return folder + QLatin1Char('/') + kExportFiles[std::size_t(k)]; };
    for (int k = 0; k < 4; ++k) {
        if (before[k] == QLatin1Char('f'))
            QVERIFY(QDir().mkdir(exportPath(k)));
        else if (before[k] == QLatin1Char('e'))
            WriteFileBytes(exportPath(k), kEarlier);
    }
    if (fault == Fault::FullFilesystem)
        QVERIFY(disk->fill());
    if (fault == Fault::ReadOnlyFolder)
        QVERIFY(setMode(folder, 0555));
    if (fault == Fault::TooManyOpenFiles) {
        const QString warm = path(QStringLiteral("warm"));
        QVERIFY(QDir().mkpath(warm + QStringLiteral("/QuantLinstp.txt")));
        QVERIFY(QDir::setCurrent(warm));
        m_form->RunClick();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("File access denied")});
        m_dialogs->shown.clear();
    }
    QVERIFY(QDir::setCurrent(folder));

    {
        std::optional<DescriptorsExhausted> exhausted;
        if (fault == Fault::TooManyOpenFiles)
            exhausted.emplace();
        m_form->RunClick();
    }

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    for (int k = 0; k < 4; ++k) {
        const QString file = exportPath(k);
        const char *name = qPrintable(kExportFiles[std::size_t(k)]);
        switch (after[k].toLatin1()) {
        case 'w':
            QVERIFY2(ReadFileBytes(file) == kExported[std::size_t(k)], name);
            break;
        case 'e':
            QVERIFY2(ReadFileBytes(file) == kEarlier, name);
            break;
        case 'a':
            QVERIFY2(!QFileInfo::exists(file), name);
            break;
        case 'z':
            QVERIFY2(QFileInfo(file).isFile() && ReadFileBytes(file).isEmpty(), name);
            break;
        default:
            QVERIFY2(QFileInfo(file).isDir(), name);
        }
    }
    QVERIFY(m_form->findChild<StatusPanels *>()->panelText(0) != kDone);
    QVERIFY(isEditing());

    // The program goes on: in a folder that takes them, Run writes all four.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_dialogs->shown.clear();
    m_form->RunClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_form->findChild<StatusPanels *>()->panelText(0), kDone);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(ReadFileBytes(path(kExportFiles[std::size_t(k)])), kExported[std::size_t(k)]);
}

void TestFileFaults::openFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    QTest::newRow("vanished after it was chosen") << Fault::Vanished << here << "File not found";
    QTest::newRow("a folder") << Fault::FolderInTheWay << here << "File access denied";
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

void TestFileFaults::openFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, error);
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    QString chosen = path(QStringLiteral("chosen.orv"));
    QByteArray bytes = circuitFile("2", "3");
    if (fault == Fault::BinaryFile) {
        bytes = QByteArray("\0\x01\x7F\r\x80\x9D\xFF\n", 8);
        for (int i = 0; i < 64 * 1024; ++i)
            bytes += char((i * 7919 + 13) % 251);
    }
    if (fault == Fault::FolderInTheWay)
        QVERIFY(QDir().mkdir(chosen));
    else
        WriteFileBytes(chosen, bytes);
    if (fault == Fault::Unreadable)
        QVERIFY(setMode(chosen, 0));

    if (fault == Fault::TooManyOpenFiles) {
        m_dialogs->nextFilePath = path(QStringLiteral("missing.orv"));
        m_form->OpenClick();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("File not found")});
        m_dialogs->shown.clear();
    }
    std::optional<FolderSnapshot> before(m_dir->path());
    std::optional<DescriptorsExhausted> exhausted;
    m_dialogs->afterChoice = [&] {
        if (fault == Fault::Vanished)
            QFile::remove(chosen);
        else if (fault == Fault::MadeUnreadable)
            setMode(chosen, 0);
        before.emplace(m_dir->path());
        if (fault == Fault::TooManyOpenFiles)
            exhausted.emplace();
    };
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = chosen;
    m_form->OpenClick();
    exhausted.reset();

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    QCOMPARE(m_dialogs->informations(), QStringList());
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    QCOMPARE(FolderSnapshot(m_dir->path()).differences(*before), QStringList());
    if (fault == Fault::MadeUnreadable || fault == Fault::Unreadable) {
        QVERIFY(setMode(chosen, 0644));
        QCOMPARE(ReadFileBytes(chosen), bytes);
    }
    // The mode stays Editing, the cells disabled; a file that could not be
    // read leaves the grid cleared, one that was read leaves its texts.
    QVERIFY(isEditing());
    QVERIFY(cellsEnabled(false));
    if (fault == Fault::BinaryFile) {
        QCOMPARE(sheet().qubitCount->currentText(),
                 TextCodec::decode(QByteArray("\0\x01\x7F\x80\x9D\xFF", 6)));
    } else {
        QCOMPARE(sheet().qubitCount->currentText(), QStringLiteral("2"));
        QVERIFY(sheet().cell(1, 0).param->text().isEmpty());
        QVERIFY(sheet().cell(1, 0).gate->currentText().isEmpty());
    }

    // The program goes on: a good file opens.
    const QString good = path(QStringLiteral("good.orv"));
    WriteFileBytes(good, circuitFile("3", "4"));
    m_dialogs->shown.clear();
    m_dialogs->nextFilePath = good;
    m_form->OpenClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(), QStringList {QStringLiteral("Load  done")});
    QVERIFY(cellsEnabled(true));
}

void TestFileFaults::openHugeFile()
{
    // Several hundred MB, nearly all of it the first line, made of real
    // bytes in large blocks and removed at the end whatever happens.
    const QString huge = path(QStringLiteral("huge.orv"));
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeHuge {huge};
    constexpr qint64 kBlock = 8 * 1024 * 1024;
    constexpr int kBlocks = 40;
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(kBlock, 'A');
        for (int i = 0; i < kBlocks; ++i)
            QCOMPARE(file.write(block), kBlock);
        QCOMPARE(file.write(QByteArray("\r\n") + circuitFile("2", "3").mid(3)),
                 qint64(circuitFile("2", "3").size() - 1));
    }
    const qint64 size = QFileInfo(huge).size();
    QVERIFY(size > 300 * 1024 * 1024);

    m_dialogs->nextFilePath = huge;
    m_form->OpenClick();

    // The qubit count holds what a control can hold of the line, and the
    // conversion error quotes it whole; the box shows its two ends.
    const QString qubits = sheet().qubitCount->currentText();
    QVERIFY(qubits.size() > 2 * kDisplayedWhole);
    QCOMPARE(qubits, QString(qubits.size(), QLatin1Char('A')));
    QCOMPARE(m_dialogs->errors(),
             QStringList {QLatin1Char('\'') + qubits
                          + QStringLiteral("' is not a valid integer value")});
    QVERIFY(m_dialogs->informations().isEmpty());
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    QCOMPARE(QFileInfo(huge).size(), size);
    QVERIFY(cellsEnabled(false));

    std::unique_ptr<QMessageBox> box(MakeErrorReportBox(m_form.get(), m_dialogs->errors().at(0)));
    const QString shown = box->text();
    const QString ends(kDisplayedEnds, QLatin1Char('A'));
    QCOMPARE(shown,
             QLatin1Char('\'') + ends
                 + QStringLiteral("\u2026 (%1 characters left out) \u2026")
                       .arg(qubits.size() - 2 * kDisplayedEnds)
                 + ends + QStringLiteral("' is not a valid integer value."));
    QVERIFY(box->sizeHint().height() < m_form->screen()->availableGeometry().height());

    // The window is usable: a new circuit is accepted and runs.
    m_dialogs->shown.clear();
    m_form->Resetall1Click();
    startEditing();
    m_form->RunClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_form->findChild<StatusPanels *>()->panelText(0), kDone);
}

void TestFileFaults::errorReportShortensHugeTexts_data()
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
    QTest::newRow("longest text shown whole") << q + whole + integer << q + whole + integer + stop;
    QTest::newRow("long quoted text")
        << q + head + middle + tail + integer << q + head + leftOut + tail + integer + stop;
    QTest::newRow("quotes inside the text") << q + q + head.mid(1) + middle + tail.chopped(1) + q
            + integer << q + q + head.mid(1) + leftOut + tail.chopped(1) + q + integer + stop;
    QTest::newRow("range error") << q + head + middle + tail + range
                                 << q + head + leftOut + tail + range + stop;
    QTest::newRow("nothing quoted") << head + middle + tail << head + leftOut + tail + stop;
    // A character outside the basic plane is never cut in two.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("surrogate pairs at the cuts")
        << q + head.chopped(1) + pair + middle.chopped(2) + pair + tail.chopped(1) + integer
        << q + head.chopped(1) + QStringLiteral("\u2026 (1002 characters left out) \u2026")
            + tail.chopped(1) + integer + stop;
}

void TestFileFaults::errorReportShortensHugeTexts()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    std::unique_ptr<QMessageBox> box(MakeErrorReportBox(m_form.get(), message));
    QCOMPARE(box->text(), shown);
}

QTEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
