#pragma once

#include "circuit/Circuit.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The circuit file: one value per line, every line ended by CR LF, in a fixed
// order with no header. Line 1 is the qubit count and line 2 the step count in
// plain decimal, lines 3 to 10 the initial states of qubits 0 to 7, then two
// lines per cell (phase, gate) for the 128 cells in row-major order. Every
// text but the counts is written as it stands, whatever the dimensions.
inline constexpr int kCircuitFileLines = 2 + kRows + 2 * kCells; // 266

// The circuit's 266 texts in file order, as they stand (the counts as
// typed), sharing their bytes; CircuitFromLines reads them back.
QList<QByteArray> CircuitTextLines(const Circuit &circuit);

// The file's bytes for the circuit. The counts are parsed first, so a count
// that is not an integer raises ConvertError before anything is written;
// they are not range-checked.
QByteArray CircuitAsFileBytes(const Circuit &circuit);

// Reads the first kCircuitFileLines lines of a file, as bytes without their
// line ends: lines past the end of a short file are empty, and nothing after
// the last line the sheet needs is read. Each line keeps what a control can
// hold (kMaxTextLength); the numbers (from 1) of lines that had more go to
// cutLines. The file is closed when this returns, also when it raises
// InOutError.
QList<QByteArray> ReadCircuitFileLines(const QString &path, QList<int> *cutLines = nullptr);
// The same lines from a file's bytes already in memory.
QList<QByteArray> ReadCircuitFileLines(const QByteArray &bytes, QList<int> *cutLines = nullptr);

// The circuit whose texts are the lines as they stand (a missing line is
// empty), sharing their bytes: no item is chosen and nothing is parsed or
// checked.
Circuit CircuitFromLines(const QList<QByteArray> &lines);

// Of the cut lines (numbers from 1, ascending), those whose text the circuit
// still holds whole once Open has cut it to its dimensions: the cells outside
// are reset, and the counts' lines never count. The circuit's dimensions
// must be readable.
QList<int> KeptCutLines(const Circuit &circuit, const QList<int> &cutLines);

// Told after "Load  done" when lines of the file did not fit their controls:
// %1 is what a control holds, %2 the cut lines' numbers, a few at most and
// then how many more.
inline constexpr char kCutLinesText[]
    = "Lines of the file cut to the %1 characters a field holds: %2. Saving writes the cut texts.";
inline constexpr int kCutLinesNamed = 5;
// The box's text for the cut lines (numbers from 1, ascending).
QString CutLinesText(const QList<int> &cutLines);

// What a load that went through says.
inline constexpr char kLoadDoneText[] = "Load  done";
