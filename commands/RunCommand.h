#pragma once

#include <functional>

class QWidget;

// Runs one command of the window (any of them, not only Run) to its end: the
// one place that catches the program's errors. A failure it raises ends it
// where it stands and is shown as the error report; nothing ever propagates
// into Qt's loop.
void RunCommand(QWidget *parent, const std::function<void()> &command);
