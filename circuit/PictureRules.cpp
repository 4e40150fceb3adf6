/*
 * Translates a circuit picture, stored by qubit and step, into labels, cells and links stored by
 * row and step. The constructor does all the work: it makes the labels, then goes through the
 * steps, first finding out whether a control meets a controlled gate and then choosing each cell's
 * mark accordingly. Afterwards the drawing is only read.
 */
#include "circuit/PictureRules.h"

#include "circuit/Vocabularies.h"
#include "text/IntegerText.h"

#include <algorithm>

namespace {

using Shape = PictureCell::Shape;

constexpr char16_t kMinusSign = 0x2212;
constexpr char16_t kRightAngle = 0x27E9;

// Only a box counts: an unknown text is never controlled, whatever it says.
bool isControlled(const PictureCell &cell)
{
    static const QStringList names
        = {QStringLiteral("CPh"), QStringLiteral("CN"), QStringLiteral("CCN"),
           QStringLiteral("Ft1"), QStringLiteral("Ft2")};
    return cell.shape == Shape::Box && names.contains(cell.text);
}

// A refused phase stays as written; a number gets the minus sign of print.
QString drawnPhase(const PictureCell &cell)
{
    if (!cell.refused && cell.phase.startsWith(QLatin1Char('-')))
        return QChar(kMinusSign) + cell.phase.mid(1);
    return cell.phase;
}

// Here controlled speaks of the whole step, not of this cell. Ft1 and Ft2 stay boxes even then,
// and only the line shows that they are joined.
DrawnCell drawnCell(const PictureCell &cell, bool controlled)
{
    DrawnCell drawn;
    drawn.phase = drawnPhase(cell);
    drawn.refused = cell.refused;
    switch (cell.shape) {
    case Shape::Wire:
        break;
    case Shape::Control:
        drawn.mark = PictureMark::Control;
        break;
    case Shape::Unknown:
        drawn.mark = PictureMark::DashedBox;
        drawn.text = cell.text;
        break;
    case Shape::Box:
        if (controlled && (cell.text == QLatin1String("CN") || cell.text == QLatin1String("CCN"))) {
            drawn.mark = PictureMark::Target;
        } else if (controlled && cell.text == QLatin1String("CPh")) {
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
    // Labels are stored by row. Of three qubits, qubit 0 goes to row 2, or to row 0 with
    // qubit0Top.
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
        // The rows a line joins: the step's Cntr dots and the gates they
        // control, when it has both.
        int top = m_rows;
        int bottom = -1;
        bool control = false;
        bool controlled = false;
        for (int q = 0; q < m_rows; ++q) {
            const PictureCell &cell = picture.cell(q, s);
            const bool isControl = cell.shape == Shape::Control;
            control = control || isControl;
            controlled = controlled || isControlled(cell);
            if (isControl || isControlled(cell)) {
                // The starting values lie outside the rows, so the first cell found sets both
                // ends. A control in row 0 and a CN in row 2 give {0, 2}.
                top = std::min(top, rowOf(q));
                bottom = std::max(bottom, rowOf(q));
            }
        }
        const bool joined = control && controlled;
        m_links << (joined ? std::optional(DrawnLink {top, bottom}) : std::nullopt);
        // Needs a second pass, since a control may come after the gate it controls.
        for (int q = 0; q < m_rows; ++q)
            m_cells[qsizetype(rowOf(q)) * m_steps + s] = drawnCell(picture.cell(q, s), joined);
    }
}
