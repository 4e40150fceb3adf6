#pragma once

#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"

#include <QByteArray>
#include <QList>

// Circuit files for tests, built by the core from a circuit value, so none
// is counted out line by line by hand.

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
