#pragma once

#include "circuit/Circuit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

// The circuit file: one value per line, every line ended by CR LF, in a fixed
// order with no header. Line 1 is the qubit count and line 2 the step count in
// plain decimal, lines 3 to 10 the initial states of qubits 0 to 7, then two
// lines per cell (phase, gate) for the 128 cells in row-major order. Every
// text but the counts is written as it stands, whatever the dimensions.
inline constexpr int kCircuitFileLines = 2 + kRows + 2 * kCells; // 266

// The file's bytes for the circuit. The counts are parsed first, so a count
// that is not an integer raises ConvertError before anything is written;
// they are not range-checked.
QByteArray CircuitAsFileBytes(const Circuit &circuit);
// The same for a circuit whose counts were already read as dimensions.
QByteArray CircuitAsFileBytes(const Circuit &circuit, const Dimensions &dimensions);
// The same with the counts as they stand, unparsed, whatever they say: a
// file from which Open sets every text back as it was (what a recovery copy
// keeps of work whose counts Save could not write).
QByteArray CircuitTextsAsFileBytes(const Circuit &circuit);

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

// Of the cut lines (numbers from 1, ascending), those whose text the circuit,
// already cut to its dimensions as Open cuts it (CutToDimensions), still
// holds whole: the cells outside were reset, and the counts' lines never
// count.
QList<int> KeptCutLines(const Circuit &cutCircuit, const QList<int> &cutLines);

// A circuit file read as Open reads it, before anything shows it: the whole
// file is read and closed first, so a read that fails (InOutError, raised by
// ReadOpenedCircuit) changes nothing. The counts are then read once. Where
// they cannot be (not integers, or outside the grid), Open still sets the
// texts and only then refuses: the refusal waits here for the caller.
struct OpenedCircuit
{
    Circuit texts; // every text as read, each line cut to what a control holds
    // Where the counts read: the circuit cut to its dimensions (as
    // CutToDimensions leaves it), the dimensions, and the lines whose cut
    // text it still holds (numbers from 1). Sharing their bytes with texts.
    Circuit circuit;
    Dimensions dimensions;
    QList<int> keptCutLines;
    // The ConvertError or RangeError of the counts, or none.
    std::exception_ptr refusal;

    bool refused() const { return bool(refusal); }
    // Raises the refusal, if any.
    void raiseRefusal() const;
};
OpenedCircuit ReadOpenedCircuit(const QString &path);
// The same from a file's bytes already in memory.
OpenedCircuit ReadOpenedCircuit(const QByteArray &bytes);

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
