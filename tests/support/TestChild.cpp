/*
 * Runs the current test function and data row again in a child process of the same program when
 * the isolation asked for needs one, and turns the child's result into the calling test's.
 * TestBodyRunsHere decides this. The child finds a marking variable in its environment, so the
 * same call returns true there and the body runs. For the user nobody, the program and the files
 * its environment names are first copied to a temporary folder.
 */
#include "support/TestChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only its presence counts, not its value: IsTestChild asks whether it is set.
const char kChildVariable[] = "CALVEX_TEST_CHILD";
const char kLeakOptions[] = "LSAN_OPTIONS";

void skip(const QString &reason)
{
    QTest::qSkip(qPrintable(reason), __FILE__, __LINE__);
}

void fail(const QString &reason)
{
    QTest::qFail(qPrintable(reason), __FILE__, __LINE__);
}

bool makeReadableByAll(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

constexpr uid_t kNobody = 65534;

// The user nobody may not be able to enter the build folder (a clone under
// root's home, or in a folder of mode 700), so the program runs from a copy
// in a folder everyone may enter, made once per process. What else the
// child reads from the build folder is copied beside it (the offscreen
// platform's screen, a leak suppressions file the sanitizers are told to
// read), and its home and configuration folders are its own there.
class UnprivilegedCopy
{
public:
    // A set m_dir means that the copy is complete, so later calls return at once. Each failure
    // after m_dir is set must reset it, or the next call would report success for a half-made
    // copy.
    bool make(QString &error)
    {
        if (m_dir)
            return true;
        // Copies the file named by the pattern's first group and points the setting at the copy:
        // in "suppressions=/a/b:x=1" only "/a/b" is replaced. A setting that names no file needs
        // no copy and counts as success.
        auto copyBeside
            = [&](QString &setting, const QRegularExpression &pattern, const QString &name) {
                  const QRegularExpressionMatch match = pattern.match(setting);
                  if (!match.hasMatch())
                      return true;
                  const QString copy = m_dir->filePath(name);
                  if (!QFile::copy(match.captured(1), copy) || !makeReadableByAll(copy, 0644))
                      return false;
                  setting.replace(match.capturedStart(1), match.capturedLength(1), copy);
                  return true;
              };
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                   + QStringLiteral("/calvex-child-XXXXXX"));
        const QString program = dir->filePath(QStringLiteral("test-program"));
        // QTemporaryDir makes its folder for the owner alone, so it is opened to 0755 before
        // another user can start the program in it.
        if (!dir->isValid() || !makeReadableByAll(dir->path(), 0755)
            || !QFile::copy(QCoreApplication::applicationFilePath(), program)
            || !makeReadableByAll(program, 0755)) {
            error = QStringLiteral("cannot copy the test program for the user nobody");
            return false;
        }
        // Must come before the first copyBeside, which builds its paths from m_dir.
        m_dir = std::move(dir);
        m_program = program;
        m_leakOptions = qEnvironmentVariable(kLeakOptions);
        static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
        if (!copyBeside(m_leakOptions, suppressions, QStringLiteral("lsan.supp"))) {
            error = QStringLiteral("cannot copy the leak suppressions for the user nobody");
            m_dir.reset();
            return false;
        }
        m_platform = qEnvironmentVariable("QT_QPA_PLATFORM");
        static const QRegularExpression screen(QStringLiteral("configfile=([^:,]+)"));
        if (!copyBeside(m_platform, screen, QStringLiteral("screen.json"))) {
            error = QStringLiteral("cannot copy the platform's screen for the user nobody");
            m_dir.reset();
            return false;
        }
        // Parents stand before their subfolders, as mkdir makes one level at a time. Each folder
        // is handed to nobody and then closed to others.
        for (const char *folder :
             {"home", "home/config", "home/data", "home/cache", "home/state"}) {
            const QString made = m_dir->filePath(QLatin1String(folder));
            if (!QDir().mkdir(made)
                || ::chown(QFile::encodeName(made).constData(), kNobody, kNobody) != 0
                || !makeReadableByAll(made, 0700)) {
                error = QStringLiteral("cannot make a home for the user nobody");
                m_dir.reset();
                return false;
            }
        }
        return true;
    }
    QString program() const { return m_program; }

    // The child's environment: what it reads lies in the copy's folder.
    void adapt(QProcessEnvironment &environment) const
    {
        const QString home = m_dir->filePath(QStringLiteral("home"));
        environment.insert(QStringLiteral("HOME"), home);
        for (const char *variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString name = QLatin1String(variable);
            if (environment.contains(name)) {
                // "XDG_CONFIG_HOME" loses "XDG_" and "_HOME" and becomes "config", one of the
                // folders made above.
                environment.insert(name,
                                   home + QLatin1Char('/') + name.mid(4).chopped(5).toLower());
            }
        }
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's
        if (environment.contains(QString::fromLatin1(kLeakOptions)))
            environment.insert(QString::fromLatin1(kLeakOptions), m_leakOptions);
        if (environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), m_platform);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_leakOptions;
    QString m_platform;
};

