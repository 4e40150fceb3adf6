#pragma once

#include "circuit/Run.h"
#include "circuit/Vocabularies.h"
#include "sheet/CircuitSheet.h"

class ProgressIndicator;
class StatusPanels;

// The controls Run reads and changes.
struct RunControls
{
    CircuitSheet &sheet;
    StatusPanels &status;
    ProgressIndicator &progress;
};

// Run: plans the export from the circuit the controls hold (circuit/Run.h)
// and applies the plan to them, writing the four files as it goes. A
// failure raises its error where the plan ends.
void RunExport(const RunControls &run);
