#pragma once

#include <QByteArray>
#include <QString>

// The window's part of the program is a program of its own, calvex-window:
// the editor, and the pictures drawn with the machine's fonts, which need
// Qt's GUI libraries. The program becomes it (exec), so the editor keeps the
// process id that desktops, scripts and the recovery copies' names know.

// Where the window's part may lie: where it was installed, and the folder
// the program was built in. Both absolute.
struct WindowProgramPlaces
{
    const char *installed = nullptr; // the installed program's path
    const char *buildFolder = nullptr; // the build tree's folder of both programs
};

// The one file this program may become: beside it when it runs from the
// folder it was built in, else where it was installed; never found by a
// search, so nothing another user left in a folder is run.
QByteArray WindowProgramPath(const WindowProgramPlaces &places);

// Replaces this process with the program at path, given argv and the
// environment as they are. The file is opened without following a link or
// blocking on a FIFO, and run only when it is a regular file of root's or
// the user's that no one else can write; it is run through the descriptor
// it was checked on, so it cannot be swapped in between. Returns only on
// failure, with why.
QString ExecWindowProgram(const QByteArray &path, char *argv[]);
