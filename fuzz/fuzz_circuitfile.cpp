// Any bytes read as a circuit file by the core: the lines are those a plain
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
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// In memory where the system has a folder for it: on a disk, replacing a
// file's contents thousands of times a second waits for the disk.
QString temporaryFolder()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QFileInfo info(memory);
    return QDir(info.isDir() && info.isWritable() ? memory : QDir::tempPath())
        .filePath(QStringLiteral("calvex-fuzz-XXXXXX"));
}

struct Harness
{
    QTemporaryDir dir {temporaryFolder()};
    QString input = dir.filePath(QStringLiteral("input.orv"));
    QString saved = dir.filePath(QStringLiteral("saved.orv"));
};

// Destroyed when the run ends, which removes its folder.
Harness &harness()
{
    static Harness made;
    return made;
}

void writeFile(const QString &path, const char *data, std::size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool whole = fd >= 0 && ::write(fd, data, size) == ssize_t(size);
    if (fd < 0 || ::close(fd) != 0 || !whole)
        FuzzFail("cannot write a file to read");
}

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
std::optional<Circuit> open(const QString &path, QList<int> *cut = nullptr,
                            QList<QByteArray> *lines = nullptr)
{
    QList<QByteArray> read = ReadCircuitFileLines(path, cut);
    Circuit circuit = CircuitFromLines(read);
    if (lines)
        *lines = read;
    try {
        ApplyDimensions(circuit);
    } catch (const ConvertError &) {
        return std::nullopt;
    } catch (const RangeError &) {
        return std::nullopt;
    }
    return circuit;
}

void save(const Harness &h, const Circuit &circuit)
{
    const QByteArray bytes = CircuitFileBytes(circuit);
    if (bytes.count("\r\n") != kCircuitFileLines || !bytes.endsWith("\r\n"))
        FuzzFail("a saved file does not have 266 lines ended by CR LF");
    writeFile(h.saved, bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!harness().dir.isValid())
        FuzzFail("no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Harness &h = harness();
    writeFile(h.input, reinterpret_cast<const char *>(data), size);

    QList<int> cut;
    QList<QByteArray> lines;
    const std::optional<Circuit> loaded = open(h.input, &cut, &lines);
    QList<int> plainCut;
    if (lines
            != plainLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                          plainCut)
        || cut != plainCut)
        FuzzFail("the reader's lines are not the plain reader's");
    if (!loaded)
        return 0;

    save(h, *loaded);
    const std::optional<Circuit> again = open(h.saved);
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
