/*
 * Turns a circuit picture into the bytes of a one-page PDF, assembled by hand. The picture becomes
 * a drawing, the drawing a layout and the layout a list of shapes, which are written as path and
 * text operators into one content stream. That stream is wrapped in numbered objects, followed by
 * the table of their byte offsets and the trailer. Coordinates in the stream stay in the layout's
 * units, since a matrix at its start scales and flips them. Colour, dash and opacity carry over
 * from one shape to the next, so code that changes them has to set them back.
 */
#include "circuit/PicturePdf.h"

#include "circuit/PictureLayout.h"
#include "circuit/PictureSvg.h"
#include "text/TextCodec.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cmath>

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

// The reverse of the code page: each byte that has a character is decoded once, on the first call,
// and the results are kept for later calls. A character outside the code page becomes '?', so the
// result is never below 0x20.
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

// Also sets width to the text's advance in multiples of the font size, whatever the runs' fonts. A
// U+2212 followed by "1" gives two runs and 549 + 556 = 1105 units, so a width of 1.105.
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
        // A new run starts only where the font changes, so neighbouring characters of one font
        // share a single string.
        if (runs.isEmpty() || runs.back().symbol != (glyph != nullptr))
            runs.append(TextRun {glyph != nullptr, QByteArray()});
        if (glyph) {
            runs.back().bytes += glyph->code;
            units += glyph->width;
        } else if (!ch.isLowSurrogate()) {
            // A character beyond U+FFFF comes as two surrogates. The high one has already given a
            // '?', and the low one is skipped so that it doesn't give a second.
            const uchar b = winAnsiByte(ch);
            runs.back().bytes += char(b);
            units += kHelveticaWidths[std::size_t(b - 0x20)];
        }
    }
    width = units / 1000.0;
    return runs;
}

// The content stream as it is written: numbers and operators, each followed
// by its separator, into one buffer.
class Operators
{
public:
    Operators() { m_bytes.reserve(64 * 1024); }

