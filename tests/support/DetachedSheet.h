#pragma once

#include "sheet/CircuitSheet.h"

#include <QWidget>

class ProgressIndicator;
class StatusPanels;

// The sheet's controls, with a status bar and a progress indicator, on a
// widget that is never shown: the commands run on it exactly as in the
// window, without one.
class DetachedSheet
{
public:
    DetachedSheet();
    DetachedSheet(const DetachedSheet &) = delete;
    DetachedSheet &operator=(const DetachedSheet &) = delete;

    QWidget host; // owns every control below; parent of boxes
    SheetControls controls;
    CircuitSheet sheet;
    StatusPanels *status = nullptr;
    ProgressIndicator *progress = nullptr;
};
