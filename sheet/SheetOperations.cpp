#include "sheet/SheetOperations.h"

#include "sheet/Selector.h"
#include "text/Errors.h"
#include "text/IntegerText.h"

#include <QWidget>

namespace {

int checkedCount(const QString &text, int limit, const char *what)
{
    const int value = StrToInt(text);
    if (value < 0 || value > limit) {
        throw RangeError(QStringLiteral("'%1' is not a valid number of %2: it must be 0 to %3")
                             .arg(text, QLatin1String(what))
                             .arg(limit));
    }
    return value;
}

} // namespace

void BindCellControls(CircuitSheet &sheet, const SheetControls &controls)
{
    sheet.qubitCount = controls.comboBoxNQB;
    sheet.stepCount = controls.comboBoxCS;
    sheet.registers = controls.comboBoxReg;
    for (std::size_t k = 0; k < sheet.cells.size(); ++k)
        sheet.cells[k] = SheetCell {controls.edit[k], controls.comboBox[k]};
}

Dimensions ParseDimensions(const CircuitSheet &sheet)
{
    // The qubit count first, so when both are bad the error names it.
    const int qubits = StrToInt(sheet.qubitCount->currentText());
    return {qubits, StrToInt(sheet.stepCount->currentText())};
}

int ReadQubitCount(const CircuitSheet &sheet)
{
    return checkedCount(sheet.qubitCount->currentText(), kRows, "qubits");
}

Dimensions ReadDimensions(const CircuitSheet &sheet)
{
    const int qubits = ReadQubitCount(sheet);
    return {qubits, checkedCount(sheet.stepCount->currentText(), kColumns, "steps")};
}

void ApplyDimensions(CircuitSheet &sheet)
{
    const Dimensions d = ReadDimensions(sheet);
    for (int r = 0; r < kRows; ++r) {
        if (r >= d.qubits)
            sheet.registers[std::size_t(r)]->hide();
        for (int c = 0; c < kColumns; ++c) {
            if (r < d.qubits && c < d.steps)
                continue;
            SheetCell &cell = sheet.cell(r, c);
            cell.param->hide();
            cell.param->clear();
            cell.gate->hide();
            cell.gate->chooseItem(0);
        }
    }
}

void ClearSheetForOpen(CircuitSheet &sheet)
{
    const RepaintOnce repaint(sheet);
    for (int r = 0; r < kRows; ++r) {
        Selector *reg = sheet.registers[std::size_t(r)];
        reg->show();
        reg->chooseItem(0);
        for (int c = 0; c < kColumns; ++c) {
            SheetCell &cell = sheet.cell(r, c);
            cell.param->show();
            cell.gate->show();
            cell.param->setEnabled(false);
            cell.gate->setEnabled(false);
            cell.param->clear();
            cell.gate->setEditText(QString());
        }
    }
}

void ClearMarks(CircuitSheet &sheet)
{
    for (SheetCell &cell : sheet.cells) {
        SetFuchsia(cell.param, false);
        SetFuchsia(cell.gate, false);
        SetBold(cell.param, false);
        SetBold(cell.gate, false);
    }
}

void SetAllCellsEnabled(CircuitSheet &sheet, bool enabled)
{
    for (SheetCell &cell : sheet.cells) {
        cell.param->setEnabled(enabled);
        cell.gate->setEnabled(enabled);
    }
}

RepaintOnce::RepaintOnce(const CircuitSheet &sheet)
    : m_area(sheet.cells[0].param->parentWidget())
    , m_wasEnabled(m_area->updatesEnabled())
{
    m_area->setUpdatesEnabled(false);
}

RepaintOnce::~RepaintOnce()
{
    if (m_wasEnabled)
        m_area->setUpdatesEnabled(true);
}
