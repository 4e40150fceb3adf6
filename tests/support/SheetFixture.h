#pragma once

#include "files/Export.h"
#include "sheet/CircuitSheet.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/DetachedSheet.h"
#include "support/TestFiles.h"

#include <QWidget>

#include <memory>

// The sheet's controls on a plain widget, with a status bar and progress
// indicator, for testing the sheet operations and the export without the
// whole window.
struct SheetFixture
{
    DetachedSheet detached;
    QWidget &window = detached.host;
    SheetControls &controls = detached.controls;
    CircuitSheet &sheet = detached.sheet;
    StatusPanels *status = detached.status;
    ProgressIndicator *progress = detached.progress;

    RunControls runControls() { return {sheet, *status, *progress}; }

    // Sets the dimension texts, and the texts of the cells of row r from a
    // list of "phase:gate" pairs.
    void setDimensions(const QString &qubits, const QString &steps);
    void setRow(int row, const QStringList &cells);
};
