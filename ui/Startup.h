#pragma once

#include <QString>

class MainWindow;
class QWidget;
struct CommandLine;

// Names the application and gives it its style (Fusion unless the user named
// one, see RequestedStyle) and icon; a file-size limit no longer kills it.
// The benchmarks start their windows the same way.
void SetUpApplication(const QString &requestedStyle = QString());

// Shows the window, keeps recovery copies of its unsaved work and offers
// those that editors which ended without saving left; then, unless one was
// restored, opens the FILE the command line names, if any, as Open opens the
// file its dialog confirmed.
void StartEditor(MainWindow &window, const CommandLine &line);

// Runs the window system's events until the window it has just been asked
// to show is on the screen, framed (a few seconds at most).
void WaitUntilExposed(QWidget &window);

// The line printed, instead of Qt's abort, when the editor finds no display.
QString NoDisplayText(const CommandLine &line);

// The window's part of the program, which the program becomes (see
// RunCalvex): guards its own standard streams, reads the command line once
// and runs the editor with its loop, or draws the picture that needs Qt's
// GUI library; the other modes run as the program runs them. Returns the
// exit status.
int RunWindowProgram(int argc, char *argv[]);
