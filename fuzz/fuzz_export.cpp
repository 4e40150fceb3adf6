// Run over a sheet filled from the input, checked against a model of what
// the four files must then hold: the tokens that n, s and the stopping rule
// call for, in order, and untouched files where the Run ended before them.
//
// The input is split at LF into texts, in the circuit file's order: qubits,
// steps, the eight initial states, then phase and gate of each cell.

#include "FuzzSupport.h"
#include "commands/RunCommand.h"
#include "files/Export.h"
#include "sheet/CircuitSheet.h"
#include "sheet/DetachedSheet.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"
#include "circuit/Vocabularies.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const std::array<const char *, 4> kFiles
    = {kDimensionsFile, kRegistersFile, kPhasesFile, kGatesFile};
const QByteArray kUntouched("untouched by this Run");

struct Harness
{
    QTemporaryDir dir;
    AnsweringSeam seam;
    DetachedSheet detached;
    QWidget &window = detached.host;
    CircuitSheet &sheet = detached.sheet;
    StatusPanels *status = detached.status;
    ProgressIndicator *progress = detached.progress;
};

Harness *g_harness = nullptr;

QByteArray readAll(const char *name)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        FuzzFail("an export file is missing");
    return file.readAll();
}

void writeAll(const char *name, const QByteArray &bytes)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzFail("cannot prepare an export file");
}

QString conversionError(const QString &text)
{
    return QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");
}

// A count the grid can hold, or nothing; error tells why not, in full for a
// text that is not an integer and by its start for one out of range.
std::optional<int> count(const QString &text, int limit, QString &error, bool &errorIsPrefix)
{
    const std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value) {
        error = conversionError(text);
        return std::nullopt;
    }
    if (*value < 0 || *value > limit) {
        error = QStringLiteral("'") + text + QStringLiteral("' is not a valid number of");
        errorIsPrefix = true;
        return std::nullopt;
    }
    return *value;
}

QByteArray registerToken(const QString &text)
{
    if (text == QLatin1String("|0>"))
        return "0";
    if (text == QLatin1String("|1>"))
        return "1";
    return "NoP";
}

// The list index of a gate name, or -1.
int gateIndex(const QString &text)
{
    for (std::size_t i = 0; i < GateTable.size(); ++i) {
        if (text == GateTable[i].name)
            return int(i);
    }
    return -1;
}

// What Run must leave: the files' bytes, the boxes, the status and progress.
struct Outcome
{
    std::array<QByteArray, 4> files {kUntouched, kUntouched, kUntouched, kUntouched};
    QStringList informations;
    QString error;
    bool errorIsPrefix = false;
    QString panel0;
    QString panel1;
    int progress = 0;
};

Outcome expectedOutcome(const QStringList &texts)
{
    Outcome out;
    const QString &qubitText = texts.at(0);
    const QString &stepText = texts.at(1);
    out.files[0] = TextCodec::encode(qubitText + QLatin1Char(' ') + stepText);
    out.progress = 25;

    const std::optional<int> n = count(qubitText, kRows, out.error, out.errorIsPrefix);
    if (!n)
        return out;
    out.files[1].clear();
    for (int r = *n - 1; r >= 0; --r)
        out.files[1] += registerToken(texts.at(2 + r)) + ' ';
    out.progress = 50;

    const std::optional<int> s = count(stepText, kColumns, out.error, out.errorIsPrefix);
    if (!s)
        return out;
    const auto phaseText = [&texts](int r, int c) { return texts.at(10 + 2 * (r * kColumns + c)); };
    const auto gateText = [&texts](int r, int c) { return texts.at(11 + 2 * (r * kColumns + c)); };

    int filled = 0;
    bool stopped = false;
    out.files[2].clear();
    for (int r = *n - 1; r >= 0 && !stopped; --r) {
        for (int c = 0; c < *s && !stopped; ++c) {
            const QString text = phaseText(r, c);
            if (text.isEmpty()) {
                ++filled;
                out.files[2] += "0 ";
                continue;
            }
            const std::optional<std::int32_t> value = TryStrToInt(text);
            if (!value) {
                // The conversion error ends the whole Run here.
                out.error = conversionError(text);
                return out;
            }
            if (*value < -360 || *value > 360) {
                out.informations << QStringLiteral("Must Be Number Between -360 and 360!");
                stopped = true;
            } else {
                out.files[2] += TextCodec::encode(text) + ' ';
            }
        }
    }
    if (!stopped) {
        out.panel1 = QString::number(filled) + QStringLiteral(" EDB");
        out.progress += 50;
    }

    int defaulted = 0;
    out.files[3].clear();
    for (int r = *n - 1; r >= 0; --r) {
        for (int c = 0; c < *s; ++c) {
            int index = gateIndex(gateText(r, c));
            if (index < 0) {
                index = 0;
                ++defaulted;
            }
            out.files[3] += QByteArray::number(GateTable[std::size_t(index)].code) + ' ';
        }
    }
    out.progress += 50;
    out.panel1 = defaulted > 0 ? out.panel1 + QStringLiteral(" and ") + QString::number(defaulted)
            + QStringLiteral(" CBB set to default")
                               : QStringLiteral("No auto fill");
    out.panel0 = QStringLiteral("Export to text files done");
    return out;
}

