#pragma once

#include "circuit/CircuitAsPicture.h"
#include "sheet/CircuitSheet.h"
#include "sheet/SheetOperations.h"

#include <QString>

// The picture of the circuit the sheet holds, as an Open left it
// (CircuitAsPicture of its circuit): what the command line draws from the
// same file.
inline CircuitPicture ReadCircuitPicture(const CircuitSheet &sheet, const QString &name)
{
    return CircuitAsPicture(ReadCircuit(sheet), name);
}
