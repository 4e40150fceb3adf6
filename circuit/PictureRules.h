#pragma once

#include "circuit/Picture.h"

#include <QList>
#include <QString>

#include <optional>

// What a picture draws, decided once for every format, so that the SVG,
// PNG, PDF and TeX cannot drift apart. Rows count from the top wire down.
//
// A Cntr controls the gates whose names say they are controlled (CPh, CN,
// CCN) and the Ft gates of its step: one vertical line joins them and the
// step's Cntr dots, CN and CCN become targets, CPh a dot of its own with its
// phase beside it. Gates no Cntr controls (H, Ph, I, a typo, or any gate in
// a step without a Cntr) stand alone, as boxes.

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
    bool m_qubit0Top = false;
    QList<DrawnLabel> m_labels;
    QList<DrawnCell> m_cells;
    QList<std::optional<DrawnLink>> m_links;
};
