#pragma once

#include "circuit/Picture.h"

#include <QList>
#include <QString>

#include <optional>

// What a picture draws, decided once for every format, so that the SVG,
// PNG, PDF and TeX cannot drift apart. Rows count from the top wire down.
//
// Which cells a Cntr joins is the core's one rule (circuit/Controls.h): one
// vertical line joins a step's Cntr dots and the gates they control. The
// three textbook gates are drawn as a textbook draws them: the CN of one Cntr
// and the CCN of two become targets, the CPh of one a dot of its own with its
// phase beside it; any other gate on a line (Ft1, Ft2, a CN with two Cntr, a
// second controlled gate) stays a box with its name. Gates no Cntr controls
// (H, Ph, I, a typo, or any gate in a step without a Cntr) stand alone, as
// boxes; so does a Cntr that controls nothing, a box named Cntr, so that it
// cannot be read as part of a controlled Z. A step whose line would pass a
// box it does not join is drawn in two columns, at its place: the gates the
// line does not join first, then the line and what it joins, as circuit
// diagrams draw gates that act side by side.

enum class PictureMark {
    Wire, // bare wire: I, or an empty gate
    Box, // a gate's name in a box
    DashedBox, // a text Run defaults to I, as written
    Control, // a Cntr: a filled dot
    Target, // a controlled CN or CCN: a circled plus
    PhaseDot, // a controlled CPh: a filled dot, its phase beside it
};

// Where a cell's phase is written: inside a box, under the name; beside any
// other mark, below its wire and right of its step's centre, so it never
// lies on a wire or on a step's line.
enum class PicturePhasePlace { None, InBox, Beside };

struct DrawnCell
{
    PictureMark mark = PictureMark::Wire;
    QString text; // the name or the text in a box; empty for other marks
    QString phase; // as drawn: a number's minus sign is U+2212; empty when none
    bool refused = false; // the phase in red
    bool joined = false; // on its step's line
    PicturePhasePlace phasePlace() const;
    bool hasBox() const { return mark == PictureMark::Box || mark == PictureMark::DashedBox; }
};

// The line that joins the controlled cells of a step.
struct DrawnLink
{
    int topRow = 0;
    int bottomRow = 0;
};

struct DrawnLabel
{
    int qubit = 0;
    int state = 0; // a RegisterTable index
    QString text; // "2", or "2: |1⟩" with an initial state
};

class PictureDrawing
{
public:
    PictureDrawing(const CircuitPicture &picture, const PictureOptions &options);

    QString name() const { return m_name; }
    int rows() const { return m_rows; }
    int steps() const { return m_steps; }
    // The columns drawn, left to right: a step takes one, or two when it is
    // drawn in two parts.
    int columns() const { return m_columns; }
    bool split(int step) const { return m_split[step]; }
    // A step's first column; the column of a cell, and of a step's line
    // (its last).
    int firstColumn(int step) const { return m_firstColumn[step]; }
    int column(int row, int step) const
    {
        return m_firstColumn[step] + (m_split[step] && cell(row, step).joined ? 1 : 0);
    }
    int linkColumn(int step) const { return m_firstColumn[step] + (m_split[step] ? 1 : 0); }
    // The row of a qubit's wire.
    int rowOf(int qubit) const { return m_qubit0Top ? qubit : m_rows - 1 - qubit; }
    const DrawnLabel &label(int row) const { return m_labels[row]; }
    const DrawnCell &cell(int row, int step) const
    {
        return m_cells[qsizetype(row) * m_steps + step];
    }
    const std::optional<DrawnLink> &link(int step) const { return m_links[step]; }

private:
    QString m_name;
    int m_rows = 0;
    int m_steps = 0;
    int m_columns = 0;
    bool m_qubit0Top = false;
    QList<bool> m_split;
    QList<int> m_firstColumn;
    QList<DrawnLabel> m_labels;
    QList<DrawnCell> m_cells;
    QList<std::optional<DrawnLink>> m_links;
};
