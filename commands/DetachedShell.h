#pragma once

#include "commands/Commands.h"
#include "sheet/DetachedSheet.h"

// A DetachedSheet with the buttons, tool buttons and menu items the modes
// switch, none of them ever shown: the commands run on it exactly as in the
// window, the mode included. The command line runs each file on one.
class DetachedShell
{
public:
    DetachedShell();
    DetachedShell(const DetachedShell &) = delete;
    DetachedShell &operator=(const DetachedShell &) = delete;

    DetachedSheet detached;
    DefaultButton defaultButton;
    CommandShell shell;
};
