#pragma once

#include "circuit/Circuit.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The circuit in OpenQASM 2.0, the exchange format of other circuit tools:
// the circuit as Run would export it (Run's checks and fills first), one
// register q with qubit r as q[r], the steps in order, read as the picture
// reads them (circuit/Controls.h). The same circuit always gives the same
// bytes.
//
//   H        h q[r];                 Ph d    u1(d*pi/180) q[r];
//   I        id q[r];                |1>     x q[r]; before the first step
//   CN with one Cntr                 cx control, target;
//   CCN with two Cntr                ccx control, control, target;
//   CPh d with one Cntr              cu1(d*pi/180) control, target;
//
// Anything else a Cntr joins, a Cntr joined to nothing, and Ft1 and Ft2 have
// no textbook reading: each such cell is an opaque gate, declared once at
// the top, named for its gate in lower case with _cK where its step has K
// controls (ft1, cn_c2), its step's controls first and its phase (as
// d*pi/180) its parameter. No measurement is added.

// A cell written as an opaque gate.
struct QasmOpaqueCell
{
    int qubit = 0;
    int step = 0; // from 0
    QString gate; // the cell's gate, as Run exports it
    QString name; // the opaque gate's
    int controls = 0; // the Cntr cells of its step that it takes first
    int sharers = 1; // the gates those Cntr cells control, this one among them
};

struct QasmTranslation
{
    // What Run would say where it refuses the circuit (a count or a phase
    // that is not an integer, a count the grid cannot hold, a phase out of
    // range), as the command line reports it; nothing else is set then.
    QString refusal;
    QByteArray text;
    QList<QasmOpaqueCell> opaqueCells; // step by step, qubit 0 first
};

// sourceName names the circuit in the header comment, its control
// characters escaped so that it stays one comment line.
QasmTranslation TranslateToQasm(const Circuit &circuit, const QString &sourceName);

// "step 3, q[1]: CN with 2 Cntr has no textbook reading", why in a few
// words, steps counted from 1 as the translation's comments count them.
QString QasmOpaqueCellText(const QasmOpaqueCell &cell);
