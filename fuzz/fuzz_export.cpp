// Run's plan for a circuit made from the input, checked against a model of
// what the four files must then hold: the tokens that n, s and the stopping
// rule call for, in order, and no file where the Run ended before it; the
// messages, the status texts and the progress; and the items the plan
// chooses. On the core alone: no application, no control.
//
// The input is split at LF into texts, in the circuit file's order: qubits,
// steps, the eight initial states, then phase and gate of each cell; each is
// cut to what a control holds, as the sheet would.

#include "FuzzSupport.h"
#include "circuit/Circuit.h"
#include "circuit/Run.h"
#include "circuit/Vocabularies.h"
#include "support/RunFills.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace {

const QByteArray kUntouched("untouched by this Run");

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

QByteArray bytesOf(QLatin1StringView text)
{
    return QByteArray(text.data(), text.size());
}

// The circuit of the input's texts, each cut to what a control holds, and
// those texts as the controls would hold them.
Circuit circuitOf(const QByteArray &input, QStringList &texts)
{
    const QList<QByteArray> lines = input.split('\n');
    qsizetype next = 0;
    const auto nextText = [&] {
        const QByteArray text = lines.value(next++).left(kMaxTextLength);
        texts << TextCodec::decode(text);
        return text;
    };
    Circuit circuit;
    circuit.qubitCount = nextText();
    circuit.stepCount = nextText();
    for (QByteArray &state : circuit.states)
        state = nextText();
    for (CircuitCell &cell : circuit.cells) {
        cell.phase = nextText();
        cell.gate = nextText();
    }
    return circuit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList texts;
    Circuit circuit
        = circuitOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), texts);
    const Outcome expected = expectedOutcome(texts);
    const RunPlan plan = PlanRun(circuit);

    // The files Run writes, a prefix of the four, each with the model's bytes.
    qsizetype written = 0;
    while (written < qsizetype(expected.files.size())
           && expected.files[std::size_t(written)] != kUntouched)
        ++written;
    if (plan.files.size() != written || plan.progress.size() != written)
        FuzzFail("the plan writes other files than the model");
    for (qsizetype i = 0; i < written; ++i) {
        if (plan.files[i] != expected.files[std::size_t(i)]) {
            std::fprintf(stderr, "%s holds the wrong bytes\n", kExportFileNames[std::size_t(i)]);
            std::abort();
        }
    }
    if (plan.phaseRefused != !expected.informations.isEmpty())
        FuzzFail("the range box where none was due, or none where one was");
    if (expected.error.isEmpty() != !plan.failure)
        FuzzFail("an error where none was due, or none where one was");
    if (plan.failure
        && (expected.errorIsPrefix ? !plan.failure->message.startsWith(expected.error)
                                   : plan.failure->message != expected.error))
        FuzzFail("the wrong error message");
    if (expected.error.isEmpty() && plan.fillsText.value_or(QString()) != expected.panel1)
        FuzzFail("the wrong fill counts");
    if (plan.doneText.value_or(QString()) != expected.panel0)
        FuzzFail("the wrong status text");
    if (std::accumulate(plan.progress.cbegin(), plan.progress.cend(), 0) != expected.progress)
        FuzzFail("the progress is not where the files written put it");

    // The items chosen, for the steps that ran, are the texts' own.
    ApplyRunFills(circuit, plan);
    const int n = TryStrToInt(texts.at(0)).value_or(0);
    if (written > 1) {
        for (int r = 0; r < n; ++r) {
            const int item = circuit.stateItems[std::size_t(r)];
            if (item < 0
                || circuit.states[std::size_t(r)] != bytesOf(RegisterTable[std::size_t(item)].text))
                FuzzFail("an initial state was not normalised to its item");
        }
    }
    if (written > 3) {
        const int s = TryStrToInt(texts.at(1)).value_or(0);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < s; ++c) {
                const CircuitCell &cell = circuit.cell(r, c);
                if (cell.gateItem < 0
                    || cell.gate != bytesOf(GateTable[std::size_t(cell.gateItem)].name))
                    FuzzFail("a gate was not normalised to its item");
            }
        }
    }
    return 0;
}
