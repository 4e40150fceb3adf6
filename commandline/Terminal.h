#pragma once

#include <QString>

// The program's lines for the terminal. Every control character in a line
// but a final LF is shown escaped (\e, \n, \x9b), so a file name or a text
// from a file can neither drive the terminal nor split the line.

// Writes line to standard output; when that fails (a full disk behind a
// redirection, or standard output closed at start) it says so on standard
// error, "calvex: standard output: why", and returns false: the caller's
// exit status must then be 1.
bool PrintOnStandardOutput(const QString &line);
// Writes line to standard error at once; nothing is left to tell if it fails.
void PrintOnStandardError(const QString &line);
// The program's own texts of several lines (help, usage), each line as the
// two above write it.
bool PrintLinesOnStandardOutput(const QString &text);
void PrintLinesOnStandardError(const QString &text);

// Without a window, standard error carries the program's own lines only:
// Qt's notices about the environment (no runtime folder under cron, say)
// are nothing the user asked for. Its errors still get through.
void PassOnlyQtErrors();
