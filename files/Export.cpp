#include "files/Export.h"

#include "filesystem/ExportFile.h"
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

// Applies a plan made from the controls' circuit, effect by effect in Run's
// order: the marks, the progress and the status panels, the items chosen,
// the fills, the range box in the middle of the phases, and each file
// written before its controls change, so a file that cannot be written
// leaves them as they were.
void applyRunPlan(const RunControls &run, const RunPlan &plan)
{
    for (SheetCell &cell : run.sheet.cells) {
        MarkFilledByRun(cell.param, false);
        MarkFilledByRun(cell.gate, false);
    }
    run.progress.setPosition(0);
    run.status.setPanelText(1, QString());
    run.status.setPanelText(2, QString());

    writeFile(plan, 0);
    run.progress.stepBy(plan.progress.value(0));

    if (!writeFile(plan, 1))
        return endRun(plan);
    for (const RegisterChoice &choice : plan.registers)
        run.sheet.registers[std::size_t(choice.row)]->chooseItem(choice.item);
    run.progress.stepBy(plan.progress[1]);

    if (!writeFile(plan, 2))
        return endRun(plan);
    applyPhases(run, plan);
    if (plan.phasesText)
        run.status.setPanelText(1, *plan.phasesText);
    run.progress.stepBy(plan.progress[2]);

    if (!writeFile(plan, 3))
        return endRun(plan);
    for (const GateChoice &choice : plan.gates) {
        Selector *gate = run.sheet.cell(choice.row, choice.column).gate;
        if (choice.filled)
            MarkFilledByRun(gate, true);
        gate->chooseItem(choice.item);
    }
    run.progress.stepBy(plan.progress[3]);
    run.status.setPanelText(1, plan.fillsText.value_or(QString()));
    run.status.setPanelText(0, plan.doneText.value_or(QString()));
}

} // namespace

void RunExport(const RunControls &run)
{
    applyRunPlan(run, PlanRun(ReadCircuit(run.sheet)));
}
