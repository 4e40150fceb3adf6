#include "files/Export.h"

#include "filesystem/ExportFile.h"
#include "filesystem/Temporaries.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"
#include "text/Errors.h"

namespace {

// Writes file i of the plan; false when the plan ends before it.
bool writeFile(const RunPlan &plan, qsizetype i)
{
    if (i >= plan.files.size())
        return false;
    WriteExportFile(QString::fromLatin1(kExportFileNames[std::size_t(i)]), plan.files[i]);
    return true;
}

// Ends the plan where it stopped: with its failure, when it has one.
void endRun(const RunPlan &plan)
{
    if (plan.failure)
        RaiseRunFailure(*plan.failure);
}

void applyPhases(const RunControls &run, const RunPlan &plan)
{
    for (const PhaseStep &step : plan.phases) {
        ParameterField *param = run.sheet.cell(step.row, step.column).param;
        switch (step.action) {
        case PhaseStep::Action::Fill:
            // An emptied field keeps a refused phase's mark it had.
            param->setText(QStringLiteral("0"));
            MarkFilledByRun(param, true);
            break;
        case PhaseStep::Action::Accept:
            MarkRefusedPhase(param, false);
            break;
        case PhaseStep::Action::Refuse:
            ShowInformation(run.sheet.qubitCount->window(),
                            QString::fromLatin1(kPhaseRangeMessage));
            MarkRefusedPhase(param, true);
            break;
        case PhaseStep::Action::Fail:
            break;
        }
    }
}

// Run's four steps over the controls, each applying its part of a plan
// made from the controls' circuit, effect by effect in Run's order, with its
// file written before its controls change, so a file that cannot be written
// leaves them as they were. Each is false where the plan ended before it.
bool ExportDimensions(const RunControls &run, const RunPlan &plan)
{
    if (!writeFile(plan, 0))
        return false;
    run.progress.stepBy(plan.progress[0]);
    return true;
}

bool ExportRegisters(const RunControls &run, const RunPlan &plan)
{
    if (!writeFile(plan, 1))
        return false;
    for (const RegisterChoice &choice : plan.registers)
        run.sheet.registers[std::size_t(choice.row)]->chooseItem(choice.item);
    run.progress.stepBy(plan.progress[1]);
    return true;
}

// The range box comes in the middle of the phases, while the progress
// shows the first two files.
bool ExportPhases(const RunControls &run, const RunPlan &plan)
{
    if (!writeFile(plan, 2))
        return false;
    applyPhases(run, plan);
    if (plan.phasesText)
        run.status.setPanelText(1, *plan.phasesText);
    run.progress.stepBy(plan.progress[2]);
    return true;
}

bool ExportGates(const RunControls &run, const RunPlan &plan)
{
    if (!writeFile(plan, 3))
        return false;
    for (const GateChoice &choice : plan.gates) {
        Selector *gate = run.sheet.cell(choice.row, choice.column).gate;
        if (choice.filled)
            MarkFilledByRun(gate, true);
        gate->chooseItem(choice.item);
    }
    run.progress.stepBy(plan.progress[3]);
    run.status.setPanelText(1, plan.fillsText.value_or(QString()));
    return true;
}

void applyRunPlan(const RunControls &run, const RunPlan &plan)
{
    for (SheetCell &cell : run.sheet.cells) {
        MarkFilledByRun(cell.param, false);
        MarkFilledByRun(cell.gate, false);
    }
    run.progress.setPosition(0);
    run.status.setPanelText(1, QString());
    run.status.setPanelText(2, QString());

    if (!ExportDimensions(run, plan) || !ExportRegisters(run, plan) || !ExportPhases(run, plan)
        || !ExportGates(run, plan)) {
        return endRun(plan);
    }
    run.status.setPanelText(0, plan.doneText.value_or(QString()));
}

} // namespace

void RunExport(const RunControls &run)
{
    const OneSweepPerFolder sweeps; // one sweep for the four files
    applyRunPlan(run, PlanRun(ReadCircuit(run.sheet)));
}
