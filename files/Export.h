#pragma once

#include "circuit/Vocabularies.h"
#include "sheet/CircuitSheet.h"

#include <QString>

class ProgressIndicator;
class StatusPanels;

// Run: checks and fills the n x s part of the sheet and writes it to four
// files in the working directory for the simulator. Rows come out from the
// highest qubit down, columns left to right; every token but those of the
// first file is followed by one space, and no file has a line end.
inline constexpr char kDimensionsFile[] = "QuantLinstp.txt";
inline constexpr char kRegistersFile[] = "QuantReg.txt";
inline constexpr char kPhasesFile[] = "QuantPhase.txt";
inline constexpr char kGatesFile[] = "QuantGate.txt";

struct ExportTarget
{
    CircuitSheet &sheet;
    StatusPanels &status;
    ProgressIndicator &progress;
};

void RunExport(const ExportTarget &target);

// Whether Run accepts a phase value; it refuses any other with the message.
bool PhaseInRange(int value);
inline constexpr char kPhaseRangeMessage[] = "Must Be Number Between -360 and 360!";

// The steps of Run, in their order.
void ExportDimensions(const ExportTarget &target);
void ExportRegisters(const ExportTarget &target);
void ExportPhases(const ExportTarget &target);
void ExportGates(const ExportTarget &target);
