#include "files/Export.h"

#include "circuit/Vocabularies.h"
#include "filesystem/ExportFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"
#include "text/IntegerText.h"

namespace {

constexpr int kPhaseLimit = 360;
const QString kSpace = QStringLiteral(" ");

QString fileName(const char *name)
{
    return QString::fromLatin1(name);
}

QWidget *boxParent(const ExportTarget &target)
{
    return target.sheet.qubitCount->window();
}

} // namespace

bool PhaseInRange(int value)
{
    return value >= -kPhaseLimit && value <= kPhaseLimit;
}

void RunExport(const ExportTarget &target)
{
    for (SheetCell &cell : target.sheet.cells) {
        SetBold(cell.param, false);
        SetBold(cell.gate, false);
    }
    target.progress.setPosition(0);
    target.status.setPanelText(1, QString());
    target.status.setPanelText(2, QString());

    ExportDimensions(target);
    ExportRegisters(target);
    ExportPhases(target);
    ExportGates(target);

    target.status.setPanelText(0, QStringLiteral("Export to text files done"));
}

void ExportDimensions(const ExportTarget &target)
{
    ExportFileWriter file(fileName(kDimensionsFile));
    file.write(target.sheet.qubitCount->currentText() + kSpace
               + target.sheet.stepCount->currentText());
    file.close();
    target.progress.stepBy(25);
}

void ExportRegisters(const ExportTarget &target)
{
    const int qubits = ReadQubitCount(target.sheet);
    ExportFileWriter file(fileName(kRegistersFile));
    for (int r = qubits - 1; r >= 0; --r) {
        Selector *reg = target.sheet.registers[std::size_t(r)];
        const int chosen = ExportedRegisterIndex(reg->currentText());
        reg->chooseItem(chosen);
        file.write(RegisterTable[std::size_t(chosen)].token + kSpace);
    }
    file.close();
    target.progress.stepBy(25);
}

void ExportPhases(const ExportTarget &target)
{
    const Dimensions d = ReadDimensions(target.sheet);
    int filled = 0;
    ExportFileWriter file(fileName(kPhasesFile));
    for (int r = d.qubits - 1; r >= 0; --r) {
        for (int c = 0; c < d.steps; ++c) {
            ParameterField *param = target.sheet.cell(r, c).param;
            if (param->text().isEmpty()) {
                // An emptied field keeps a fuchsia mark it had.
                param->setText(QStringLiteral("0"));
                SetBold(param, true);
                ++filled;
            } else {
                if (!PhaseInRange(StrToInt(param->text()))) {
                    // The phase file stops before this cell; the gates still go out.
                    ShowInformation(boxParent(target), QString::fromLatin1(kPhaseRangeMessage));
                    SetFuchsia(param, true);
                    file.close();
                    return;
                }
                SetFuchsia(param, false);
            }
            // As typed, not as parsed: "+45" stays "+45".
            file.write(param->text() + kSpace);
        }
    }
    file.close();
    target.status.setPanelText(1, IntToStr(filled) + QStringLiteral(" EDB"));
    target.progress.stepBy(50);
}

void ExportGates(const ExportTarget &target)
{
    const Dimensions d = ReadDimensions(target.sheet);
    int defaulted = 0;
    ExportFileWriter file(fileName(kGatesFile));
    for (int r = d.qubits - 1; r >= 0; --r) {
        for (int c = 0; c < d.steps; ++c) {
            Selector *gate = target.sheet.cell(r, c).gate;
            int chosen = ExportedGateIndex(gate->currentText());
            if (chosen < 0) {
                chosen = 0;
                SetBold(gate, true);
                ++defaulted;
            }
            gate->chooseItem(chosen);
            file.write(QString::number(GateTable[std::size_t(chosen)].code) + kSpace);
        }
    }
    file.close();
    target.progress.stepBy(50);

    if (defaulted > 0) {
        target.status.setPanelText(1,
                                   target.status.panelText(1) + QStringLiteral(" and ")
                                       + IntToStr(defaulted)
                                       + QStringLiteral(" CBB set to default"));
    } else {
        target.status.setPanelText(1, QStringLiteral("No auto fill"));
    }
}
