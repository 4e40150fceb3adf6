// The window's part of the program: found only where it was put (beside the
// program in the folder it was built in, or where it was installed), run only
// when it is a regular file of the user's or root's that no one else can
// write, and become by exec, so it keeps the process id, the arguments and
// the standard streams as the user gave them. Where it is refused, one line
// says why and the modes without a window still work.
//
// The program tested is built to take planted/build as its build folder and
// planted/libexec/calvex/calvex-window as its installed part; each case lays
// out that folder anew, with copies of the program and a stand-in for the
// part that reports how it was started.

#include "support/ProgramRun.h"
#include "support/SheetFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPlanted = QStringLiteral(CALVEX_PLANTED);
const QString kProgram = QStringLiteral(CALVEX_PLANTED_PROGRAM);
const QString kStandIn = QStringLiteral(CALVEX_STAND_IN);
const QString kCircuit = QStringLiteral(CALVEX_CIRCUIT);
const QString kBuild = kPlanted + QStringLiteral("/build");
const QString kInstalled = kPlanted + QStringLiteral("/libexec/calvex/calvex-window");
const QString kPng = QStringLiteral("--picture c.orv -o c.png");
const QString kRefused = QStringLiteral("calvex: cannot start the window's part of the program, ");

// A copy of from at path, its folders made, with mode.
void place(const QString &from, const QString &path, QFile::Permissions mode)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY2(QFile::copy(from, path), qPrintable(path));
    QVERIFY(QFile::setPermissions(path, mode));
}

constexpr QFile::Permissions kOwnersOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// What is planted where, relative to the planted folder.
void plant(const QString &kind)
{
    const auto at = [](const QString &relative) { return kPlanted + QLatin1Char('/') + relative; };
    if (kind == QLatin1String("beside"))
        place(kStandIn, at(QStringLiteral("build/calvex-window")), kOwnersOnly);
    if (kind == QLatin1String("installed"))
        place(kStandIn, kInstalled, kOwnersOnly);
    // Where the program once looked for its window's module, from the build
    // folder: ../lib/calvex, and the folder itself.
    if (kind == QLatin1String("the old places")) {
        for (const char *path :
             {"lib/calvex/calvex-window.so", "lib/calvex/calvex-window", "build/calvex-window.so"})
            place(kStandIn, at(QLatin1String(path)), kOwnersOnly);
    }
    if (kind == QLatin1String("beside, outside the build"))
        place(kStandIn, at(QStringLiteral("bin/calvex-window")), kOwnersOnly);
    if (kind == QLatin1String("not a program")) {
        WriteFileBytes(at(QStringLiteral("build/calvex-window")), "garbage");
        QVERIFY(QFile::setPermissions(at(QStringLiteral("build/calvex-window")), kOwnersOnly));
    }
    if (kind == QLatin1String("a FIFO"))
        QCOMPARE(::mkfifo(QFile::encodeName(at(QStringLiteral("build/calvex-window"))), 0600), 0);
    if (kind == QLatin1String("a folder"))
        QVERIFY(QDir().mkpath(at(QStringLiteral("build/calvex-window"))));
    if (kind == QLatin1String("group-writable"))
        place(kStandIn, at(QStringLiteral("build/calvex-window")), kOwnersOnly | QFile::WriteGroup);
    if (kind == QLatin1String("writable by anyone"))
        place(kStandIn, at(QStringLiteral("build/calvex-window")), kOwnersOnly | QFile::WriteOther);
    if (kind == QLatin1String("a link")) {
        place(kStandIn, kInstalled, kOwnersOnly);
        QVERIFY(QFile::link(kInstalled, at(QStringLiteral("build/calvex-window"))));
    }
    if (kind == QLatin1String("another user's")) {
        place(kStandIn, at(QStringLiteral("build/calvex-window")), kOwnersOnly);
        QCOMPARE(
            ::chown(QFile::encodeName(at(QStringLiteral("build/calvex-window"))), 65534, 65534), 0);
    }
}

// The program copied to planted/<where>/calvex, started from folder through
// /bin/sh, which writes its own process id to pid.txt first, redirects as
// shell says, and then becomes the program.
Outcome run(const QString &where, const QString &arguments, const QString &folder,
            const QString &shell = QString())
{
    const QString program = kPlanted + QLatin1Char('/') + where + QStringLiteral("/calvex");
    if (!QFileInfo::exists(program))
        place(kProgram, program, kOwnersOnly);
    return RunWithoutDisplay(
        QStringLiteral("/bin/sh"),
        QStringList {QStringLiteral("-c"),
                     QStringLiteral("echo $$ > pid.txt; exec \"$0\" \"$@\" ") + shell, program}
            + arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts),
        folder);
}

} // namespace

class TestWindowProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refused_data();
    void refused();
    void becomesThePart_data();
    void becomesThePart();

private:
    std::unique_ptr<ScopedWorkingDirectory> m_dir;
};

void TestWindowProgram::init()
{
    QDir(kPlanted).removeRecursively();
    QVERIFY(QDir().mkpath(kBuild));
    QVERIFY(QDir().mkpath(kPlanted + QStringLiteral("/bin")));
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    QVERIFY(QFile::copy(kCircuit, m_dir->filePath(QStringLiteral("c.orv"))));
}

