#include "circuit/CircuitAsPicture.h"

#include "circuit/Run.h"
#include "circuit/Vocabularies.h"
#include "text/Errors.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

namespace {

using Shape = PictureCell::Shape;

// The cell as Run would export it, and what Run would say about its phase.
PictureCell readCell(const CircuitCell &circuitCell, QStringList &problems)
{
    PictureCell cell;
    const int chosen = ExportedGateIndex(circuitCell.gate);
    if (chosen < 0 && !circuitCell.gate.isEmpty()) {
        cell.shape = Shape::Unknown;
        cell.text = PictureShownText(circuitCell.gate);
    } else if (chosen > 0) {
        const QString name = GateTable[std::size_t(chosen)].name;
        cell.shape = name == QLatin1String("Cntr") ? Shape::Control : Shape::Box;
        cell.text = name;
    }

    const PhaseVerdict verdict = JudgePhase(circuitCell.phase);
    switch (verdict.kind) {
    case PhaseVerdict::Kind::Empty:
        return cell; // Run fills in 0
    case PhaseVerdict::Kind::InRange:
        if (verdict.value != 0 && cell.shape != Shape::Wire)
            cell.phase = IntToStr(verdict.value);
        return cell;
    // Run says only the first (its phase file, or Run itself, ends there),
    // and so does the picture, which draws every one in red.
    case PhaseVerdict::Kind::OutOfRange:
        if (problems.isEmpty())
            problems << verdict.message;
        break;
    case PhaseVerdict::Kind::NotInteger:
        if (problems.isEmpty())
            problems << ErrorReportText(verdict.message);
        break;
    }
    cell.refused = true;
    cell.phase = PictureShownText(circuitCell.phase);
    return cell;
}

} // namespace

CircuitPicture CircuitAsPicture(const Circuit &circuit, const QString &name)
{
    const Dimensions d = CheckedDimensions(circuit);
    CircuitPicture picture;
    picture.name = name;
    picture.qubits = d.qubits;
    picture.steps = d.steps;
    for (int r = 0; r < d.qubits; ++r)
        picture.states << ExportedRegisterIndex(circuit.states[std::size_t(r)]);
    picture.cells.resize(qsizetype(d.qubits) * d.steps);
    // In Run's order, so the problems come out as Run would meet them.
    for (int r = d.qubits - 1; r >= 0; --r) {
        for (int c = 0; c < d.steps; ++c)
            picture.cells[qsizetype(r) * d.steps + c]
                = readCell(circuit.cell(r, c), picture.problems);
    }
    return picture;
}
