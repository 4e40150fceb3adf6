/*
 * Runs a program to its end with the display variables taken out of its environment and gathers
 * its exit status and both output streams. One overload goes through QProcess; the other forks and
 * executes the program itself, so that argument and folder bytes reach it unchanged. After about a
 * minute either one kills and reaps the child, and returns an Outcome still at status -1 with no
 * output.
 */
#include "support/ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

Outcome RunWithoutDisplay(const QString &program, const QStringList &arguments,
                          const QString &folder, const QStringList &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // Inserted after the removal, so extra can name a platform again. Only the first '=' splits:
    // "A=b=c" sets A to "b=c".
    for (const QString &variable : extra)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.status = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

Outcome RunWithoutDisplay(const QString &program, const QByteArrayList &arguments,
                          const QByteArray &folder)
{
    QTemporaryFile out;
    QTemporaryFile err;
    Outcome outcome;
    if (!out.open() || !err.open())
        return outcome;
    const QByteArray path = QFile::encodeName(program);
    std::vector<char *> argv {const_cast<char *>(path.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    // Made before the fork: the child only makes system calls.
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArray variableText(*variable);
        // The name is compared on a temporary copy, but the pointer kept is the one from environ,
        // which outlives the loop.
        const QByteArray name = variableText.left(variableText.indexOf('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // A failed setup or start ends the child with status 127; _exit leaves out the exit
        // handlers and stream buffers inherited from the parent.
        if (::chdir(folder.constData()) != 0 || ::dup2(out.handle(), STDOUT_FILENO) < 0
            || ::dup2(err.handle(), STDERR_FILENO) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), environment.data());
        ::_exit(127);
    }
    int status = 0;
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited > 60000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return outcome;
        }
        ::usleep(10000);
    }
    if (WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    // The child wrote through duplicates that share these descriptors' offset, which now stands
    // after its output: rewind before reading.
    out.seek(0);
    err.seek(0);
    outcome.out = out.readAll();
    outcome.err = err.readAll();
    return outcome;
}