UnprivilegedCopy &unprivilegedCopy()
{
    // Shared by all tests of the process; its destruction at exit removes the temporary folder.
    static UnprivilegedCopy copy;
    return copy;
}

} // namespace

bool IsTestChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

bool TestBodyRunsHere(TestIsolation isolation)
{
    // The child must be recognised first, or it would start a child of its own in turn.
    if (IsTestChild() || isolation == TestIsolation::InThisProcess)
        return true;
    const bool root = ::geteuid() == 0;
    if (isolation == TestIsolation::Unprivileged && !root)
        return true;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    // "function:tag" is how Qt Test's command line names a single data row.
    if (QTest::currentDataTag())
        test += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());

    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments;
    if (isolation == TestIsolation::Unprivileged) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            skip(QStringLiteral("Running as root, which ignores permissions, and setpriv is "
                                "missing to run this case as the user nobody"));
            return false;
        }
        QString error;
        if (!unprivilegedCopy().make(error)) {
            fail(error);
            return false;
        }
        // setpriv changes user and group, drops root's supplementary groups and then executes the
        // copy, which is its last argument before the test's name.
        arguments << QStringLiteral("--reuid=%1").arg(kNobody)
                  << QStringLiteral("--regid=%1").arg(kNobody) << QStringLiteral("--clear-groups")
                  << unprivilegedCopy().program();
        program = setpriv;
        unprivilegedCopy().adapt(environment);
    } else if (isolation == TestIsolation::OwnMountNamespace) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (!root || unshare.isEmpty()) {
            skip(QStringLiteral("Mounting a small filesystem needs root and unshare"));
            return false;
        }
        // Private propagation keeps the child's mounts from reaching the parent's namespace. The
        // test program is appended as an argument before program is overwritten with unshare.
        arguments << QStringLiteral("--mount") << QStringLiteral("--propagation")
                  << QStringLiteral("private") << program;
        program = unshare;
    }
    arguments << test;

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child may be another user, who needs a working folder that user can enter.
    child.setWorkingDirectory(QDir::tempPath());
    child.start(program, arguments);
    // A hang guard only: the child's own test takes a second or two.
    if (!child.waitForFinished(240 * 1000)) {
        child.kill();
        child.waitForFinished();
        fail(QStringLiteral("the child process did not finish: ")
             + QString::fromLocal8Bit(child.readAll()));
        return false;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Qt Test exits with 0 for a skipped test as well as for a passed one, so a clean exit still
    // needs the output searched below.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        fail(QStringLiteral("in the child process (exit code %1):\n%2")
                 .arg(child.exitCode())
                 .arg(output));
        return false;
    }
    // Finds a verdict at the start of a line, such as "PASS   : TestCircuit::runPlan(fills)", and
    // gives the whole line, or an empty string when there is none.
    const auto line = [&output](const char *verdict, const QString &function) {
        const QRegularExpression pattern(
            QStringLiteral("^%1\\s*: \\S*::%2\\(.*$").arg(QLatin1String(verdict), function),
            QRegularExpression::MultilineOption);
        return pattern.match(output).captured(0);
    };
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString skipped = line("SKIP", function);
    // With neither verdict for this function the child ran something else or nothing, which must
    // not count as a pass.
    if (!skipped.isEmpty())
        skip(QStringLiteral("in the child process: ") + skipped);
    else if (line("PASS", function).isEmpty())
        fail(QStringLiteral("the child process did not run the test:\n") + output);
    // False after a pass too: the body has already run in the child.
    return false;
}
