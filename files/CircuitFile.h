#pragma once

#include "sheet/CircuitSheet.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

// The circuit file: one value per line, every line ended by CR LF, in a fixed
// order with no header. Line 1 is the qubit count and line 2 the step count in
// plain decimal, lines 3 to 10 the initial states of qubits 0 to 7, then two
// lines per cell (phase, gate) for the 128 cells in row-major order. Every
// text but the counts is written as it stands, whatever the dimensions.
inline constexpr int kCircuitFileLines = 2 + kRows + 2 * kCells; // 266

// The file's bytes for the sheet as it stands. The counts are parsed first,
// so a count that is not an integer raises ConvertError before anything is
// written; they are not range-checked.
QByteArray CircuitFileBytes(const CircuitSheet &sheet);

// Reads the first kCircuitFileLines lines of a file, as bytes without their
// line ends: lines past the end of a short file are empty, and nothing after
// the last line the sheet needs is read. Each line keeps what a control can
// hold (kMaxTextLength); the numbers (from 1) of lines that had more go to
// cutLines. The file is closed when this returns, also when it raises
// InOutError.
QList<QByteArray> ReadCircuitFileLines(const QString &path, QList<int> *cutLines = nullptr);

// Told after "Load  done" when lines of the file did not fit their controls:
// %1 is what a control holds, %2 the cut lines' numbers, a few at most and
// then how many more.
inline constexpr char kCutLinesText[]
    = "Lines of the file cut to the %1 characters a field holds: %2. Saving writes the cut texts.";
inline constexpr int kCutLinesNamed = 5;
// The box's text for the cut lines (numbers from 1, ascending).
QString CutLinesText(const QList<int> &cutLines);

// Sets every text of the sheet from the file's lines as they stand: no item
// is chosen and nothing is parsed or checked.
void SetCircuitFileTexts(CircuitSheet &sheet, const QList<QByteArray> &lines);

// Save: writes the sheet to path, then says "File <path> created". The
// earlier file is replaced only once the new one is completely written, so a
// failed save (InOutError) leaves it as it was.
void SaveCircuitFile(const CircuitSheet &sheet, const QString &path, QWidget *boxParent);

// What a load that went through says.
inline constexpr char kLoadDoneText[] = "Load  done";

// Open, after the grid was cleared: reads the whole file, sets the texts,
// cuts the grid to the counts read, says "Load  done", tells which of the
// texts the sheet keeps were cut to fit (CutLinesText), and enables the cells.
// An I/O error leaves the grid as it was; a count that is not an integer or
// out of range (ConvertError, RangeError) leaves the texts set and the cells
// disabled. Either way no box is shown here and the file is already closed.
void LoadCircuitFile(CircuitSheet &sheet, const QString &path, QWidget *boxParent);
