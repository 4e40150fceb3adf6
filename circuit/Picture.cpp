#include "circuit/Picture.h"

#include "circuit/Vocabularies.h"
#include "text/IntegerText.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using Shape = PictureCell::Shape;

// The drawing's measures, in SVG units (pixels at the SVG's own size).
constexpr double kMargin = 8;
constexpr double kLabelFont = 13;
constexpr double kGateFont = 13;
constexpr double kPhaseFont = 11;
constexpr double kLabelGap = 8; // between a label and its wire
constexpr double kRowHeight = 52;
constexpr double kFirstWire = kMargin + 12; // the top wire, below the top box's edge
constexpr double kBelowLastWire = 27; // room for a phase under the bottom wire
constexpr double kBoxHeight = 24;
constexpr double kBoxMinWidth = 40;
constexpr double kBoxPadding = 12;
constexpr double kColumnMinWidth = 56;
constexpr double kColumnPadding = 12;
constexpr double kDotRadius = 4;
constexpr double kTextBaseline = 5; // below the wire, so a name sits centred on it
constexpr double kPhaseBaseline = 24; // below the wire, under the box
// A text's ink, from its baseline, in font sizes; the larger of the two sans
// fonts Debian offers.
constexpr double kAscent = 0.93;
constexpr double kDescent = 0.24;
// Texts longer than this are cut, with an ellipsis, so a column stays readable.
constexpr qsizetype kShownLength = 24;

const QString kRed = QStringLiteral("red");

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

double ceilToEven(double value)
{
    return 2 * std::ceil(value / 2);
}

QString hexByte(ushort value)
{
    return QStringLiteral("\\x") + QString::number(value, 16).rightJustified(2, u'0').toUpper();
}

// Control characters become \xNN, so every character of a text can be seen and
// the SVG stays valid XML.
QString visibleText(const QString &text)
{
    QString shown;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += hexByte(u);
        else
            shown += ch;
    }
    return shown;
}

} // namespace

QString PictureShownText(const QString &text)
{
    QString shown = visibleText(text);
    if (shown.size() > kShownLength)
        shown = shown.left(kShownLength - 1) + QChar(0x2026);
    return shown;
}

