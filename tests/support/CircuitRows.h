#pragma once

#include "circuit/Circuit.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

// A circuit written out in a test's table: the counts as typed, the initial
// states from qubit 0, and for each qubit from 0 a row of "phase:gate", one
// a step from step 0. Header only, so the core's tests use it too.
using CircuitRows = QList<QByteArrayList>;

inline Circuit CircuitOfRows(const QByteArray &qubits, const QByteArray &steps,
                             const QByteArrayList &states = {}, const CircuitRows &rows = {})
{
    Circuit circuit;
    circuit.qubitCount = qubits;
    circuit.stepCount = steps;
    for (qsizetype r = 0; r < states.size(); ++r)
        circuit.states[std::size_t(r)] = states[r];
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QByteArray &text = rows[r][c];
            const qsizetype colon = text.indexOf(':');
            CircuitCell &cell = circuit.cell(int(r), int(c));
            cell.phase = text.left(colon);
            cell.gate = text.mid(colon + 1);
        }
    }
    return circuit;
}
