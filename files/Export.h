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

// Applies a plan made from the controls' circuit, effect by effect in Run's
// order: the marks, the progress and the status panels, the items chosen,
// the fills, the range box in the middle of the phases, and each file
// written before its controls change, so a file that cannot be written
// leaves them as they were.
void ApplyRunPlan(const RunControls &run, const RunPlan &plan);
