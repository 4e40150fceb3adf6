/*
 * Writes a circuit picture as SVG text. The shapes from the layout are sorted into strokes, dots
 * and texts, and each kind goes into a group that carries the attributes its members share, so a
 * single element names only what differs. The order of the groups is the order of painting:
 * background, strokes, dots, then texts. Numbers pass through one formatter, which the PDF writer
 * also uses for its page size and opacities.
 */
#include "circuit/PictureSvg.h"

#include "circuit/PictureLayout.h"

#include <functional>
#include <map>

namespace {

using Kind = PictureShape::Kind;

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

// "#rrggbb", and the opacity apart when the colour has one.
QString svgFill(quint32 argb)
{
    // Padded to six hex digits, so that pure blue gives "#0000ff". An alpha of 128 becomes an
    // opacity of 0.5.
    QString fill = QStringLiteral(" fill=\"#%1\"").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    const quint32 alpha = argb >> 24;
    if (alpha != 0xFF)
        fill += QStringLiteral(" fill-opacity=\"%1\"").arg(PictureNumber(alpha / 255.0));
    return fill;
}

QString svgShape(const PictureShape &shape)
{
    const auto n = PictureNumber;
    switch (shape.kind) {
    case Kind::Line:
        return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
            .arg(n(shape.line.x1()), n(shape.line.y1()), n(shape.line.x2()), n(shape.line.y2()));
    case Kind::Box:
    case Kind::DashedBox:
        return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5/>\n")
            .arg(n(shape.rect.x()), n(shape.rect.y()), n(shape.rect.width()),
                 n(shape.rect.height()),
                 shape.kind == Kind::DashedBox ? QStringLiteral(" stroke-dasharray=\"4 3\"")
                                               : QString());
    case Kind::Dot:
    case Kind::Ring:
        return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>\n")
            .arg(n(shape.rect.center().x()), n(shape.rect.center().y()), n(shape.rect.width() / 2));
    case Kind::Text:
        break;
    }
    // A centred text names no anchor, because the group around it already sets "middle".
    const QString anchor = shape.anchor == PictureShape::Anchor::Start
        ? QStringLiteral(" text-anchor=\"start\"")
        : shape.anchor == PictureShape::Anchor::End ? QStringLiteral(" text-anchor=\"end\"")
                                                    : QString();
    // All the arguments are put in at once, so a "%1" within the text itself is not taken for a
    // placeholder.
    return QStringLiteral("<text x=\"%1\" y=\"%2\"%3%4>%5</text>\n")
        .arg(n(shape.at.x()), n(shape.at.y()), anchor,
             shape.red ? QStringLiteral(" fill=\"red\"") : QString(), xmlEscaped(shape.text));
}

QString textGroup(double fontSize, const QString &texts)
{
    if (texts.isEmpty())
        return QString();
    // The size is filled in before the texts are added, which keeps any percent signs in them
    // untouched.
    return QStringLiteral("<g font-family=\"sans-serif\" font-size=\"%1\" fill=\"black\" "
                          "text-anchor=\"middle\">\n")
               .arg(PictureNumber(fontSize))
        + texts + QStringLiteral("</g>\n");
}

} // namespace

QString PictureNumber(double value)
{
    // The two decimals are always there at first, so trimming zeros stops at the point at the
    // latest: "100.00" becomes "100." and then "100". A small negative value such as -0.001 ends
    // as "-0", which is turned into "0".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QByteArray PictureSvg(const CircuitPicture &picture, const PictureOptions &options)
{
    const PictureDrawing drawing(picture, options);
    const PictureLayout layout(drawing);
    const QString width = PictureNumber(layout.size().width());
    const QString height = PictureNumber(layout.size().height());

    QString strokes;
    QString dots;
    // One group of texts for each font size, largest first.
    std::map<double, QString, std::greater<>> texts;
    // Sorting by kind keeps the shapes' order within each group. Lines, boxes and rings all fall
    // under the default, as they are stroked and not filled.
    for (const PictureShape &shape : PictureShapes(layout)) {
        switch (shape.kind) {
        case Kind::Dot:
            dots += svgShape(shape);
            break;
        case Kind::Text:
            // Fonts of equal size share a group, since the key is the size and not the font.
            texts[PictureFontSize(shape.font)] += svgShape(shape);
            break;
        default:
            strokes += svgShape(shape);
        }
    }

    // The viewBox repeats the width and height, so one unit of the layout is one pixel of the
    // picture.
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                                 "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                                 "xml:space=\"preserve\">\n")
                      .arg(width, height);
    svg += QStringLiteral("<title>%1</title>\n").arg(xmlEscaped(drawing.name()));
    // Comes before the groups, as SVG paints in document order and a later rectangle would cover
    // the drawing.
    if (options.background) {
        svg += QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\"%3/>\n")
                   .arg(width, height, svgFill(*options.background));
    }
    svg += QStringLiteral("<g fill=\"none\" stroke=\"black\" stroke-width=\"%1\">\n")
               .arg(PictureNumber(kPictureStrokeWidth))
        + strokes + QStringLiteral("</g>\n");
    if (!dots.isEmpty())
        svg += QStringLiteral("<g fill=\"black\">\n") + dots + QStringLiteral("</g>\n");
    for (const auto &[size, group] : texts)
        svg += textGroup(size, group);
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}
