#pragma once

#include "circuit/PictureRules.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <algorithm>

// Where each part of the drawing lies, in the SVG's units (pixels at 96 dots
// per inch). Rows are evenly spaced and every column has the same width: a
// step takes one, or two when it is drawn in two parts.
class PictureLayout
{
public:
    explicit PictureLayout(const PictureDrawing &drawing);

    const PictureDrawing &drawing() const { return m_drawing; }
    QSize size() const { return m_size; }
    double wireLeft() const { return m_wireLeft; }
    // Without steps, the wires are one empty step long, as TeX draws them.
    double wireRight() const
    {
        return m_wireLeft + std::max(m_drawing.columns(), 1) * m_columnWidth;
    }
    double columnWidth() const { return m_columnWidth; }
    double columnCentre(int column) const { return m_wireLeft + (column + 0.5) * m_columnWidth; }
    // The centre of a cell's column.
    double cellCentre(int row, int step) const { return columnCentre(m_drawing.column(row, step)); }
    double wireY(int row) const;
    // Where ink of each part may lie; null when the part is not drawn.
    QRectF labelRect(int row) const;
    QRectF markRect(int row, int step) const; // the box, the dot or the circled plus
    QRectF nameRect(int row, int step) const; // a box's text
    QRectF phaseRect(int row, int step) const;

    static double textWidth(const QString &text, double fontSize);

private:
    const PictureDrawing &m_drawing;
    double m_wireLeft = 0;
    double m_columnWidth = 0;
    QSize m_size;
};

// One thing drawn, in the layout's units; the SVG and PDF writers draw these
// and nothing else.
struct PictureShape
{
    enum class Kind {
        Line, // stroked
        Box, // stroked rectangle
        DashedBox,
        Dot, // filled circle
        Ring, // stroked circle
        Text, // filled, on its baseline
    };
    enum class Anchor { Start, Middle, End };
    enum class Font { Label, Gate, Phase };

    Kind kind = Kind::Line;
    QLineF line; // Line
    QRectF rect; // Box, DashedBox, Dot and Ring: the outline; Text: where its ink may lie
    QPointF at; // Text: where its baseline starts, is centred or ends
    Anchor anchor = Anchor::Middle;
    Font font = Font::Gate;
    QString text;
    bool red = false;
};

double PictureFontSize(PictureShape::Font font);
// The stroke of lines, boxes and rings.
inline constexpr double kPictureStrokeWidth = 1.5;

// Every shape, in drawing order: wires and lines, boxes and rings, dots, texts.
QList<PictureShape> PictureShapes(const PictureLayout &layout);
