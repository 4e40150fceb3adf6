/*
 * Turns a circuit picture into a grid of drawn cells with the marks, texts, lines and columns
 * already settled. The constructor does all the work: it writes the labels, then takes one step at
 * a time, reading its controls, choosing each cell's mark, and only then finding how far the line
 * reaches and how many columns the step takes. The picture and the controls count by qubit but the
 * results are kept by row, so rowOf stands between the two.
 */
#include "circuit/PictureRules.h"

#include "circuit/Controls.h"
#include "circuit/Vocabularies.h"
#include "text/IntegerText.h"

#include <algorithm>

namespace {

using Shape = PictureCell::Shape;

constexpr char16_t kMinusSign = 0x2212;
constexpr char16_t kRightAngle = 0x27E9;

// The GateTable item Run exports for the cell: a typo is I.
int gateItem(const PictureCell &cell)
{
    switch (cell.shape) {
    case Shape::Control:
        return ExportedGateIndex(QStringLiteral("Cntr"));
    case Shape::Box:
        // A negative index means the text names no gate; item 0 is what Run fills in there, and it
        // keeps the result usable as a GateTable subscript.
        return std::max(ExportedGateIndex(cell.text), 0);
    case Shape::Wire:
    case Shape::Unknown:
        break;
    }
    return 0;
}

// A refused phase stays as written; a number gets the minus sign of print.
QString drawnPhase(const PictureCell &cell)
{
    // An accepted "-90" becomes U+2212 and "90"; a refused "-400" keeps its hyphen.
    if (!cell.refused && cell.phase.startsWith(QLatin1Char('-')))
        return QChar(kMinusSign) + cell.phase.mid(1);
    return cell.phase;
}

// The cell of qubit q in a step read as controls says.
DrawnCell drawnCell(const PictureCell &cell, const StepControls &controls, int q)
{
    DrawnCell drawn;
    drawn.phase = drawnPhase(cell);
    drawn.refused = cell.refused;
    drawn.joined
        = controls.joined() && (controls.controls.contains(q) || controls.controlled.contains(q));
    // Only the names are compared below; whether the number of Cntr fits the gate is left to
    // controls.textbook.
    const bool textbook = drawn.joined && controls.textbook;
    switch (cell.shape) {
    case Shape::Wire:
        break;
    case Shape::Control:
        if (drawn.joined) {
            drawn.mark = PictureMark::Control;
        } else {
            drawn.mark = PictureMark::Box;
            drawn.text = GateTable[std::size_t(gateItem(cell))].name;
        }
        break;
    case Shape::Unknown:
        drawn.mark = PictureMark::DashedBox;
        drawn.text = cell.text;
        break;
    case Shape::Box:
        if (textbook && (cell.text == QLatin1String("CN") || cell.text == QLatin1String("CCN"))) {
            drawn.mark = PictureMark::Target;
        } else if (textbook && cell.text == QLatin1String("CPh")) {
            drawn.mark = PictureMark::PhaseDot;
        } else {
            drawn.mark = PictureMark::Box;
            drawn.text = cell.text;
        }
        break;
    }
    return drawn;
}

} // namespace

PicturePhasePlace DrawnCell::phasePlace() const
{
    if (phase.isEmpty())
        return PicturePhasePlace::None;
    return hasBox() ? PicturePhasePlace::InBox : PicturePhasePlace::Beside;
}

PictureDrawing::PictureDrawing(const CircuitPicture &picture, const PictureOptions &options)
    : m_name(PictureVisibleText(picture.name))
    , m_rows(picture.qubits)
    , m_steps(picture.steps)
    , m_qubit0Top(options.qubit0Top)
{
    m_labels.resize(m_rows);
    for (int q = 0; q < m_rows; ++q) {
        DrawnLabel &label = m_labels[rowOf(q)];
        label.qubit = q;
        label.state = picture.states[q];
        label.text = IntToStr(q);
        if (label.state > 0) {
            label.text += QStringLiteral(": |")
                + QLatin1String(RegisterTable[std::size_t(label.state)].token) + QChar(kRightAngle);
        }
    }

    m_cells.resize(qsizetype(m_rows) * m_steps);
    for (int s = 0; s < m_steps; ++s) {
        // Items go in by qubit, not by row, because the answer is matched against qubit numbers.
        QList<int> items;
        for (int q = 0; q < m_rows; ++q)
            items << gateItem(picture.cell(q, s));
        const StepControls controls = ReadStepControls(items);
        // The rows the line joins, top to bottom.
        int top = m_rows;
        // Both start beyond the opposite end, so the first joined cell replaces them; with none
        // joined, the loop over the rows between does not run.
        int bottom = -1;
        for (int q = 0; q < m_rows; ++q) {
            DrawnCell &drawn = m_cells[qsizetype(rowOf(q)) * m_steps + s];
            drawn = drawnCell(picture.cell(q, s), controls, q);
            if (drawn.joined) {
                top = std::min(top, rowOf(q));
                bottom = std::max(bottom, rowOf(q));
            }
        }
        // This has to wait until the step's cells are all filled. With rows 0 and 2 joined, an H
        // in row 1 splits the step; bare wire there does not.
        bool split = false;
        for (int r = top + 1; r < bottom; ++r)
            split = split || (cell(r, s).hasBox() && !cell(r, s).joined);
        m_links << (controls.joined() ? std::optional(DrawnLink {top, bottom}) : std::nullopt);
        m_split << split;
        // The column is noted before the count grows: if step 0 is split, step 1 starts at column
        // 2.
        m_firstColumn << m_columns;
        m_columns += split ? 2 : 1;
    }
}
