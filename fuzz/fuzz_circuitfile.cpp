// Any bytes read as a circuit file by the core, in memory (the file's
// reader reads a path through the same code): the lines are those a plain
// second reader finds (LF ends a line, every CR dropped, each line cut to
// what a control holds), and a circuit that opens saves to a file of 266
// lines that opens again to the same texts, the counts in plain decimal. On
// the core alone: no application, no control. Its pictures are fuzz_picture's.

#include "FuzzSupport.h"
#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"
#include "text/IntegerText.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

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
    const QList<QByteArray> lines = ReadCircuitFileLines(input, &cut);
    QList<int> plainCut;
    if (lines != plainLines(input, plainCut) || cut != plainCut)
        FuzzFail("the reader's lines are not the plain reader's");
    // Open reads the same lines, and keeps only cut lines whose whole cut
    // text the circuit still holds.
    const OpenedCircuit loaded = ReadOpenedCircuit(input);
    if (textsOf(loaded.texts) != lines)
        FuzzFail("Open's texts are not the lines read");
    if (loaded.refused())
        return 0;
    const QList<QByteArray> kept = textsOf(loaded.circuit);
    for (const int line : loaded.keptCutLines) {
        if (line < 3 || !cut.contains(line) || kept[line - 1].size() != kMaxTextLength)
            FuzzFail("a cut line told is not one the circuit keeps");
    }

    const OpenedCircuit again = ReadOpenedCircuit(save(loaded.circuit));
    if (again.refused())
        FuzzFail("a saved file does not open");
    if (!again.keptCutLines.isEmpty())
        FuzzFail("a saved file has lines too long for a control");
    // The counts are saved in plain decimal; everything else as it stood.
    QList<QByteArray> texts = kept;
    texts[0] = IntToStr(StrToInt(QString::fromLatin1(texts[0]))).toLatin1();
    texts[1] = IntToStr(StrToInt(QString::fromLatin1(texts[1]))).toLatin1();
    if (textsOf(again.circuit) != texts)
        FuzzFail("a saved file opens to other texts");
    return 0;
}
