// The program a user starts: the command line on Qt Core alone, which
// becomes the window's part for the editor (see commandline/ProgramStart.h).
#include "commandline/ProgramStart.h"

int main(int argc, char *argv[])
{
    return RunCalvex(argc, argv, {CALVEX_WINDOW_PROGRAM, CALVEX_BUILD_FOLDER});
}
