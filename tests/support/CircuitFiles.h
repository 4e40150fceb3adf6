#pragma once

#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"

#include <QByteArray>
#include <QList>

// Circuit files for tests, built from a circuit value, so none is counted
// out line by line by hand. Header only: the core's tests use it without the
// widget floors.

// The circuit's 266 texts in file order, as they stand (the counts as
// typed), sharing their bytes: the counts, the initial states, then phase
// and gate of each cell, row-major. Written out here apart from the core's
// reader and writer, so a test catches them walking another order.
inline QList<QByteArray> CircuitTextLines(const Circuit &circuit)
{
    QList<QByteArray> lines;
    lines.reserve(kCircuitFileLines);
    lines << circuit.qubitCount << circuit.stepCount;
    for (const QByteArray &state : circuit.states)
        lines << state;
    for (const CircuitCell &cell : circuit.cells)
        lines << cell.phase << cell.gate;
    return lines;
}

// A circuit of the given counts as a fresh sheet saves it: every initial
// state "NoP", every cell an empty phase and "I".
inline Circuit BlankCircuit(const QByteArray &qubits, const QByteArray &steps)
{
    Circuit circuit;
    circuit.qubitCount = qubits;
    circuit.stepCount = steps;
    circuit.states.fill(QByteArrayLiteral("NoP"));
    for (CircuitCell &cell : circuit.cells)
        cell.gate = QByteArrayLiteral("I");
    return circuit;
}

// The circuit's file with every text as it stands, the counts as typed too
// (CircuitFileBytes writes them as integers, and only where they are), each
// line ended by CR LF.
inline QByteArray CircuitFileOf(const Circuit &circuit)
{
    return CircuitTextLines(circuit).join("\r\n") + "\r\n";
}