    // At most two decimals, without trailing zeros, never in the locale.
    Operators &number(double value)
    {
        // Rounding to whole hundredths comes before the sign is looked at, so -0.004 is written as
        // "0" and not as "-0". From there on the digits come from integers: 0.05 is 5 hundredths,
        // a whole part of 0 and a fraction of 05.
        long long hundredths = std::llround(value * 100);
        if (hundredths < 0) {
            m_bytes += '-';
            hundredths = -hundredths;
        }
        char digits[24];
        // std::to_chars writes no terminating null, so the length is taken from the end pointer.
        // The buffer holds more than the 19 digits a long long can need.
        const auto end = std::to_chars(digits, digits + sizeof digits, hundredths / 100).ptr;
        m_bytes.append(digits, end - digits);
        if (const int fraction = int(hundredths % 100); fraction != 0) {
            m_bytes += '.';
            m_bytes += char('0' + fraction / 10);
            if (fraction % 10 != 0)
                m_bytes += char('0' + fraction % 10);
        }
        m_bytes += ' ';
        return *this;
    }
    Operators &op(const char *name)
    {
        m_bytes += name;
        m_bytes += '\n';
        return *this;
    }
    Operators &hex(const QByteArray &bytes)
    {
        // Written as a hex string, a text needs no escaping of parentheses or backslashes, and its
        // bytes above 0x7F stay out of the stream.
        static const char digits[] = "0123456789ABCDEF";
        m_bytes += '<';
        for (const char b : bytes) {
            m_bytes += digits[uchar(b) >> 4];
            m_bytes += digits[uchar(b) & 0xF];
        }
        m_bytes += "> ";
        return *this;
    }
    // Takes the red, green and blue bytes and ignores the top one, the alpha, which has to be set
    // through the graphics state. The operator's name decides whether the colour is for filling or
    // stroking.
    Operators &colour(quint32 rgb, const char *name)
    {
        return number(((rgb >> 16) & 0xFF) / 255.0)
            .number(((rgb >> 8) & 0xFF) / 255.0)
            .number((rgb & 0xFF) / 255.0)
            .op(name);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray n(double value)
{
    return PictureNumber(value).toLatin1();
}

// Appends the path only; the caller strokes or fills it with the next operator. Four curves run
// from the rightmost point through (cx, cy + r), the leftmost point and (cx, cy - r) back to the
// start. With a radius of 10 the control points lie 5.523 from the ends of each quarter.
void circle(Operators &ops, const QRectF &rect)
{
    const double cx = rect.center().x();
    const double cy = rect.center().y();
    const double r = rect.width() / 2;
    const double k = r * kCircleKappa;
    ops.number(cx + r).number(cy).op("m");
    ops.number(cx + r).number(cy + k).number(cx + k).number(cy + r).number(cx).number(cy + r).op(
        "c");
    ops.number(cx - k).number(cy + r).number(cx - r).number(cy + k).number(cx - r).number(cy).op(
        "c");
    ops.number(cx - r).number(cy - k).number(cx - k).number(cy - r).number(cx).number(cy - r).op(
        "c");
    ops.number(cx + k).number(cy - r).number(cx + r).number(cy - k).number(cx + r).number(cy).op(
        "c");
}

// Every run is positioned by one text matrix: showing a run moves the text position on by its
// advance, so the next run follows without coordinates of its own. The start is worked out from
// the whole width, as the PDF operators have no anchor: a centred text of width 1.105 at size 10
// starts 5.525 left of its point.
void text(Operators &ops, const PictureShape &shape)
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
    ops.op("BT");
    if (shape.red)
        ops.op("1 0 0 rg");
    ops.number(1).number(0).number(0).number(-1).number(x).number(shape.at.y()).op("Tm");
    for (const TextRun &run : runs)
        ops.op(run.symbol ? "/F2" : "/F1").number(size).op("Tf").hex(run.bytes).op("Tj");
    ops.op("ET");
    // Back to black, or the dots and texts that come after would be red as well.
    if (shape.red)
        ops.op("0 g");
}

QByteArray content(const PictureLayout &layout, const PictureOptions &options)
{
    const QSize size = layout.size();
    Operators ops;
    // PDF's y runs upwards from the bottom of the page, so y is negated and shifted by the page's
    // height. In a drawing 100 units high, y = 0 lands at 75 points, the top edge, and y = 100 at
    // 0.
    ops.number(kPointsPerUnit)
        .number(0)
        .number(0)
        .number(-kPointsPerUnit)
        .number(0)
        .number(size.height() * kPointsPerUnit)
        .op("cm");
    if (options.background) {
        // The top byte is the opacity. It applies to the background alone, so the opaque state is
        // set again before the shapes are drawn.
        const bool translucent = (*options.background >> 24) != 0xFF;
        if (translucent)
            ops.op("/Background gs");
        ops.colour(*options.background, "rg")
            .number(0)
            .number(0)
            .number(size.width())
            .number(size.height())
            .op("re")
            .op("f");
        if (translucent)
            ops.op("/Opaque gs");
    }
    ops.op("0 G").op("0 g").number(kPictureStrokeWidth).op("w");
    // Follows the dash pattern in force, which starts as solid, so an operator is written only
    // when it changes. The first shape after a run of dashed boxes switches back to solid lines.
    bool dashed = false;
    for (const PictureShape &shape : PictureShapes(layout)) {
        if ((shape.kind == Kind::DashedBox) != dashed) {
            dashed = !dashed;
            ops.op(dashed ? "[4 3] 0 d" : "[] 0 d");
        }
        switch (shape.kind) {
        case Kind::Line:
            ops.number(shape.line.x1()).number(shape.line.y1()).op("m");
            ops.number(shape.line.x2()).number(shape.line.y2()).op("l").op("S");
            break;
        case Kind::Box:
        case Kind::DashedBox:
            ops.number(shape.rect.x())
                .number(shape.rect.y())
                .number(shape.rect.width())
                .number(shape.rect.height())
                .op("re")
                .op("S");
            break;
        case Kind::Ring:
            circle(ops, shape.rect);
            ops.op("S");
            break;
        case Kind::Dot:
            circle(ops, shape.rect);
            ops.op("f");
            break;
        case Kind::Text:
            text(ops, shape);
            break;
        }
    }
    return ops.bytes();
}

// A text string of the document's information: UTF-16, big-endian, marked so.
QByteArray pdfTextString(const QString &text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar ch : text) {
        // Goes by UTF-16 units, so a surrogate pair is kept as its two units, as the encoding
        // wants.
        bytes += char(ch.unicode() >> 8);
        bytes += char(ch.unicode() & 0xFF);
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

} // namespace

QByteArray PicturePdf(const CircuitPicture &picture, const PictureOptions &options)
{
    const PictureDrawing drawing(picture, options);
    // The layout holds a reference to the drawing, so the drawing has to outlive it.
    const PictureLayout layout(drawing);
    const QByteArray stream = content(layout, options);
    const QByteArray width = n(layout.size().width() * kPointsPerUnit);
    const QByteArray height = n(layout.size().height() * kPointsPerUnit);
    // Without a background the opacity is full. Its object is written all the same, which keeps
    // the numbers of the later objects fixed.
    const quint32 alpha = options.background ? *options.background >> 24 : 0xFF;

    // An object's number is its place in this list plus one, and references such as "4 0 R" are
    // written out by hand. Inserting or moving an entry means renumbering them, the trailer's
    // /Root and /Info included.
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
    // The second line is a comment of bytes above 0x7F, the customary sign to other programs that
    // the file is binary.
    QByteArray pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number. The header is
        // 15 bytes long, so the first offset is 15.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, for the reserved object 0. Each entry
    // must be exactly 20 bytes, hence the zero padding to ten digits and the space before the
    // newline.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R /Info 9 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
