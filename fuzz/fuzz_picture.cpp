// The picture of a circuit made from the input, as an Open would leave it,
// whatever its texts: the SVG is well-formed XML and the TeX's braces pair
// up, so no text breaks out of its box. On the core alone.
//
// The input is split at LF into texts, in the circuit file's order, each cut
// to what a control holds.

#include "FuzzSupport.h"
#include "circuit/Circuit.h"
#include "circuit/CircuitAsPicture.h"
#include "circuit/CircuitLines.h"
#include "circuit/PictureSvg.h"
#include "circuit/PictureTex.h"
#include "text/Errors.h"

#include <QByteArray>
#include <QList>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

void drawPicture(const Circuit &circuit)
{
    const CircuitPicture picture = CircuitAsPicture(circuit, QStringLiteral("input.orv"));
    QXmlStreamReader xml(PictureSvg(picture));
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        FuzzFail("the picture's SVG is not well-formed XML");
    const QByteArray tex = PictureTex(picture);
    int depth = 0;
    for (qsizetype i = 0; i < tex.size(); ++i) {
        if (tex[i] == '\\')
            ++i; // an escaped character, or a command's first letter
        else if (tex[i] == '%' && i > 0 && tex[i - 1] != '\n')
            FuzzFail("the picture's TeX has a comment sign in a row");
        else if (tex[i] == '{')
            ++depth;
        else if (tex[i] == '}' && --depth < 0)
            FuzzFail("the picture's TeX closes a brace it never opened");
    }
    if (depth != 0)
        FuzzFail("the picture's TeX leaves a brace open");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QList<QByteArray> lines
        = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n');
    lines.resize(kCircuitFileLines);
    for (QByteArray &line : lines)
        line.truncate(kMaxTextLength);
    Circuit circuit = CircuitFromLines(lines);
    try {
        CutToDimensions(circuit);
    } catch (const CalvexError &) {
        return 0; // Open refuses the counts: no picture
    }
    drawPicture(circuit);
    return 0;
}
