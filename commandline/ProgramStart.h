#pragma once

#include "commandline/WindowProgram.h"

#include <optional>

struct CommandLine;

// Reads the command line and runs the mode it asks for. The modes without a
// window run here on Qt Core alone; for the editor, and a picture drawn
// with the machine's fonts, the program becomes the window's part (see
// WindowProgram.h), so the others never load Qt's GUI libraries, most of
// what a process of the program would cost. Returns the exit status.
int RunCalvex(int argc, char *argv[], const WindowProgramPlaces &places);

// The mode the line asks for, when it needs no window and no font: help,
// version, a usage error, --export, a picture Qt Core draws. Returns the
// exit status, or nothing where the line is the window part's to run.
std::optional<int> RunWithoutWindow(const CommandLine &line, char *program);
