#include "circuit/PicturePdf.h"

#include "circuit/PictureLayout.h"
#include "circuit/PictureSvg.h"
#include "text/TextCodec.h"

#include <QHash>

#include <array>

namespace {

using Kind = PictureShape::Kind;

// SVG units are pixels at 96 dots per inch, PDF's points at 72.
constexpr double kPointsPerUnit = 0.75;
// A circle's quarter as a Bézier curve: the control points' distance.
constexpr double kCircleKappa = 0.5523;

// Helvetica's advance widths, in thousandths of the font size, for the bytes
// 0x20 to 0xFF of WinAnsiEncoding (the code page the circuit's texts are in);
// 0 where the code page has no character.
constexpr std::array<int, 224> kHelveticaWidths = {
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278, //
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556, //
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778, //
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556, //
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556, //
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 0, //
    556,  0,   222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 0,   611, 0, //
    0,    222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  0,   500, 667, //
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333, //
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611, //
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278, //
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611, //
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278, //
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500, //
};

// The two characters of the drawing that WinAnsiEncoding lacks, from Symbol.
struct SymbolGlyph
{
    char16_t unicode;
    char code;
    int width;
};
constexpr std::array<SymbolGlyph, 2> kSymbolGlyphs = {{
    {0x2212, '\x2D', 549}, // minus
    {0x27E9, '\xF1', 329}, // angleright
}};

// A text cut into runs of one font each, as bytes of that font's encoding.
struct TextRun
{
    bool symbol = false;
    QByteArray bytes;
};

uchar winAnsiByte(QChar ch)
{
    static const QHash<char16_t, uchar> bytes = [] {
        QHash<char16_t, uchar> table;
        for (int b = 0x20; b < 0x100; ++b) {
            if (b != 0x7F && kHelveticaWidths[std::size_t(b - 0x20)] != 0)
                table.insert(TextCodec::decode(QByteArray(1, char(b))).at(0).unicode(), uchar(b));
        }
        return table;
    }();
    return bytes.value(ch.unicode(), uchar('?'));
}

QList<TextRun> textRuns(const QString &text, double &width)
{
    QList<TextRun> runs;
    int units = 0;
    for (const QChar ch : text) {
        const SymbolGlyph *glyph = nullptr;
        for (const SymbolGlyph &g : kSymbolGlyphs) {
            if (g.unicode == ch.unicode())
                glyph = &g;
        }
        if (runs.isEmpty() || runs.back().symbol != (glyph != nullptr))
            runs.append(TextRun {glyph != nullptr, QByteArray()});
        if (glyph) {
            runs.back().bytes += glyph->code;
            units += glyph->width;
        } else if (!ch.isLowSurrogate()) {
            const uchar b = winAnsiByte(ch);
            runs.back().bytes += char(b);
            units += kHelveticaWidths[std::size_t(b - 0x20)];
        }
    }
    width = units / 1000.0;
    return runs;
}

QByteArray n(double value)
{
    return PictureNumber(value).toLatin1();
}

QByteArray colour(quint32 rgb, const char *op)
{
    return n(((rgb >> 16) & 0xFF) / 255.0) + ' ' + n(((rgb >> 8) & 0xFF) / 255.0) + ' '
        + n((rgb & 0xFF) / 255.0) + ' ' + op + '\n';
}

QByteArray circle(const QRectF &rect)
{
    const double cx = rect.center().x();
    const double cy = rect.center().y();
    const double r = rect.width() / 2;
    const double k = r * kCircleKappa;
    QByteArray path = n(cx + r) + ' ' + n(cy) + " m\n";
    const auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        path
            += n(x1) + ' ' + n(y1) + ' ' + n(x2) + ' ' + n(y2) + ' ' + n(x3) + ' ' + n(y3) + " c\n";
    };
    curve(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    curve(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    curve(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    curve(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    return path;
}

QByteArray textOperators(const PictureShape &shape)
{
    const double size = PictureFontSize(shape.font);
    double width = 0;
    const QList<TextRun> runs = textRuns(shape.text, width);
    double x = shape.at.x();
    if (shape.anchor == PictureShape::Anchor::Middle)
        x -= width * size / 2;
    else if (shape.anchor == PictureShape::Anchor::End)
        x -= width * size;
    // The page is drawn upside down (the SVG's y runs downwards): the text
    // matrix turns each text upright again.
    QByteArray ops = QByteArrayLiteral("BT\n") + (shape.red ? "1 0 0 rg\n" : "") + "1 0 0 -1 "
        + n(x) + ' ' + n(shape.at.y()) + " Tm\n";
    for (const TextRun &run : runs) {
        ops += (run.symbol ? "/F2 " : "/F1 ") + n(size) + " Tf\n<" + run.bytes.toHex().toUpper()
            + "> Tj\n";
    }
    ops += shape.red ? "ET\n0 g\n" : "ET\n";
    return ops;
}

QByteArray content(const PictureLayout &layout, const PictureOptions &options)
{
    const QSize size = layout.size();
    QByteArray ops = n(kPointsPerUnit) + " 0 0 " + n(-kPointsPerUnit) + " 0 "
        + n(size.height() * kPointsPerUnit) + " cm\n";
    if (options.background) {
        if ((*options.background >> 24) != 0xFF)
            ops += "/Background gs\n";
        ops += colour(*options.background, "rg") + "0 0 " + n(size.width()) + ' ' + n(size.height())
            + " re\nf\n";
        if ((*options.background >> 24) != 0xFF)
            ops += "/Opaque gs\n";
    }
    ops += "0 G\n0 g\n" + n(kPictureStrokeWidth) + " w\n";
    bool dashed = false;
    for (const PictureShape &shape : PictureShapes(layout)) {
        if ((shape.kind == Kind::DashedBox) != dashed) {
            dashed = !dashed;
            ops += dashed ? "[4 3] 0 d\n" : "[] 0 d\n";
        }
        switch (shape.kind) {
        case Kind::Line:
            ops += n(shape.line.x1()) + ' ' + n(shape.line.y1()) + " m\n" + n(shape.line.x2()) + ' '
                + n(shape.line.y2()) + " l\nS\n";
            break;
        case Kind::Box:
        case Kind::DashedBox:
            ops += n(shape.rect.x()) + ' ' + n(shape.rect.y()) + ' ' + n(shape.rect.width()) + ' '
                + n(shape.rect.height()) + " re\nS\n";
            break;
        case Kind::Ring:
            ops += circle(shape.rect) + "S\n";
            break;
        case Kind::Dot:
            ops += circle(shape.rect) + "f\n";
            break;
        case Kind::Text:
            ops += textOperators(shape);
            break;
        }
    }
    return ops;
}

// A text string of the document's information: UTF-16, big-endian, marked so.
QByteArray pdfTextString(const QString &text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar ch : text) {
        bytes += char(ch.unicode() >> 8);
        bytes += char(ch.unicode() & 0xFF);
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

} // namespace

QByteArray PicturePdf(const CircuitPicture &picture, const PictureOptions &options)
{
    const PictureDrawing drawing(picture, options);
    const PictureLayout layout(drawing);
    const QByteArray stream = content(layout, options);
    const QByteArray width = n(layout.size().width() * kPointsPerUnit);
    const QByteArray height = n(layout.size().height() * kPointsPerUnit);
    const quint32 alpha = options.background ? *options.background >> 24 : 0xFF;

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height
            + "] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> /ExtGState << /Background 7 0 R "
              "/Opaque 8 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>",
        "<< /Type /ExtGState /ca " + n(alpha / 255.0) + " >>",
        "<< /Type /ExtGState /ca 1 >>",
        "<< /Title " + pdfTextString(drawing.name()) + " /Creator (calvex) >>",
    };
    QByteArray pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R /Info 9 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
