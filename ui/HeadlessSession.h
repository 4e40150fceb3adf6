#pragma once

#include <QString>

#include <functional>
#include <memory>

struct CommandShell;

// What the command line's modes without a window share. Each FILE is opened
// on a sheet of its own that is never shown, by the routine the window's
// Open calls once its dialog has confirmed a file; the commands that follow
// run through RunCommand as in the window. Every box they would show becomes
// one line on standard error, "calvex: FILE: text" ("Load  done" aside: a
// file that opens always says it), and any such line makes the exit status 1.
class HeadlessSession
{
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession &) = delete;
    HeadlessSession &operator=(const HeadlessSession &) = delete;

    // Opens file, as given on the command line (relative to the folder the
    // program started in); when the open reaches Editing mode, work runs on
    // its sheet with the file's folder as working directory. The starting
    // folder is the working directory again afterwards.
    void openAndRun(const QString &file, const std::function<void(CommandShell &)> &work);
    // Runs one command as the window does; true when it ran to its end.
    bool runCommand(CommandShell &shell, const std::function<void()> &command);
    // "FILE: text" on standard output, for the file being worked on; a line
    // that cannot be written is a failure.
    void printResult(const QString &text);
    // "calvex: subject: text" on standard error for a failure that is the
    // command line's own, not a box's; the exit status becomes 1.
    void reportFailure(const QString &subject, const QString &text);
    // A path given on the command line, made whole from the starting folder;
    // an empty one stays empty.
    QString absolutePath(const QString &given) const;

    int exitStatus() const;

private:
    class StandardErrorDialogs;
    std::unique_ptr<StandardErrorDialogs> m_dialogs;
    QString m_startFolder;
    bool m_outputLost = false; // standard output could not be written
};
