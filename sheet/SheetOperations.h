#pragma once

#include "sheet/CircuitSheet.h"

class QWidget;

struct Dimensions
{
    int qubits = 0;
    int steps = 0;
};

// Fills the cell tables from the controls, by their naming order.
void BindCellControls(CircuitSheet &sheet, const SheetControls &controls);

// The dimension texts parsed as integers, the qubit count first; a text that
// is not an integer raises ConvertError.
Dimensions ParseDimensions(const CircuitSheet &sheet);

// As above, and a value the grid cannot hold (qubits 0..8, steps 0..16)
// raises RangeError: nothing ever walks past the grid.
int ReadQubitCount(const CircuitSheet &sheet);
Dimensions ReadDimensions(const CircuitSheet &sheet);

// Hides, empties and resets ("I") every cell outside the dimensions, and
// hides the register selectors of rows outside them. Changes nothing when the
// dimensions cannot be read.
void ApplyDimensions(CircuitSheet &sheet);

// Shows, disables and empties every cell and resets every initial state to
// "NoP"; marks and the dimension selectors are left as they are.
void ClearSheetForOpen(CircuitSheet &sheet);

// Gives every cell its normal background and font again.
void ClearMarks(CircuitSheet &sheet);

// Switches both controls of all 128 cells, hidden ones included.
void SetAllCellsEnabled(CircuitSheet &sheet, bool enabled);

// While it lives, the controls of the sheet's area are not repainted one by
// one: the area is repainted once, whole, when it ends. Qt merges and clips
// a dirty rectangle for every control that changes, which for the whole grid
// costs more than painting the area afresh. For changes made without a box
// or dialog showing the window in between.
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
