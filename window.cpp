// The window's part of the program (calvex-window), which the program
// becomes for the editor and for the pictures drawn with the machine's
// fonts: a program of its own, installed with the program's private files.
#include "ui/Startup.h"

int main(int argc, char *argv[])
{
    return RunWindowProgram(argc, argv);
}
