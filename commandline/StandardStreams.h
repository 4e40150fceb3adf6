#pragma once

// Standard input, output and error that were closed when the program
// started are opened on /dev/null, first thing, so no descriptor of Qt's or
// of the program's own takes their numbers and receives lines meant for a
// terminal. Which of them were closed is kept: output to a closed standard
// output still fails (EBADF), so the exit status tells it. Across an exec
// they are closed again, so the program this one becomes, guarding its own
// streams, knows the same.
void OpenClosedStandardStreams();

// True when the descriptor (0, 1 or 2) was closed at start.
bool StandardStreamWasClosed(int fd);
