// The picture of a circuit made from the input, as an Open would leave it,
// whatever its texts: the SVG is well-formed XML and the TeX's braces pair
// up, so no text breaks out of its box. And its OpenQASM translation, which
// reads the circuit by the same rule: a refusal with Run's message, or a
// text of the statements it writes alone, on qubits of its register, every
// gate a qelib1 gate or declared opaque. With CALVEX_FUZZ_QASM_SAMPLES set
// to a folder, each translation is also written there, for the real reader
// (scripts/fuzz.sh). On the core alone.
//
// The input is split at LF into texts, in the circuit file's order, each cut
// to what a control holds.

#include "FuzzSupport.h"
#include "circuit/Circuit.h"
#include "circuit/CircuitAsPicture.h"
#include "circuit/CircuitLines.h"
#include "circuit/PictureSvg.h"
#include "circuit/PictureTex.h"
#include "circuit/Qasm.h"
#include "text/Errors.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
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

void checkQasm(const Circuit &circuit, const QByteArray &input)
{
    const QasmTranslation translation = TranslateToQasm(circuit, QStringLiteral("input.orv"));
    if (!translation.refusal.isEmpty()) {
        if (!translation.text.isEmpty())
            FuzzFail("the translation is refused and written");
        return;
    }
    static const QRegularExpression head(
        QStringLiteral("^OPENQASM 2\\.0;\n(//[^\n]*\n)+include \"qelib1\\.inc\";\n"));
    static const QRegularExpression declaration(
        QStringLiteral("^opaque ([a-z][a-z0-9_]*)\\(phase\\) (c\\d, )*[at];$"));
    static const QRegularExpression reg(QStringLiteral("^qreg q\\[(\\d)\\];$"));
    static const QRegularExpression operation(QStringLiteral(
        "^([a-z][a-z0-9_]*)(\\(-?\\d+\\*pi/180\\))? q\\[(\\d)\\]((, q\\[\\d\\])*);$"));
    static const QRegularExpression qubit(QStringLiteral("q\\[(\\d)\\]"));
    const QString text = QString::fromUtf8(translation.text);
    const QRegularExpressionMatch start = head.match(text);
    if (!start.hasMatch())
        FuzzFail("the translation does not open with its version, comment and include");
    QSet<QString> gates
        = {QStringLiteral("id"), QStringLiteral("h"),   QStringLiteral("u1"), QStringLiteral("x"),
           QStringLiteral("cx"), QStringLiteral("ccx"), QStringLiteral("cu1")};
    int qubits = -1;
    const QStringList lines = text.mid(start.capturedLength()).split(QLatin1Char('\n'));
    if (!lines.constLast().isEmpty())
        FuzzFail("the translation's last line has no end");
    for (const QString &line : lines.mid(0, lines.size() - 1)) {
        if (line.startsWith(QLatin1String("// ")))
            continue;
        if (const QRegularExpressionMatch m = declaration.match(line); m.hasMatch()) {
            if (qubits >= 0 || gates.contains(m.captured(1)))
                FuzzFail("an opaque gate declared twice, or after the register");
            gates.insert(m.captured(1));
        } else if (const QRegularExpressionMatch m = reg.match(line); m.hasMatch()) {
            if (qubits >= 0)
                FuzzFail("a second register");
            qubits = m.captured(1).toInt();
        } else if (const QRegularExpressionMatch m = operation.match(line); m.hasMatch()) {
            if (qubits < 0 || !gates.contains(m.captured(1)))
                FuzzFail("a gate before the register, or one not declared");
            QRegularExpressionMatchIterator used = qubit.globalMatch(line);
            while (used.hasNext()) {
                if (used.next().captured(1).toInt() >= qubits)
                    FuzzFail("a qubit outside the register");
            }
        } else {
            FuzzFail("a line the translation never writes");
        }
    }
    if (qubits < 0)
        FuzzFail("no register");
    if (const QByteArray samples = qgetenv("CALVEX_FUZZ_QASM_SAMPLES"); !samples.isEmpty()) {
        QFile sample(
            QDir(QString::fromLocal8Bit(samples))
                .filePath(QString::fromLatin1(
                    QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex() + ".qasm")));
        if (!sample.open(QIODevice::WriteOnly)
            || sample.write(translation.text) != translation.text.size())
            FuzzFail("a sample cannot be written");
    }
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
    checkQasm(circuit, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
