#pragma once

#include "circuit/Circuit.h"
#include "sheet/CircuitSheet.h"

class QWidget;

// Fills the cell tables from the controls, by their naming order.
void BindCellControls(CircuitSheet &sheet, const SheetControls &controls);

// The circuit the controls hold, every text in the code page (a character
// outside it raises CalvexError) and the selectors' chosen items.
Circuit ReadCircuit(const CircuitSheet &sheet);

// Sets every text of the sheet from the circuit's as they stand, in the
// circuit file's order: no item is chosen and nothing is parsed or checked.
void SetCircuitTexts(CircuitSheet &sheet, const Circuit &circuit);

// The dimensions of the count selectors' texts, read by the rules of
// circuit/Circuit.h.
Dimensions ReadDimensions(const CircuitSheet &sheet);

// Hides, empties and resets ("I") every cell outside the dimensions, and
// hides the register selectors of rows outside them. Changes nothing when the
// dimensions cannot be read.
void ApplyDimensions(CircuitSheet &sheet);
// The same for dimensions already read from the sheet's counts.
void ApplyDimensions(CircuitSheet &sheet, const Dimensions &dimensions);

// Shows, disables and empties every cell and resets every initial state to
// "NoP"; marks and the dimension selectors are left as they are. Open does
// this before its dialog, and Reset all as part of the reset.
void ClearSheetForOpen(CircuitSheet &sheet);

// Gives every cell its normal background and font again.
void ClearMarks(CircuitSheet &sheet);

// Switches both controls of all 128 cells, hidden ones included.
void SetAllCellsEnabled(CircuitSheet &sheet, bool enabled);

// While it lives, the controls of the sheet's area are not repainted one by
// one: the area is repainted once, whole, when it ends. Qt merges and clips
// a dirty rectangle for every control that changes, which for the whole grid
// costs more than painting the area afresh. A box or dialog shown meanwhile
// has the area as it was behind it (Open's, so that the sheet is painted
// once, when they are answered). Within another, it adds nothing.
class RepaintOnce
{
public:
    explicit RepaintOnce(const CircuitSheet &sheet);
    ~RepaintOnce();
    RepaintOnce(const RepaintOnce &) = delete;
    RepaintOnce &operator=(const RepaintOnce &) = delete;

private:
    QWidget *m_area;
    bool m_wasEnabled;
};
