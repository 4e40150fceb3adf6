#pragma once

#include "circuit/Circuit.h"

#include <QString>

#include <functional>
#include <optional>

// What the command line's modes without a window share, on Qt Core alone.
// Each FILE is opened as the window's Open opens the file its dialog
// confirmed, into a circuit of its own; every box the window would show
// becomes one line on standard error, "calvex: FILE: text" ("Load  done"
// aside: a file that opens always says it), and any such line makes the
// exit status 1.
class InOutError;

// What a line says of a file that failed, as a sentence: the window's
// message, and the system's words for a failure it names only by number.
// The same for every file of every mode.
QString FileFailureText(const InOutError &error);

class HeadlessSession
{
public:
    HeadlessSession();

    // Opens file, as given on the command line (relative to the folder the
    // program started in): the circuit as Open leaves it in Editing mode, or
    // nothing when Open failed, its message said.
    std::optional<Circuit> open(const QString &file);
    // "FILE: text" on standard output; a line that cannot be written is a
    // failure, said once.
    void printResult(const QString &file, const QString &text);
    // "calvex: subject: text" on standard error; the exit status becomes 1.
    void report(const QString &subject, const QString &text);
    // The same line for what the user should know of a file that still
    // went through: the exit status stays.
    void warn(const QString &subject, const QString &text);
    // Runs work; a failure it raises is reported about subject as the
    // window's error report says it (FailureOf), and the exit status becomes
    // 1. Whether work ended normally.
    bool run(const QString &subject, const std::function<void()> &work);
    // A path given on the command line, made whole from the starting folder;
    // an empty one stays empty.
    QString absolutePath(const QString &given) const;
    // Whether folder, as given, is one to write into; if not, says why
    // ("No such folder.", "Not a folder.") in a line that names it.
    bool checkOutputFolder(const QString &folder);

    int exitStatus() const;

private:
    QString m_startFolder;
    bool m_failed = false;
    bool m_outputLost = false; // standard output could not be written
};

// True when both paths reach one file, through whatever links or spelling:
// a mode's output must not replace its FILE.
bool IsSameFile(const QString &a, const QString &b);
