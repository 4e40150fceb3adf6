#pragma once

#include <functional>

#include "circuit/CircuitLines.h"
#include "sheet/CircuitSheet.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

// The bytes Save would write for the sheet as it stands (CircuitAsFileBytes
// of its circuit); a count that is not an integer raises ConvertError.
QByteArray CircuitFileBytes(const CircuitSheet &sheet);
// As above, or nothing where Save could not write the sheet.
std::optional<QByteArray> BytesSaveWouldWrite(const CircuitSheet &sheet);

// The sheet's texts as a circuit file, the counts as typed rather than
// parsed (CircuitTextsAsFileBytes): what a recovery copy holds.
QByteArray CircuitTextBytes(const CircuitSheet &sheet);

// Save: writes the sheet to path, then says "File <path> created". The
// earlier file is replaced only once the new one is completely written, so a
// failed save (InOutError) leaves it as it was. written, when given, is
// called once the file is whole, before the box: what the program keeps of
// the save must not wait for the user to dismiss it.
void SaveCircuitFile(const CircuitSheet &sheet, const QString &path, QWidget *boxParent,
                     const std::function<void()> &written = {});

// Open, after the grid was cleared, with the file already read
// (ReadOpenedCircuit): sets the texts, cuts the grid to the counts read, says
// "Load  done", tells which of the texts the sheet keeps were cut to fit
// (CutLinesText), and enables the cells. A count that is not an integer or
// out of range (ConvertError, RangeError) leaves the texts set and the cells
// disabled; no box is shown here for it.
void LoadCircuitFile(CircuitSheet &sheet, const OpenedCircuit &opened, QWidget *boxParent);
// The same, reading the whole file first: an I/O error leaves the grid as it
// was, and the file is closed before the sheet changes.
void LoadCircuitFile(CircuitSheet &sheet, const QString &path, QWidget *boxParent);
