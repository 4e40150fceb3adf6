#include "circuit/PictureLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The drawing's measures, in SVG units.
constexpr double kMargin = 8;
constexpr double kLabelFont = 13;
constexpr double kGateFont = 13;
constexpr double kPhaseFont = 11;
constexpr double kLabelGap = 8; // between a label and its wire
constexpr double kRowHeight = 52;
constexpr double kReach = 20; // how far a box with a phase reaches above and below its wire
constexpr double kBoxHeight = 24;
constexpr double kPhaseBoxHeight = 38; // a name over its phase
constexpr double kBoxMinWidth = 40;
constexpr double kBoxPadding = 12;
constexpr double kColumnMinWidth = 56;
constexpr double kColumnPadding = 12;
constexpr double kDotRadius = 4;
constexpr double kTargetRadius = 8;
constexpr double kTextBaseline = 5; // below the wire, so a name sits centred on it
constexpr double kNameOverPhase = -3; // a name's baseline over its phase in a box
constexpr double kPhaseInBox = 12; // a phase's baseline in a box
// A phase beside a mark: right of the step's line, clear of the circled
// plus, and below the wire.
constexpr double kBesideLeft = kTargetRadius + 3;
constexpr double kBesideBaseline = 15;
// A text's ink, from its baseline, in font sizes; the larger of the two sans
// fonts Debian offers.
constexpr double kAscent = 0.93;
constexpr double kDescent = 0.24;

// Advance widths of the printable ASCII characters in thousandths of the font
// size: the larger of DejaVu Sans and Liberation Sans, either of which a
// generic sans-serif family is on Debian. Sizes come from this table, never
// from the fonts of the machine, so the SVG is the same everywhere.
constexpr std::array<int, 95> kAsciiWidths
    = {318,  401, 460, 838, 637, 951, 780, 275, 391, 391, 500, 838, 318, 361, 318, 337, //
       637,  637, 637, 637, 637, 637, 637, 637, 637, 637, 337, 337, 838, 838, 838, 557, //
       1016, 685, 687, 723, 771, 667, 611, 778, 752, 295, 500, 667, 558, 863, 749, 788, //
       667,  788, 723, 667, 611, 732, 685, 989, 686, 667, 686, 391, 337, 391, 838, 557, //
       500,  613, 635, 550, 635, 616, 353, 635, 634, 278, 278, 580, 278, 975, 634, 612, //
       635,  635, 412, 521, 393, 634, 592, 818, 592, 592, 525, 637, 337, 637, 838};
constexpr int kOtherWidth = 1000; // any other character, generously

// The width of a character outside ASCII: the code page's characters wider
// than kOtherWidth in either font (all in DejaVu Sans) have their own.
int otherWidth(char16_t u)
{
    switch (u) {
    case 0x2030: // per mille sign
        return 1342;
    case 0x0152: // capital ligature OE
        return 1070;
    case 0x0153: // small ligature oe
        return 1023;
    default:
        return kOtherWidth;
    }
}

double ceilToEven(double value)
{
    return 2 * std::ceil(value / 2);
}

QRectF inkRect(double x, double baseline, double width, double fontSize,
               PictureShape::Anchor anchor)
{
    const double left = anchor == PictureShape::Anchor::Start ? x
        : anchor == PictureShape::Anchor::End                 ? x - width
                                                              : x - width / 2;
    return QRectF(left, baseline - kAscent * fontSize, width, (kAscent + kDescent) * fontSize);
}

double boxWidth(const DrawnCell &cell)
{
    double content = PictureLayout::textWidth(cell.text, kGateFont);
    if (cell.phasePlace() == PicturePhasePlace::InBox)
        content = std::max(content, PictureLayout::textWidth(cell.phase, kPhaseFont));
    return std::max(kBoxMinWidth, ceilToEven(content + kBoxPadding));
}

// How much of its step a cell needs, centred on the step's line.
double cellWidth(const DrawnCell &cell)
{
    double width = cell.hasBox() ? boxWidth(cell) : 2 * kTargetRadius;
    if (cell.phasePlace() == PicturePhasePlace::Beside)
        width
            = std::max(width, 2 * (kBesideLeft + PictureLayout::textWidth(cell.phase, kPhaseFont)));
    return width;
}