// Sets every text of the sheet from the input and returns them as the
// controls now hold them (a control may cut an over-long text).
QStringList fillSheet(Harness &h, const QByteArray &input)
{
    const QList<QByteArray> lines = input.split('\n');
    qsizetype next = 0;
    const auto nextText = [&lines, &next] { return TextCodec::decode(lines.value(next++)); };
    CircuitSheet &sheet = h.sheet;
    sheet.qubitCount->setEditText(nextText());
    sheet.stepCount->setEditText(nextText());
    for (Selector *reg : sheet.registers)
        reg->setEditText(nextText());
    for (SheetCell &cell : sheet.cells) {
        cell.param->setText(nextText());
        cell.gate->setEditText(nextText());
        // Marks of an earlier input must not decide this one.
        MarkRefusedPhase(cell.param, false);
    }

    return SheetTexts(sheet);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_harness = StartHarness<Harness>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Harness &h = *g_harness;
    const FuzzWorkingDirectory inTemporaryFolder(h.dir.path());
    const QStringList texts
        = fillSheet(h, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const char *name : kFiles)
        writeAll(name, kUntouched);
    h.seam.clear();
    h.status->setPanelText(0, QString());

    const Outcome expected = expectedOutcome(texts);
    RunCommand(&h.window, [&h] { RunExport({h.sheet, *h.status, *h.progress}); });

    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        if (readAll(kFiles[i]) != expected.files[i]) {
            std::fprintf(stderr, "%s holds the wrong bytes\n", kFiles[i]);
            std::abort();
        }
    }
    if (h.seam.informations != expected.informations)
        FuzzFail("the wrong information boxes");
    if (expected.error.isEmpty() != h.seam.errors.isEmpty() || h.seam.errors.size() > 1)
        FuzzFail("an error where none was due, or none where one was");
    if (!expected.error.isEmpty()
        && (expected.errorIsPrefix ? !h.seam.errors.constFirst().startsWith(expected.error)
                                   : h.seam.errors.constFirst() != expected.error))
        FuzzFail("the wrong error message");
    if (expected.error.isEmpty() && h.status->panelText(1) != expected.panel1)
        FuzzFail("the wrong fill counts");
    if (h.status->panelText(0) != expected.panel0)
        FuzzFail("the wrong status text");
    if (h.progress->position() != expected.progress)
        FuzzFail("the progress indicator is not where the files written put it");

    // The normalisations stay in the sheet for the steps that ran.
    const int n = TryStrToInt(texts.at(0)).value_or(0);
    if (expected.files[1] != kUntouched) {
        for (int r = 0; r < n; ++r) {
            const Selector *reg = h.sheet.registers[std::size_t(r)];
            if (reg->currentText() != reg->itemText(reg->currentIndex()))
                FuzzFail("an initial state was not normalised to its item");
        }
    }
    if (expected.files[3] != kUntouched) {
        const int s = TryStrToInt(texts.at(1)).value_or(0);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < s; ++c) {
                const Selector *gate = h.sheet.cell(r, c).gate;
                if (gate->currentIndex() < 0
                    || gate->currentText() != gate->itemText(gate->currentIndex()))
                    FuzzFail("a gate was not normalised to its item");
            }
        }
    }
    return 0;
}
