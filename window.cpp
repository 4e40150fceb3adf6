// The window's part of the program (calvex-window.so): the editor, and the
// pictures drawn with the machine's fonts. The program loads it only for
// those, so its modes without a window never load Qt's GUI libraries.
#include "ui/Startup.h"

extern "C" __attribute__((visibility("default"))) int CalvexRunWindowPart(int argc, char *argv[])
{
    return RunWindowPart(argc, argv);
}
