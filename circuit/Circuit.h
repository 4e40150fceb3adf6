#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The circuit as the sheet holds it, as a value: every text as the code
// page's bytes (as a circuit file holds them), whatever it says, and the
// items the selectors have chosen. Nothing here is checked or parsed: the
// rules below and in the other circuit headers read it as Run and Save do.
inline constexpr int kRows = 8; // qubits
inline constexpr int kColumns = 16; // computation steps
inline constexpr int kCells = kRows * kColumns;

// The longest text a control holds, however it comes: typed, pasted, or read
// from a circuit file, whose longer line is cut to it. Qt lays out a line
// edit's whole text on every change and paint: tens of millions of
// characters overflow its layout and crash, millions freeze the window. This
// is Qt's own default, and no phase or gate comes near it.
inline constexpr int kMaxTextLength = 32767;

struct CircuitCell
{
    QByteArray phase; // the phase field's text
    QByteArray gate; // the gate selector's text
    int gateItem = -1; // the item the gate selector has chosen; -1 for none
};

struct Circuit
{
    QByteArray qubitCount; // the text of "Number of Qbits"
    QByteArray stepCount; // the text of "Computation Steps"
    std::array<QByteArray, kRows> states {}; // initial states, qubit 0 first
    std::array<int, kRows> stateItems {-1, -1, -1, -1, -1, -1, -1, -1};
    // Row-major, as the sheet: cell (r, c) is entry 16 * r + c.
    std::array<CircuitCell, kCells> cells {};

    CircuitCell &cell(int row, int column) { return cells[std::size_t(row * kColumns + column)]; }
    const CircuitCell &cell(int row, int column) const
    {
        return cells[std::size_t(row * kColumns + column)];
    }
};

struct Dimensions
{
    int qubits = 0;
    int steps = 0;
};

// The count texts parsed as integers, the qubit count first; a text that is
// not an integer raises ConvertError naming it.
Dimensions ParseDimensions(const Circuit &circuit);

// As above, and a value the grid cannot hold (qubits 0..8, steps 0..16)
// raises RangeError: nothing ever walks past the grid. The qubit count is
// read, and refused, before the step count.
Dimensions CheckedDimensions(const QString &qubitCount, const QString &stepCount);
Dimensions CheckedDimensions(const Circuit &circuit);
int ReadQubitCount(const Circuit &circuit);

// The circuit as Accept and Open leave it: every cell outside the dimensions
// empty with the gate "I" (item 0); the dimensions it was cut to. Raises as
// CheckedDimensions, changing nothing.
Dimensions CutToDimensions(Circuit &circuit);