PictureShape text(PictureShape::Font font, QPointF at, PictureShape::Anchor anchor,
                  const QString &content, bool red = false)
{
    PictureShape shape;
    shape.kind = PictureShape::Kind::Text;
    shape.font = font;
    shape.at = at;
    shape.anchor = anchor;
    shape.text = content;
    shape.red = red;
    const double size = PictureFontSize(font);
    shape.rect = inkRect(at.x(), at.y(), PictureLayout::textWidth(content, size), size, anchor);
    return shape;
}

PictureShape line(double x1, double y1, double x2, double y2)
{
    PictureShape shape;
    shape.kind = PictureShape::Kind::Line;
    shape.line = QLineF(x1, y1, x2, y2);
    return shape;
}

PictureShape outline(PictureShape::Kind kind, const QRectF &rect)
{
    PictureShape shape;
    shape.kind = kind;
    shape.rect = rect;
    return shape;
}

// A wire from left to right, stopping at the boxes on it.
void addWire(QList<PictureShape> &shapes, const PictureLayout &layout, int row)
{
    const double y = layout.wireY(row);
    double from = layout.wireLeft();
    for (int s = 0; s < layout.drawing().steps(); ++s) {
        if (!layout.drawing().cell(row, s).hasBox())
            continue;
        const QRectF box = layout.markRect(row, s);
        shapes << line(from, y, box.left(), y);
        from = box.right();
    }
    if (from < layout.wireRight())
        shapes << line(from, y, layout.wireRight(), y);
}

// A step's line from its top row to its bottom row, stopping at the boxes
// it joins; a box it does not join is never in its way, but beyond its
// ends or in the step's other column.
void addLink(QList<PictureShape> &shapes, const PictureLayout &layout, int step,
             const DrawnLink &link)
{
    const double x = layout.columnCentre(layout.drawing().linkColumn(step));
    double from = layout.wireY(link.topRow);
    for (int r = link.topRow; r <= link.bottomRow; ++r) {
        if (!layout.drawing().cell(r, step).hasBox()
            || layout.drawing().column(r, step) != layout.drawing().linkColumn(step))
            continue;
        const QRectF box = layout.markRect(r, step);
        if (box.top() > from)
            shapes << line(x, from, x, box.top());
        from = std::max(from, box.bottom());
    }
    const double to = layout.wireY(link.bottomRow);
    if (from < to)
        shapes << line(x, from, x, to);
}

} // namespace

double PictureFontSize(PictureShape::Font font)
{
    switch (font) {
    case PictureShape::Font::Label:
        return kLabelFont;
    case PictureShape::Font::Gate:
        return kGateFont;
    case PictureShape::Font::Phase:
        break;
    }
    return kPhaseFont;
}

PictureLayout::PictureLayout(const PictureDrawing &drawing)
    : m_drawing(drawing)
{
    double labelWidth = 0;
    for (int r = 0; r < drawing.rows(); ++r)
        labelWidth = std::max(labelWidth, textWidth(drawing.label(r).text, kLabelFont));
    m_wireLeft = std::ceil(kMargin + labelWidth + kLabelGap);

    double content = 0;
    for (int r = 0; r < drawing.rows(); ++r) {
        for (int s = 0; s < drawing.steps(); ++s)
            content = std::max(content, cellWidth(drawing.cell(r, s)));
    }
    m_columnWidth = std::max(kColumnMinWidth, ceilToEven(content + kColumnPadding));

    const double height = drawing.rows() > 0
        ? 2 * (kMargin + kReach) + (drawing.rows() - 1) * kRowHeight
        : 2 * kMargin;
    m_size = QSize(int(std::ceil(wireRight() + kMargin)), int(height));
}

double PictureLayout::wireY(int row) const
{
    return kMargin + kReach + row * kRowHeight;
}

double PictureLayout::textWidth(const QString &text, double fontSize)
{
    int units = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (ch.isLowSurrogate())
            continue; // counted with its high half
        units += u >= 32 && u < 127 ? kAsciiWidths[u - 32] : otherWidth(u);
    }
    return units * fontSize / 1000;
}

QRectF PictureLayout::labelRect(int row) const
{
    const QString &label = m_drawing.label(row).text;
    return inkRect(m_wireLeft - kLabelGap, wireY(row) + kTextBaseline, textWidth(label, kLabelFont),
                   kLabelFont, PictureShape::Anchor::End);
}

