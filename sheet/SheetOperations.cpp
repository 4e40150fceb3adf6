/*
 * Copies texts between the sheet's controls and a Circuit value, and shows, hides, empties or
 * unmarks the grid in bulk. BindCellControls has to run first, as the other functions reach the
 * controls through the pointers it stores in the sheet. Hiding and showing are split:
 * ApplyDimensions hides what lies outside the counts, and ClearSheetForOpen brings it back.
 */
#include "sheet/SheetOperations.h"

#include "sheet/Selector.h"
#include "text/TextCodec.h"

#include <QWidget>

void BindCellControls(CircuitSheet &sheet, const SheetControls &controls)
{
    sheet.qubitCount = controls.comboBoxNQB;
    sheet.stepCount = controls.comboBoxCS;
    sheet.registers = controls.comboBoxReg;
    for (std::size_t k = 0; k < sheet.cells.size(); ++k)
        sheet.cells[k] = SheetCell {controls.edit[k], controls.comboBox[k]};
}

Circuit ReadCircuit(const CircuitSheet &sheet)
{
    Circuit circuit;
    circuit.qubitCount = TextCodec::encode(sheet.qubitCount->currentText());
    circuit.stepCount = TextCodec::encode(sheet.stepCount->currentText());
    for (std::size_t r = 0; r < circuit.states.size(); ++r) {
        circuit.states[r] = TextCodec::encode(sheet.registers[r]->currentText());
        // The index is kept beside the text because the two can differ: SetCircuitTexts changes a
        // text without choosing its item. It is -1 while no item is chosen.
        circuit.stateItems[r] = sheet.registers[r]->currentIndex();
    }
    for (std::size_t k = 0; k < circuit.cells.size(); ++k) {
        const SheetCell &cell = sheet.cells[k];
        circuit.cells[k]
            = CircuitCell {TextCodec::encode(cell.param->text()),
                           TextCodec::encode(cell.gate->currentText()), cell.gate->currentIndex()};
    }
    return circuit;
}

void SetCircuitTexts(CircuitSheet &sheet, const Circuit &circuit)
{
    // A selector's text is set as it stands; its chosen item is left alone.
    sheet.qubitCount->setEditText(TextCodec::decode(circuit.qubitCount));
    sheet.stepCount->setEditText(TextCodec::decode(circuit.stepCount));
    for (std::size_t r = 0; r < circuit.states.size(); ++r)
        sheet.registers[r]->setEditText(TextCodec::decode(circuit.states[r]));
    for (std::size_t k = 0; k < circuit.cells.size(); ++k) {
        sheet.cells[k].param->setText(TextCodec::decode(circuit.cells[k].phase));
        sheet.cells[k].gate->setEditText(TextCodec::decode(circuit.cells[k].gate));
    }
}

Dimensions ReadDimensions(const CircuitSheet &sheet)
{
    return CheckedDimensions(sheet.qubitCount->currentText(), sheet.stepCount->currentText());
}

void ApplyDimensions(CircuitSheet &sheet)
{
    // The counts are read before a control is touched, so a failed read leaves the sheet as it
    // was.
    ApplyDimensions(sheet, ReadDimensions(sheet));
}

void ApplyDimensions(CircuitSheet &sheet, const Dimensions &d)
{
    for (int r = 0; r < kRows; ++r) {
        if (r >= d.qubits)
            sheet.registers[std::size_t(r)]->hide();
        for (int c = 0; c < kColumns; ++c) {
            // With 2 qubits and 3 steps, cells (0, 0) to (1, 2) are skipped, while (1, 3) and all
            // of row 2 are reset. Nothing is shown again here, so larger counts need the cells
            // shown first.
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
            // Unlike the registers above, the gate keeps its chosen item: the text is empty but
            // the index stays, and ReadCircuit would return both.
            cell.gate->setEditText(QString());
        }
    }
}

void ClearMarks(CircuitSheet &sheet)
{
    for (SheetCell &cell : sheet.cells) {
        MarkRefusedPhase(cell.param, false);
        MarkRefusedPhase(cell.gate, false);
        MarkFilledByRun(cell.param, false);
        MarkFilledByRun(cell.gate, false);
    }
}

void SetAllCellsEnabled(CircuitSheet &sheet, bool enabled)
{
    for (SheetCell &cell : sheet.cells) {
        cell.param->setEnabled(enabled);
        cell.gate->setEnabled(enabled);
    }
}

// The area is the first cell's parent, so the cells must be bound by then.
RepaintOnce::RepaintOnce(const CircuitSheet &sheet)
    : m_area(sheet.cells[0].param->parentWidget())
    , m_wasEnabled(m_area->updatesEnabled())
{
    m_area->setUpdatesEnabled(false);
}

RepaintOnce::~RepaintOnce()
{
    // An inner instance found updates already off and leaves them so; the outermost one turns them
    // on, which triggers the repaint.
    if (m_wasEnabled)
        m_area->setUpdatesEnabled(true);
}