void TestWindowProgram::cleanup()
{
    m_dir.reset();
    QDir(kPlanted).removeRecursively();
}

void TestWindowProgram::refused_data()
{
    QTest::addColumn<QString>("planted"); // see plant()
    QTest::addColumn<QString>("where"); // the program's folder: build or bin
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("err"); // PATH: the part's path it looked at

    const QString beside = kBuild + QStringLiteral("/calvex-window: ");
    const QString missing = QStringLiteral("No such file or directory\n");
    QTest::newRow("nothing beside, the editor")
        << QString() << QStringLiteral("build") << QString() << beside + missing;
    QTest::newRow("nothing beside, a PNG")
        << QString() << QStringLiteral("build") << kPng << beside + missing;
    QTest::newRow("the old places, not beside")
        << QStringLiteral("the old places") << QStringLiteral("build") << kPng << beside + missing;
    QTest::newRow("outside the build, only the installed place")
        << QStringLiteral("beside, outside the build") << QStringLiteral("bin") << kPng
        << kInstalled + QStringLiteral(": ") + missing;
    QTest::newRow("not a program") << QStringLiteral("not a program") << QStringLiteral("build")
                                   << kPng << beside + QStringLiteral("Exec format error\n");
    // Opened without blocking: the start does not hang in the loader.
    QTest::newRow("a FIFO") << QStringLiteral("a FIFO") << QStringLiteral("build") << kPng
                            << beside + QStringLiteral("it is not a regular file\n");
    QTest::newRow("a folder") << QStringLiteral("a folder") << QStringLiteral("build") << QString()
                              << beside + QStringLiteral("it is not a regular file\n");
    QTest::newRow("group-writable") << QStringLiteral("group-writable") << QStringLiteral("build")
                                    << kPng << beside + QStringLiteral("others can write to it\n");
    QTest::newRow("writable by anyone")
        << QStringLiteral("writable by anyone") << QStringLiteral("build") << QString()
        << beside + QStringLiteral("others can write to it\n");
    QTest::newRow("a link to a good part")
        << QStringLiteral("a link") << QStringLiteral("build") << kPng
        << beside + QStringLiteral("it is a link, not the program's own file\n");
    QTest::newRow("another user's")
        << QStringLiteral("another user's") << QStringLiteral("build") << kPng
        << beside + QStringLiteral("it belongs to another user\n");
}

void TestWindowProgram::refused()
{
    QFETCH(QString, planted);
    QFETCH(QString, where);
    QFETCH(QString, arguments);
    QFETCH(QString, err);
    if (planted == QLatin1String("another user's") && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    plant(planted);

    const Outcome refused = run(where, arguments, m_dir->path());
    QCOMPARE(refused.status, 1);
    QCOMPARE(QString::fromUtf8(refused.err), kRefused + err);
    QCOMPARE(refused.out, QByteArray());
    // Nothing planted ran.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("report.txt"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("c.png"))));

    // The modes without a window never look for it.
    const Outcome exported = run(where, QStringLiteral("--export c.orv"), m_dir->path());
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out, QByteArray("c.orv: 1 EDB and 2 CBB set to default\n"));
    const Outcome drawn = run(where, QStringLiteral("--picture c.orv"), m_dir->path());
    QCOMPARE(drawn.status, 0);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("c.svg"))));
}

void TestWindowProgram::becomesThePart_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("shell"); // the redirections the program is started with
    QTest::addColumn<QString>("open"); // the streams the part is given open

    QTest::newRow("beside, in the build, the editor")
        << QStringLiteral("beside") << QStringLiteral("build") << QStringLiteral("c.orv")
        << QString() << QStringLiteral("0 1 2");
    QTest::newRow("installed, a PNG") << QStringLiteral("installed") << QStringLiteral("bin")
                                      << kPng << QString() << QStringLiteral("0 1 2");
    // A stream closed at start stays closed across the exec, so the part's
    // own guard knows it as the program's did.
    QTest::newRow("standard output closed")
        << QStringLiteral("beside") << QStringLiteral("build") << kPng << QStringLiteral(">&-")
        << QStringLiteral("0 2");
    QTest::newRow("all three closed")
        << QStringLiteral("beside") << QStringLiteral("build") << QStringLiteral("c.orv")
        << QStringLiteral("<&- >&- 2>&-") << QString();
}

void TestWindowProgram::becomesThePart()
{
    QFETCH(QString, planted);
    QFETCH(QString, where);
    QFETCH(QString, arguments);
    QFETCH(QString, shell);
    QFETCH(QString, open);
    plant(planted);

    const Outcome started = run(where, arguments, m_dir->path(), shell);
    QCOMPARE(started.err, QByteArray());
    QCOMPARE(started.status, 0);
    const QByteArray pid = ReadFileBytes(m_dir->filePath(QStringLiteral("pid.txt"))).trimmed();
    // The same process, given the same arguments.
    QCOMPARE(QString::fromUtf8(ReadFileBytes(m_dir->filePath(QStringLiteral("report.txt")))),
             QStringLiteral("pid %1\nopen%2\nargs%3\n")
                 .arg(QString::fromUtf8(pid), open.isEmpty() ? QString() : QLatin1Char(' ') + open,
                      arguments.isEmpty() ? QString() : QLatin1Char(' ') + arguments));
}

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "tst_windowprogram.moc"
