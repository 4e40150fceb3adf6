#pragma once

#include <QList>

// Which cells of a step a Cntr joins, decided once for the picture and the
// OpenQASM translation, so that the two cannot read a circuit apart.
//
// A Cntr controls the gates of its step whose names say they are controlled
// (CPh, CN, CCN) and the Ft gates of its step: the step's Cntr cells and
// those gates are joined. A Cntr in a step without such a gate controls
// nothing, and such a gate in a step without a Cntr is controlled by nothing.
// Of the joined steps only three have a textbook reading: one CN with one
// Cntr (a controlled NOT), one CCN with two (a Toffoli gate) and one CPh with
// one (a controlled phase).
struct StepControls
{
    QList<int> controls; // the qubits of the step's Cntr cells, ascending
    QList<int> controlled; // the qubits of the gates that say they are controlled, ascending
    bool textbook = false; // the joined cells make one of the three textbook gates

    // The step has both, and a line joins them.
    bool joined() const { return !controls.isEmpty() && !controlled.isEmpty(); }
    // A Cntr here is joined to nothing.
    bool lone() const { return !controls.isEmpty() && controlled.isEmpty(); }
};

// The step whose cells, qubit 0 first, hold the GateTable items Run chooses
// for them (a text Run defaults to I is item 0).
StepControls ReadStepControls(const QList<int> &gates);
