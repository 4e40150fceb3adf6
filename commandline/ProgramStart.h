#pragma once

// Reads the command line and runs the mode it asks for. The modes without a
// window run here on Qt Core alone; the editor, and a picture drawn with the
// machine's fonts, run in the window's part of the program, which is loaded
// only for them (RunWindowPart), so the others never load Qt's GUI
// libraries, most of what a process of the program would cost. Returns the
// exit status.
int RunCalvex(int argc, char *argv[]);