namespace {

// "2", or "2: |1>" for a qubit with an initial state.
QString label(const CircuitPicture &picture, int qubit)
{
    QString text = IntToStr(qubit);
    const int state = picture.states[qubit];
    if (state > 0)
        text += QStringLiteral(": ") + QString(RegisterTable[std::size_t(state)].text);
    return text;
}

double boxWidth(const PictureCell &cell)
{
    return std::max(kBoxMinWidth,
                    ceilToEven(PictureLayout::textWidth(cell.text, kGateFont) + kBoxPadding));
}

bool hasBox(const PictureCell &cell)
{
    return cell.shape == Shape::Box || cell.shape == Shape::Unknown;
}

// Numbers as the C locale writes them, without trailing zeros.
QString number(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString xmlEscaped(const QString &text)
{
    QString escaped;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

// A text for LaTeX's text mode: every character it treats specially spelled
// out, the rest as UTF-8.
QString texEscaped(const QString &text)
{
    QString escaped;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\textbackslash{}");
            break;
        case u'{':
        case u'}':
        case u'$':
        case u'&':
        case u'#':
        case u'_':
        case u'%':
            escaped += QLatin1Char('\\') + ch;
            break;
        case u'^':
            escaped += QStringLiteral("\\textasciicircum{}");
            break;
        case u'~':
            escaped += QStringLiteral("\\textasciitilde{}");
            break;
        case u'<':
            escaped += QStringLiteral("\\textless{}");
            break;
        case u'>':
            escaped += QStringLiteral("\\textgreater{}");
            break;
        case u'|':
            escaped += QStringLiteral("\\textbar{}");
            break;
        case u' ':
            escaped += QLatin1Char('~'); // kept, however many
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

// The vertical line of a step, as segments from top to bottom: it stops at
// every box and phase in its way, so it never crosses a text.
QList<std::pair<double, double>> linkSegments(const CircuitPicture &picture,
                                              const PictureLayout &layout, int step,
                                              const PictureLink &link)
{
    QList<std::pair<double, double>> gaps;
    for (int q = link.highQubit; q >= link.lowQubit; --q) {
        const QRectF mark = layout.markRect(q, step);
        if (hasBox(picture.cell(q, step)))
            gaps << std::pair {mark.top(), mark.bottom()};
        const QRectF phase = layout.phaseRect(q, step);
        if (!phase.isNull() && q > link.lowQubit)
            gaps << std::pair {std::floor(phase.top()) - 1, std::ceil(phase.bottom()) + 1};
    }
    std::sort(gaps.begin(), gaps.end());
    QList<std::pair<double, double>> segments;
    double from = layout.wireY(link.highQubit);
    const double to = layout.wireY(link.lowQubit);
    for (const auto &[top, bottom] : gaps) {
        if (top > from)
            segments << std::pair {from, std::min(top, to)};
        from = std::max(from, bottom);
    }
    if (from < to)
        segments << std::pair {from, to};
    return segments;
}

// A wire from left to right, stopping at the boxes on it.
QList<std::pair<double, double>> wireSegments(const CircuitPicture &picture,
                                              const PictureLayout &layout, int qubit)
{
    QList<std::pair<double, double>> segments;
    double from = layout.wireLeft();
    for (int c = 0; c < picture.steps; ++c) {
        if (!hasBox(picture.cell(qubit, c)))
            continue;
        const QRectF box = layout.markRect(qubit, c);
        segments << std::pair {from, box.left()};
        from = box.right();
    }
    if (from < layout.wireRight())
        segments << std::pair {from, layout.wireRight()};
    return segments;
}

QString svgLine(double x1, double y1, double x2, double y2)
{
    return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
        .arg(number(x1), number(y1), number(x2), number(y2));
}

QString svgText(double x, double y, const QString &text, const QString &attributes = QString())
{
    return QStringLiteral("<text x=\"%1\" y=\"%2\"%3>%4</text>\n")
        .arg(number(x), number(y), attributes, xmlEscaped(text));
}

QString texGateContent(const PictureCell &cell)
{
    QString name = cell.shape == Shape::Unknown
        ? QStringLiteral("\\mbox{%1}").arg(texEscaped(cell.text))
        : QStringLiteral("\\mathrm{%1}").arg(cell.text);
    if (cell.phase.isEmpty())
        return name;
    const QString phase = cell.refused
        ? QStringLiteral("\\textcolor{red}{\\mbox{%1}}").arg(texEscaped(cell.phase))
        : cell.phase;
    return QStringLiteral("\\begin{array}{c}%1\\\\ %2\\end{array}").arg(name, phase);
}

// A phase shown under a dot or a bare wire: a label of the cell's node, its
// text in an \mbox (quantikz takes neither $ there nor, unboxed, a minus sign).
QString texPhaseLabel(const PictureCell &cell)
{
    const QString text = cell.refused
        ? QStringLiteral("\\textcolor{red}{%1}").arg(texEscaped(cell.phase))
        : QStringLiteral("\\ensuremath{%1}").arg(cell.phase);
    return QStringLiteral("label={below:\\mbox{%1}}").arg(text);
}

QString texCell(const CircuitPicture &picture, int qubit, int step)
{
    const PictureCell &cell = picture.cell(qubit, step);
    switch (cell.shape) {
    case Shape::Wire:
        if (cell.phase.isEmpty())
            return QStringLiteral("\\qw");
        return QStringLiteral("|[%1]| {} \\qw").arg(texPhaseLabel(cell));
    case Shape::Box:
        return QStringLiteral("\\gate{%1}").arg(texGateContent(cell));
    case Shape::Unknown:
        return QStringLiteral("\\gate[style={dashed}]{%1}").arg(texGateContent(cell));
    case Shape::Control:
        break;
    }
    // Rows run downwards in TeX, from qubit n - 1; a Cntr reaches every other
    // joined cell of its step: up with \ctrl, and down with \ctrl or \vqw.
    QStringList lines;
    if (const auto &link = picture.links[step]) {
        if (qubit < link->highQubit)
            lines << IntToStr(qubit - link->highQubit);
        if (qubit > link->lowQubit)
            lines << IntToStr(qubit - link->lowQubit);
    }
    if (cell.phase.isEmpty() && !lines.isEmpty()) {
        QString text = QStringLiteral("\\ctrl{%1}").arg(lines.takeFirst());
        for (const QString &k : std::as_const(lines))
            text += QStringLiteral(" \\vqw{%1}").arg(k);
        return text;
    }
    QString text = cell.phase.isEmpty()
        ? QStringLiteral("\\control{}")
        : QStringLiteral("\\control[%1]{}").arg(texPhaseLabel(cell));
    for (const QString &k : std::as_const(lines))
        text += QStringLiteral(" \\vqw{%1}").arg(k);
    return text;
}

QString texLabel(const CircuitPicture &picture, int qubit)
{
    const int state = picture.states[qubit];
    if (state == 0)
        return IntToStr(qubit);
    return QStringLiteral("%1: $|%2\\rangle$")
        .arg(IntToStr(qubit), QString(RegisterTable[std::size_t(state)].token));
}

} // namespace

PictureLayout::PictureLayout(const CircuitPicture &picture)
    : m_picture(picture)
    , m_steps(picture.steps)
{
    for (int q = 0; q < picture.qubits; ++q)
        m_labelWidth = std::max(m_labelWidth, textWidth(label(picture, q), kLabelFont));
    m_wireLeft = std::ceil(kMargin + m_labelWidth + kLabelGap);

    double content = 0;
    for (const PictureCell &cell : picture.cells) {
        if (hasBox(cell))
            content = std::max(content, boxWidth(cell));
        if (!cell.phase.isEmpty())
            content = std::max(content, textWidth(cell.phase, kPhaseFont));
    }
    m_columnWidth = std::max(kColumnMinWidth, ceilToEven(content + kColumnPadding));

    const double height = picture.qubits > 0
        ? kFirstWire + (picture.qubits - 1) * kRowHeight + kBelowLastWire + kMargin
        : 2 * kMargin;
    m_size = QSize(int(std::ceil(wireRight() + kMargin)), int(height));
}

double PictureLayout::wireY(int qubit) const
{
    return kFirstWire + (m_picture.qubits - 1 - qubit) * kRowHeight;
}

double PictureLayout::textWidth(const QString &text, double fontSize)
{
    int units = 0;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        units += u >= 32 && u < 127 ? kAsciiWidths[u - 32] : kOtherWidth;
    }
    return units * fontSize / 1000;
}

QRectF PictureLayout::labelRect(int qubit) const
{
    const double width = textWidth(label(m_picture, qubit), kLabelFont);
    const double baseline = wireY(qubit) + kTextBaseline;
    return QRectF(m_wireLeft - kLabelGap - width, baseline - kAscent * kLabelFont, width,
                  (kAscent + kDescent) * kLabelFont);
}

QRectF PictureLayout::markRect(int qubit, int step) const
{
    const PictureCell &cell = m_picture.cell(qubit, step);
    const double x = columnCentre(step);
    const double y = wireY(qubit);
    if (cell.shape == Shape::Control)
        return QRectF(x - kDotRadius, y - kDotRadius, 2 * kDotRadius, 2 * kDotRadius);
    if (!hasBox(cell))
        return QRectF();
    const double width = boxWidth(cell);
    return QRectF(x - width / 2, y - kBoxHeight / 2, width, kBoxHeight);
}

QRectF PictureLayout::phaseRect(int qubit, int step) const
{
    const PictureCell &cell = m_picture.cell(qubit, step);
    if (cell.phase.isEmpty())
        return QRectF();
    const double width = textWidth(cell.phase, kPhaseFont);
    const double baseline = wireY(qubit) + kPhaseBaseline;
    return QRectF(columnCentre(step) - width / 2, baseline - kAscent * kPhaseFont, width,
                  (kAscent + kDescent) * kPhaseFont);
}

std::optional<PictureFormat> PictureFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("tex"))
        return PictureFormat::Tex;
    return std::nullopt;
}

