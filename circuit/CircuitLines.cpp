#include "circuit/CircuitLines.h"

#include "filesystem/LineReader.h"
#include "text/Errors.h"
#include "text/IntegerText.h"

#include <QStringList>

namespace {

// The texts behind lines 3 to 266, in file order: the initial states, then
// phase and gate of each cell, row-major. Writing and reading both walk this
// one list, so they cannot disagree about the order.
template<typename CircuitValue, typename Visit>
void forEachTextLine(CircuitValue &circuit, Visit visit)
{
    for (auto &state : circuit.states)
        visit(state);
    for (auto &cell : circuit.cells) {
        visit(cell.phase);
        visit(cell.gate);
    }
}

} // namespace

QByteArray CircuitAsFileBytes(const Circuit &circuit)
{
    return CircuitAsFileBytes(circuit, ParseDimensions(circuit));
}

namespace {

// The file's lines under the two counts' texts given.
QByteArray fileBytes(const Circuit &circuit, const QByteArray &qubits, const QByteArray &steps)
{
    qsizetype size = qubits.size() + steps.size() + 4;
    forEachTextLine(circuit, [&size](const QByteArray &text) { size += text.size() + 2; });
    QByteArray bytes;
    bytes.reserve(size);
    const auto addLine = [&bytes](const QByteArray &text) {
        bytes += text;
        bytes += "\r\n";
    };
    addLine(qubits);
    addLine(steps);
    forEachTextLine(circuit, addLine);
    return bytes;
}

} // namespace

QByteArray CircuitAsFileBytes(const Circuit &circuit, const Dimensions &d)
{
    return fileBytes(circuit, IntToStr(d.qubits).toLatin1(), IntToStr(d.steps).toLatin1());
}

QByteArray CircuitTextsAsFileBytes(const Circuit &circuit)
{
    return fileBytes(circuit, circuit.qubitCount, circuit.stepCount);
}

namespace {

// A file no larger than the largest circuit a file holds is read in one
// read, its lines sharing that one buffer: whatever it holds past or beside
// the lines kept, it can keep alive no more than such a circuit would.
constexpr qsizetype kWholeReadUpTo = qsizetype(kCircuitFileLines) * (kMaxTextLength + 2);

// What a file and its bytes share, so the two cannot read differently.
QList<QByteArray> readCircuitLines(LineReader &file, QList<int> *cutLines)
{
    QList<QByteArray> lines;
    lines.reserve(kCircuitFileLines);
    QByteArray line;
    bool cut = false;
    while (lines.size() < kCircuitFileLines && file.readLine(line, kMaxTextLength, cut)) {
        lines.append(line);
        if (cut && cutLines)
            cutLines->append(int(lines.size()));
    }
    file.close();
    lines.resize(kCircuitFileLines); // a short file: the rest reads as empty
    return lines;
}

} // namespace

QList<QByteArray> ReadCircuitFileLines(const QString &path, QList<int> *cutLines)
{
    LineReader file(path, kWholeReadUpTo);
    return readCircuitLines(file, cutLines);
}

QList<QByteArray> ReadCircuitFileLines(const QByteArray &bytes, QList<int> *cutLines)
{
    LineReader reader(bytes, kWholeReadUpTo);
    return readCircuitLines(reader, cutLines);
}

Circuit CircuitFromLines(const QList<QByteArray> &lines)
{
    Circuit circuit;
    qsizetype next = 0;
    const auto nextLine = [&lines, &next](QByteArray &text) { text = lines.value(next++); };
    nextLine(circuit.qubitCount);
    nextLine(circuit.stepCount);
    forEachTextLine(circuit, nextLine);
    return circuit;
}

QList<int> KeptCutLines(const Circuit &cutCircuit, const QList<int> &cutLines)
{
    QList<int> kept;
    int lineNumber = 2;
    forEachTextLine(cutCircuit, [&](const QByteArray &text) {
        ++lineNumber;
        if (cutLines.contains(lineNumber) && text.size() == kMaxTextLength)
            kept.append(lineNumber);
    });
    return kept;
}

void OpenedCircuit::raiseRefusal() const
{
    if (refusal)
        std::rethrow_exception(refusal);
}

namespace {

OpenedCircuit openedFromLines(const QList<QByteArray> &lines, const QList<int> &cutLines)
{
    OpenedCircuit opened;
    opened.texts = CircuitFromLines(lines);
    opened.circuit = opened.texts; // shares every text
    try {
        opened.dimensions = CutToDimensions(opened.circuit);
    } catch (const ConvertError &) {
        opened.refusal = std::current_exception();
        return opened;
    } catch (const RangeError &) {
        opened.refusal = std::current_exception();
        return opened;
    }
    opened.keptCutLines = KeptCutLines(opened.circuit, cutLines);
    return opened;
}

} // namespace

OpenedCircuit ReadOpenedCircuit(const QString &path)
{
    QList<int> cutLines;
    const QList<QByteArray> lines = ReadCircuitFileLines(path, &cutLines);
    return openedFromLines(lines, cutLines);
}

OpenedCircuit ReadOpenedCircuit(const QByteArray &bytes)
{
    QList<int> cutLines;
    const QList<QByteArray> lines = ReadCircuitFileLines(bytes, &cutLines);
    return openedFromLines(lines, cutLines);
}

QString CutLinesText(const QList<int> &cutLines)
{
    QStringList named;
    for (qsizetype i = 0; i < cutLines.size() && i < kCutLinesNamed; ++i)
        named << IntToStr(cutLines[i]);
    QString list = named.join(QStringLiteral(", "));
    if (cutLines.size() > kCutLinesNamed) {
        list += QStringLiteral(" and ") + IntToStr(int(cutLines.size() - kCutLinesNamed))
            + QStringLiteral(" more");
    } else if (named.size() > 1) {
        const qsizetype last = list.lastIndexOf(QStringLiteral(", "));
        list.replace(last, 2, QStringLiteral(" and "));
    }
    return QString::fromLatin1(kCutLinesText).arg(IntToStr(kMaxTextLength), list);
}
