#pragma once

#include "circuit/Circuit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Run: checks and fills the n x s part of the circuit and writes it to four
// files in the working directory for the simulator. Rows come out from the
// highest qubit down, columns left to right; every token but those of the
// first file is followed by one space, and no file has a line end.
inline constexpr char kDimensionsFile[] = "QuantLinstp.txt";
inline constexpr char kRegistersFile[] = "QuantReg.txt";
inline constexpr char kPhasesFile[] = "QuantPhase.txt";
inline constexpr char kGatesFile[] = "QuantGate.txt";
// In the order Run writes them.
inline constexpr std::array<const char *, 4> kExportFileNames
    = {kDimensionsFile, kRegistersFile, kPhasesFile, kGatesFile};
// How far the progress moves once each file is written.
inline constexpr std::array<int, 4> kExportProgress = {25, 25, 50, 50};

inline constexpr char kPhaseRangeMessage[] = "Must Be Number Between -360 and 360!";
inline constexpr char kExportDoneText[] = "Export to text files done";

// What Run makes of a phase text.
struct PhaseVerdict
{
    enum class Kind {
        Empty, // Run fills in "0"
        InRange, // written as typed
        OutOfRange, // refused: the phase file stops here with kPhaseRangeMessage
        NotInteger, // Run stops here with the conversion error's message
    };
    Kind kind = Kind::Empty;
    int value = 0; // for InRange and OutOfRange
    QString message; // for OutOfRange and NotInteger: what the user is told
};
PhaseVerdict JudgePhase(const QByteArray &text);

// A failure that ends Run where it stands: a count or a phase that is not
// an integer (ConvertError) or a count the grid cannot hold (RangeError).
struct RunFailure
{
    enum class Kind { Convert, Range };
    Kind kind = Kind::Convert;
    QString message; // as the error carries it
};
// Raises the failure as the error it is.
[[noreturn]] void RaiseRunFailure(const RunFailure &failure);

// What Run does to one control, in Run's order.
struct RegisterChoice
{
    int row = 0;
    int item = 0; // the RegisterTable item chosen
};

struct PhaseStep
{
    enum class Action {
        Fill, // set to "0", marked as filled by Run
        Accept, // any mark of a refused phase taken off
        Refuse, // the range box, then marked as a refused phase; the phase file ends
        Fail, // nothing changes; Run ends with the failure
    };
    int row = 0;
    int column = 0;
    Action action = Action::Accept;
};

struct GateChoice
{
    int row = 0;
    int column = 0;
    int item = 0; // the GateTable item chosen
    bool filled = false; // the text was no gate: "I", marked as filled by Run
};

// Everything Run does, decided from the circuit alone. Run clears the
// filled-by-Run marks of all 128 cells, sets the progress to 0 and empties
// status panels 1 and 2, then for each file in order: its controls' steps,
// the file, the progress step. Run ends at the failure, when there is one,
// with the files written so far.
struct RunPlan
{
    // The bytes of kExportFileNames[i], for each file Run writes (a prefix of the
    // four). The phase file ends before a refused or unreadable phase.
    QList<QByteArray> files;
    // How far the progress moves after files[i]: kExportProgress, but no step
    // after a phase file that stopped.
    QList<int> progress;
    QList<RegisterChoice> registers; // from the top qubit down
    QList<PhaseStep> phases; // Run's order, up to where the phase file stopped
    QList<GateChoice> gates; // Run's order
    int filledPhases = 0; // EDB
    int filledGates = 0; // CBB
    bool phaseRefused = false; // the box kPhaseRangeMessage was shown
    std::optional<RunFailure> failure;
    // Status panel 1 once the phase file is whole ("N EDB"), and once the
    // gate file is written; panel 0 at the end. Unset where Run does not get
    // that far.
    std::optional<QString> phasesText;
    std::optional<QString> fillsText;
    std::optional<QString> doneText;
};

RunPlan PlanRun(const Circuit &circuit);
