/*
 * Decides whether the running test's body executes in this process or is run again in a child
 * whose result is then reported here. TestBodyRunsHere starts the child with a marker in its
 * environment; IsTestChild finds it there, so the child runs the body instead of starting a child
 * of its own. For the unprivileged case UnprivilegedCopy must have made its copy before the
 * command line is built. After the child ends, its exit status is judged first and its printed
 * result lines second.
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

// Only its presence is tested, so the value given to it does not matter.
const char kChildVariable[] = "CALVEX_TEST_CHILD";
const char kLeakOptions[] = "LSAN_OPTIONS";

void skip(const QString &reason)
{
    // Calls the function behind QSKIP without the macro's return statement, so that the caller can
    // go on to return false itself.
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

// The user nobody may not be able to enter the build folder (a clone under
// root's home, say), so the program runs from a copy in a folder everyone
// may enter, made once per process. A leak suppressions file the sanitizers
// are told to read is copied beside it.
class UnprivilegedCopy
{
public:
    // m_dir is set last and marks success. After a failed attempt it is still null, the local
    // folder is removed again, and the next call starts over.
    bool make(QString &error)
    {
        if (m_dir)
            return true;
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                   + QStringLiteral("/calvex-child-XXXXXX"));
        const QString program = dir->filePath(QStringLiteral("test-program"));
        // QTemporaryDir makes its folder for the owner alone; others need the execute bit on it to
        // reach the program inside.
        if (!dir->isValid() || !makeReadableByAll(dir->path(), 0755)
            || !QFile::copy(QCoreApplication::applicationFilePath(), program)
            || !makeReadableByAll(program, 0755)) {
            error = QStringLiteral("cannot copy the test program for the user nobody");
            return false;
        }
        m_leakOptions = qEnvironmentVariable(kLeakOptions);
        // The options are separated by colons, so the path ends at the next one: in
        // "suppressions=/a/s.txt:x=1" the capture is /a/s.txt, and x=1 is kept when the path is
        // replaced.
        static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
        const QRegularExpressionMatch match = suppressions.match(m_leakOptions);
        if (match.hasMatch()) {
            const QString copy = dir->filePath(QStringLiteral("lsan.supp"));
            if (!QFile::copy(match.captured(1), copy) || !makeReadableByAll(copy, 0644)) {
                error = QStringLiteral("cannot copy the leak suppressions for the user nobody");
                return false;
            }
            m_leakOptions.replace(match.capturedStart(1), match.capturedLength(1), copy);
        }
        m_program = program;
        m_dir = std::move(dir);
        return true;
    }
    QString program() const { return m_program; }
    QString folder() const { return m_dir->path(); }
    QString leakOptions() const { return m_leakOptions; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_leakOptions;
};

UnprivilegedCopy &unprivilegedCopy()
{
    // A function static keeps the folder for later tests and removes it when the process exits
    // normally.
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
    // The child check must come first, or the child would start another child without end.
    if (IsTestChild() || isolation == TestIsolation::InThisProcess)
        return true;
    const bool root = ::geteuid() == 0;
    // Permissions already bind a user who is not root, so the body can run here.
    if (isolation == TestIsolation::Unprivileged && !root)
        return true;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null for a test without a data table. With one, the argument reads like
    // "dimensions:none" and the child runs that row only.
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
        // Root's supplementary groups are dropped as well, since membership alone could still
        // grant access to files.
        arguments << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                  << QStringLiteral("--clear-groups") << unprivilegedCopy().program();
        program = setpriv;
        environment.insert(QStringLiteral("HOME"), unprivilegedCopy().folder());
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's
        if (environment.contains(QString::fromLatin1(kLeakOptions)))
            environment.insert(QString::fromLatin1(kLeakOptions), unprivilegedCopy().leakOptions());
    } else if (isolation == TestIsolation::OwnMountNamespace) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (!root || unshare.isEmpty()) {
            skip(QStringLiteral("Mounting a small filesystem needs root and unshare"));
            return false;
        }
        // The program follows unshare's own options, and the test name is appended after it below.
        // Private propagation keeps the child's mounts out of the parent's namespace.
        arguments << QStringLiteral("--mount") << QStringLiteral("--propagation")
                  << QStringLiteral("private") << program;
        program = unshare;
    }
    arguments << test;

    QProcess child;
    child.setProcessEnvironment(environment);
    // Puts the error stream into the text that a failure report quotes.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QDir::tempPath());
    child.start(program, arguments);
    // A hang guard only: the child's own test takes a second or two.
    if (!child.waitForFinished(240 * 1000)) {
        // Waits again after the kill so that the process has ended and its last output can be
        // read. A program that could not be started comes through here too.
        child.kill();
        child.waitForFinished();
        fail(QStringLiteral("the child process did not finish: ")
             + QString::fromLocal8Bit(child.readAll()));
        return false;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        fail(QStringLiteral("in the child process (exit code %1):\n%2")
                 .arg(child.exitCode())
                 .arg(output));
        return false;
    }
    const auto line = [&output](const char *verdict, const QString &function) {
        // Matches a QtTest result line such as "PASS   : TestCircuit::dimensions(none)". The
        // multiline option lets ^ and $ match at each line, and captured(0) is empty when no line
        // fits.
        const QRegularExpression pattern(
            QStringLiteral("^%1\\s*: \\S*::%2\\(.*$").arg(QLatin1String(verdict), function),
            QRegularExpression::MultilineOption);
        return pattern.match(output).captured(0);
    };
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    // A skipped test also exits with 0, so the skip is looked for before the pass. A zero exit
    // without either line means that the test was not run.
    const QString skipped = line("SKIP", function);
    if (!skipped.isEmpty())
        skip(QStringLiteral("in the child process: ") + skipped);
    else if (line("PASS", function).isEmpty())
        fail(QStringLiteral("the child process did not run the test:\n") + output);
    // False even after a pass, because the body has already run in the child.
    return false;
}
