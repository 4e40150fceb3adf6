#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// A picture of the n x s circuit as Run would export it: the sheet is read
// through the export's own checks, and nothing in it changes. The same
// circuit always gives the same bytes: no dates, no ids, numbers written
// without the locale.

// How a text is shown in a picture: control characters as \xNN, and a
// long text cut with an ellipsis.
QString PictureShownText(const QString &text);

struct PictureCell
{
    enum class Shape {
        Wire, // I, or an empty gate: bare wire
        Box, // one of the other gate names
        Control, // Cntr: a filled dot
        Unknown, // a text Run defaults to I: a dashed box holding it
    };
    Shape shape = Shape::Wire;
    QString text; // the name, or the text as written, as shown
    QString phase; // as shown under the cell; empty when nothing is
    bool refused = false; // a phase Run refuses or cannot read, shown in red
};

// Where a Cntr's vertical line runs in a step: between the wires of the
// highest and the lowest qubit whose cell is not I.
struct PictureLink
{
    int highQubit = 0;
    int lowQubit = 0;
};

struct CircuitPicture
{
    QString name; // the circuit file's name, for the title
    int qubits = 0;
    int steps = 0;
    QList<int> states; // RegisterTable indexes as Run chooses them, qubit 0 first
    QList<PictureCell> cells; // row-major, qubit 0 first
    QList<std::optional<PictureLink>> links; // one per step
    // The message Run would show for each refused phase, in Run's order.
    QStringList problems;

    const PictureCell &cell(int qubit, int step) const
    {
        return cells[qsizetype(qubit) * steps + step];
    }
};

// Where each part of the drawing lies, in the SVG's units. Qubit n - 1 is
// the top wire; every step has the same width.
class PictureLayout
{
public:
    explicit PictureLayout(const CircuitPicture &picture);

    QSize size() const { return m_size; }
    double wireLeft() const { return m_wireLeft; }
    double wireRight() const { return m_wireLeft + m_steps * m_columnWidth; }
    double columnWidth() const { return m_columnWidth; }
    double columnCentre(int step) const { return m_wireLeft + (step + 0.5) * m_columnWidth; }
    double wireY(int qubit) const;
    // Where ink of each part may lie; null when the part is not drawn.
    QRectF labelRect(int qubit) const;
    QRectF markRect(int qubit, int step) const; // the box or the dot
    QRectF phaseRect(int qubit, int step) const;

    static double textWidth(const QString &text, double fontSize);

private:
    const CircuitPicture &m_picture;
    int m_steps;
    double m_labelWidth = 0;
    double m_wireLeft = 0;
    double m_columnWidth = 0;
    QSize m_size;
};

enum class PictureFormat { Svg, Png, Tex };

// The format an output path's extension asks for (any case); none for
// another extension.
std::optional<PictureFormat> PictureFormatOf(const QString &path);
// The circuit file's path with its extension replaced by ".svg".
QString DefaultPicturePath(const QString &circuitPath);

QByteArray PictureSvg(const CircuitPicture &picture);
// A quantikz environment, one row per wire, from qubit n - 1 down.
QByteArray PictureTex(const CircuitPicture &picture);
