/*
 * Turns a circuit's two count texts into numbers and empties the cells beyond them. The overloads
 * taking a Circuit decode its bytes and hand over to the QString helpers, so both forms refuse
 * alike. Plain parsing takes negative or oversized integers; the checked path bounds them too, and
 * CutToDimensions goes through it before writing.
 */
#include "circuit/Circuit.h"

#include "text/Errors.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

namespace {

// The limit is inclusive: with 8, "8" passes and "9" raises RangeError. Text that is no integer
// leaves through StrToInt before the range test.
int checkedCount(const QString &text, int limit, const char *what)
{
    const int value = StrToInt(text);
    if (value < 0 || value > limit) {
        throw RangeError(QStringLiteral("'%1' is not a valid number of %2: it must be 0 to %3")
                             .arg(text, QLatin1String(what))
                             .arg(limit));
    }
    return value;
}

Dimensions parseDimensions(const QString &qubitCount, const QString &stepCount)
{
    // The qubit count first, so when both are bad the error names it.
    const int qubits = StrToInt(qubitCount);
    return {qubits, StrToInt(stepCount)};
}

int readQubitCount(const QString &qubitCount)
{
    return checkedCount(qubitCount, kRows, "qubits");
}

} // namespace

Dimensions ParseDimensions(const Circuit &circuit)
{
    return parseDimensions(TextCodec::decode(circuit.qubitCount),
                           TextCodec::decode(circuit.stepCount));
}

Dimensions CheckedDimensions(const QString &qubitCount, const QString &stepCount)
{
    const int qubits = readQubitCount(qubitCount);
    return {qubits, checkedCount(stepCount, kColumns, "steps")};
}

int ReadQubitCount(const Circuit &circuit)
{
    return readQubitCount(TextCodec::decode(circuit.qubitCount));
}

Dimensions CheckedDimensions(const Circuit &circuit)
{
    return CheckedDimensions(TextCodec::decode(circuit.qubitCount),
                             TextCodec::decode(circuit.stepCount));
}

Dimensions CutToDimensions(Circuit &circuit)
{
    // Must precede the loop, so a refused count raises while the cells are still untouched.
    const Dimensions d = CheckedDimensions(circuit);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // With 3 qubits and 5 steps, cell (2, 4) stays while (3, 0) and (0, 5) are reset; a
            // zero count keeps none.
            if (r < d.qubits && c < d.steps)
                continue;
            CircuitCell &cell = circuit.cell(r, c);
            cell.phase.clear();
            cell.gate = QByteArrayLiteral("I");
            cell.gateItem = 0;
        }
    }
    return d;
}