QString DefaultPicturePath(const QString &circuitPath)
{
    const QString suffix = QFileInfo(circuitPath).suffix();
    if (suffix.isEmpty())
        return circuitPath + QStringLiteral(".svg");
    return circuitPath.left(circuitPath.size() - suffix.size()) + QStringLiteral("svg");
}

QByteArray PictureSvg(const CircuitPicture &picture)
{
    const PictureLayout layout(picture);
    const QString width = number(layout.size().width());
    const QString height = number(layout.size().height());

    QString lines;
    QString boxes;
    QString dots;
    QString names;
    QString phases;
    for (int q = picture.qubits - 1; q >= 0; --q) {
        const double y = layout.wireY(q);
        for (const auto &[from, to] : wireSegments(picture, layout, q))
            lines += svgLine(from, y, to, y);
        names += svgText(layout.wireLeft() - kLabelGap, y + kTextBaseline, label(picture, q),
                         QStringLiteral(" text-anchor=\"end\""));
        for (int c = 0; c < picture.steps; ++c) {
            const PictureCell &cell = picture.cell(q, c);
            const QRectF mark = layout.markRect(q, c);
            const double x = layout.columnCentre(c);
            if (hasBox(cell)) {
                boxes += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5/>\n")
                             .arg(number(mark.x()), number(mark.y()), number(mark.width()),
                                  number(mark.height()),
                                  cell.shape == Shape::Unknown
                                      ? QStringLiteral(" stroke-dasharray=\"4 3\"")
                                      : QString());
                names += svgText(x, y + kTextBaseline, cell.text);
            } else if (cell.shape == Shape::Control) {
                dots += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>\n")
                            .arg(number(x), number(y), number(kDotRadius));
            }
            if (!cell.phase.isEmpty()) {
                phases
                    += svgText(x, y + kPhaseBaseline, cell.phase,
                               cell.refused ? QStringLiteral(" fill=\"%1\"").arg(kRed) : QString());
            }
        }
    }
    for (int c = 0; c < picture.steps; ++c) {
        if (const auto &link = picture.links[c]) {
            const double x = layout.columnCentre(c);
            for (const auto &[from, to] : linkSegments(picture, layout, c, *link))
                lines += svgLine(x, from, x, to);
        }
    }

    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                                 "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                                 "xml:space=\"preserve\">\n")
                      .arg(width, height);
    svg += QStringLiteral("<title>%1</title>\n").arg(xmlEscaped(visibleText(picture.name)));
    svg += QStringLiteral("<g fill=\"none\" stroke=\"black\" stroke-width=\"1.5\">\n") + lines
        + boxes + QStringLiteral("</g>\n");
    if (!dots.isEmpty())
        svg += QStringLiteral("<g fill=\"black\">\n") + dots + QStringLiteral("</g>\n");
    svg += QStringLiteral("<g font-family=\"sans-serif\" font-size=\"%1\" fill=\"black\" "
                          "text-anchor=\"middle\">\n")
               .arg(number(kGateFont))
        + names + QStringLiteral("</g>\n");
    if (!phases.isEmpty()) {
        svg += QStringLiteral("<g font-family=\"sans-serif\" font-size=\"%1\" fill=\"black\" "
                              "text-anchor=\"middle\">\n")
                   .arg(number(kPhaseFont))
            + phases + QStringLiteral("</g>\n");
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QByteArray PictureTex(const CircuitPicture &picture)
{
    QString tex = QStringLiteral("% %1, drawn by calvex; needs \\usepackage{quantikz}\n")
                      .arg(visibleText(picture.name));
    tex += QStringLiteral("\\begin{quantikz}\n");
    for (int q = picture.qubits - 1; q >= 0; --q) {
        QStringList cells {QStringLiteral("\\lstick{%1}").arg(texLabel(picture, q))};
        for (int c = 0; c < picture.steps; ++c)
            cells << texCell(picture, q, c);
        cells << QStringLiteral("\\qw");
        tex += cells.join(QStringLiteral(" & "));
        tex += q > 0 ? QStringLiteral(" \\\\\n") : QStringLiteral("\n");
    }
    tex += QStringLiteral("\\end{quantikz}\n");
    return tex.toUtf8();
}
