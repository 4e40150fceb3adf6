#include "ui/HeadlessSession.h"

#include "commands/DetachedShell.h"
#include "commands/RunCommand.h"
#include "files/CircuitFile.h"
#include "sheet/Messages.h"
#include "text/Errors.h"
#include "ui/CommandLine.h"

#include <QAction>
#include <QDir>

// Nobody is there to answer: texts go to standard error, questions are
// answered No (or Cancel, where there is one) and file dialogs cancelled.
class HeadlessSession::StandardErrorDialogs : public DialogSeam
{
public:
    StandardErrorDialogs()
        : m_previous(SetDialogSeam(this))
    { }
    ~StandardErrorDialogs() override { SetDialogSeam(m_previous); }

    QString file; // as given, for every line
    bool failed = false;

    void report(const QString &subject, const QString &text)
    {
        PrintOnStandardError(QStringLiteral("calvex: ") + subject + QStringLiteral(": ") + text
                             + QLatin1Char('\n'));
        failed = true;
    }
    void information(QWidget *, const QString &text) override
    {
        if (text != QLatin1String(kLoadDoneText))
            report(file, text);
    }
    bool confirmation(QWidget *, const QString &) override { return false; }
    Answer question(QWidget *, const QString &) override { return Answer::Cancel; }
    void errorReport(QWidget *, const QString &text) override
    {
        report(file, ErrorReportText(text));
    }
    bool runFileDialog(QFileDialog &) override { return false; }

private:
    DialogSeam *m_previous;
};

HeadlessSession::HeadlessSession()
    : m_dialogs(std::make_unique<StandardErrorDialogs>())
    , m_startFolder(QDir::currentPath())
{ }

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::openAndRun(const QString &file,
                                 const std::function<void(CommandShell &)> &work)
{
    m_dialogs->file = file;
    // A sheet of its own for each file, as a freshly started editor has.
    DetachedShell detached;
    CommandShell &shell = detached.shell;
    RunCommand(shell.window, [&] { OpenCircuitFile(shell, absolutePath(file)); });
    // The window's Run is there only in Editing mode.
    if (shell.run->isEnabled())
        work(shell);
    QDir::setCurrent(m_startFolder);
}

bool HeadlessSession::runCommand(CommandShell &shell, const std::function<void()> &command)
{
    bool ended = false;
    RunCommand(shell.window, [&] {
        command();
        ended = true;
    });
    return ended;
}

void HeadlessSession::printResult(const QString &text)
{
    // Once standard output fails, the lines after are lost as well: said once.
    if (m_outputLost)
        return;
    if (!PrintOnStandardOutput(m_dialogs->file + QStringLiteral(": ") + text + QLatin1Char('\n'))) {
        m_outputLost = true;
        m_dialogs->failed = true;
    }
}

void HeadlessSession::reportFailure(const QString &subject, const QString &text)
{
    m_dialogs->report(subject, text);
}

QString HeadlessSession::absolutePath(const QString &given) const
{
    // An empty name names no file, as in the window, not the starting folder.
    if (given.isEmpty())
        return given;
    return QDir(m_startFolder).absoluteFilePath(given);
}

int HeadlessSession::exitStatus() const
{
    return m_dialogs->failed ? kExitFailure : kExitSuccess;
}