QRectF PictureLayout::markRect(int row, int step) const
{
    const DrawnCell &cell = m_drawing.cell(row, step);
    const double x = cellCentre(row, step);
    const double y = wireY(row);
    switch (cell.mark) {
    case PictureMark::Wire:
        return QRectF();
    case PictureMark::Control:
    case PictureMark::PhaseDot:
        return QRectF(x - kDotRadius, y - kDotRadius, 2 * kDotRadius, 2 * kDotRadius);
    case PictureMark::Target:
        return QRectF(x - kTargetRadius, y - kTargetRadius, 2 * kTargetRadius, 2 * kTargetRadius);
    case PictureMark::Box:
    case PictureMark::DashedBox:
        break;
    }
    const double width = boxWidth(cell);
    const double height
        = cell.phasePlace() == PicturePhasePlace::InBox ? kPhaseBoxHeight : kBoxHeight;
    return QRectF(x - width / 2, y - height / 2, width, height);
}

QRectF PictureLayout::nameRect(int row, int step) const
{
    const DrawnCell &cell = m_drawing.cell(row, step);
    if (!cell.hasBox())
        return QRectF();
    const double baseline = wireY(row)
        + (cell.phasePlace() == PicturePhasePlace::InBox ? kNameOverPhase : kTextBaseline);
    return inkRect(cellCentre(row, step), baseline, textWidth(cell.text, kGateFont), kGateFont,
                   PictureShape::Anchor::Middle);
}

QRectF PictureLayout::phaseRect(int row, int step) const
{
    const DrawnCell &cell = m_drawing.cell(row, step);
    const double width = textWidth(cell.phase, kPhaseFont);
    switch (cell.phasePlace()) {
    case PicturePhasePlace::None:
        break;
    case PicturePhasePlace::InBox:
        return inkRect(cellCentre(row, step), wireY(row) + kPhaseInBox, width, kPhaseFont,
                       PictureShape::Anchor::Middle);
    case PicturePhasePlace::Beside:
        return inkRect(cellCentre(row, step) + kBesideLeft, wireY(row) + kBesideBaseline, width,
                       kPhaseFont, PictureShape::Anchor::Start);
    }
    return QRectF();
}

QList<PictureShape> PictureShapes(const PictureLayout &layout)
{
    using Kind = PictureShape::Kind;
    using Anchor = PictureShape::Anchor;
    using Font = PictureShape::Font;
    const PictureDrawing &drawing = layout.drawing();
    QList<PictureShape> lines;
    QList<PictureShape> outlines;
    QList<PictureShape> dots;
    QList<PictureShape> texts;
    for (int r = 0; r < drawing.rows(); ++r) {
        addWire(lines, layout, r);
        const double y = layout.wireY(r);
        texts << text(Font::Label, QPointF(layout.wireLeft() - kLabelGap, y + kTextBaseline),
                      Anchor::End, drawing.label(r).text);
        for (int s = 0; s < drawing.steps(); ++s) {
            const DrawnCell &cell = drawing.cell(r, s);
            const QRectF mark = layout.markRect(r, s);
            const double x = layout.cellCentre(r, s);
            switch (cell.mark) {
            case PictureMark::Wire:
                break;
            case PictureMark::Box:
            case PictureMark::DashedBox:
                outlines << outline(cell.mark == PictureMark::Box ? Kind::Box : Kind::DashedBox,
                                    mark);
                texts << text(Font::Gate,
                              QPointF(x, layout.nameRect(r, s).bottom() - kDescent * kGateFont),
                              Anchor::Middle, cell.text);
                break;
            case PictureMark::Control:
            case PictureMark::PhaseDot:
                dots << outline(Kind::Dot, mark);
                break;
            case PictureMark::Target:
                outlines << outline(Kind::Ring, mark);
                // The plus's upright; the wire is its bar.
                lines << line(x, mark.top(), x, mark.bottom());
                break;
            }
            const QRectF phase = layout.phaseRect(r, s);
            if (!phase.isNull()) {
                const bool beside = cell.phasePlace() == PicturePhasePlace::Beside;
                texts << text(
                    Font::Phase,
                    QPointF(beside ? phase.left() : x, phase.bottom() - kDescent * kPhaseFont),
                    beside ? Anchor::Start : Anchor::Middle, cell.phase, cell.refused);
            }
        }
    }
    for (int s = 0; s < drawing.steps(); ++s) {
        if (const auto &link = drawing.link(s))
            addLink(lines, layout, s, *link);
    }
    return lines + outlines + dots + texts;
}
