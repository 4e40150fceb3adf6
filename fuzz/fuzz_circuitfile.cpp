// Any bytes read as a circuit file by the core, in memory (the file's
// reader reads a path through the same code): the lines are those a plain
// second reader finds (LF ends a line, every CR dropped, each line cut to
// what a control holds), and a circuit that opens saves to a file of 266
// lines that opens again to the same texts, the counts in plain decimal. On
// the core alone: no application, no control. Its pictures are fuzz_picture's.

#include "FuzzSupport.h"
#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"
#include "text/Errors.h"
#include "text/IntegerText.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// The second reader.
QList<QByteArray> plainLines(const QByteArray &bytes, QList<int> &cut)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (lines.size() < kCircuitFileLines && start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        line.replace("\r", "");
        lines << line.left(kMaxTextLength);
        if (line.size() > kMaxTextLength)
            cut << int(lines.size());
        start = end + 1;
    }
    lines.resize(kCircuitFileLines);
    return lines;
}

QList<QByteArray> textsOf(const Circuit &circuit)
{
    QList<QByteArray> texts {circuit.qubitCount, circuit.stepCount};
    for (const QByteArray &state : circuit.states)
        texts << state;
    for (const CircuitCell &cell : circuit.cells)
        texts << cell.phase << cell.gate;
    return texts;
}

// The circuit as Open leaves it, or nothing where Open refuses its counts.
std::optional<Circuit> open(const QByteArray &bytes, QList<int> *cut = nullptr,
                            QList<QByteArray> *lines = nullptr)
{
    QList<QByteArray> read = ReadCircuitFileLines(bytes, cut);
    Circuit circuit = CircuitFromLines(read);
    if (lines)
        *lines = read;
    try {
        CutToDimensions(circuit);
    } catch (const ConvertError &) {
        return std::nullopt;
    } catch (const RangeError &) {
        return std::nullopt;
    }
    return circuit;
}

QByteArray save(const Circuit &circuit)
{
    const QByteArray bytes = CircuitAsFileBytes(circuit);
    if (bytes.count("\r\n") != kCircuitFileLines || !bytes.endsWith("\r\n"))
        FuzzFail("a saved file does not have 266 lines ended by CR LF");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Read in place: libFuzzer keeps the input alive for the whole call.
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<int> cut;
    QList<QByteArray> lines;
    const std::optional<Circuit> loaded = open(input, &cut, &lines);
    QList<int> plainCut;
    if (lines != plainLines(input, plainCut) || cut != plainCut)
        FuzzFail("the reader's lines are not the plain reader's");
    if (!loaded)
        return 0;

    const std::optional<Circuit> again = open(save(*loaded));
    if (!again)
        FuzzFail("a saved file does not open");
    // The counts are saved in plain decimal; everything else as it stood.
    QList<QByteArray> texts = textsOf(*loaded);
    texts[0] = IntToStr(StrToInt(QString::fromLatin1(texts[0]))).toLatin1();
    texts[1] = IntToStr(StrToInt(QString::fromLatin1(texts[1]))).toLatin1();
    if (textsOf(*again) != texts)
        FuzzFail("a saved file opens to other texts");
    return 0;
}
