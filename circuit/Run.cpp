#include "circuit/Run.h"

#include "circuit/Vocabularies.h"
#include "text/Errors.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kPhaseLimit = 360;

// Whether Run accepts a phase value.
bool phaseInRange(int value)
{
    // Both ends are accepted: -360 and 360 pass, 361 does not.
    return value >= -kPhaseLimit && value <= kPhaseLimit;
}

// Only these two error types become a RunFailure; any other exception passes through to the caller
// of PlanRun.
template<typename Read>
std::optional<RunFailure> tryReading(Read read)
{
    try {
        read();
    } catch (const ConvertError &error) {
        return RunFailure {RunFailure::Kind::Convert, error.message()};
    } catch (const RangeError &error) {
        return RunFailure {RunFailure::Kind::Range, error.message()};
    }
    return std::nullopt;
}

// The first two files; false when Run ends at a count.
bool planCounts(const Circuit &circuit, RunPlan &plan, Dimensions &d)
{
    // The counts go out as typed, checked only when the next file needs them.
    plan.files << circuit.qubitCount + ' ' + circuit.stepCount;
    plan.progress << kExportProgress[0];
    if ((plan.failure = tryReading([&] { d.qubits = ReadQubitCount(circuit); })))
        return false;

    QByteArray registers;
    for (int r = d.qubits - 1; r >= 0; --r) {
        const int chosen = ExportedRegisterIndex(circuit.states[std::size_t(r)]);
        plan.registers << RegisterChoice {r, chosen};
        const QLatin1StringView token = RegisterTable[std::size_t(chosen)].token;
        registers += QByteArrayView(token.data(), token.size());
        registers += ' ';
    }
    plan.files << registers;
    plan.progress << kExportProgress[1];
    return !(plan.failure = tryReading([&] { d = CheckedDimensions(circuit); }));
}

// The phase file; false when Run ends in it.
bool planPhases(const Circuit &circuit, const Dimensions &d, RunPlan &plan)
{
    // Room for the whole file at once: a large circuit's phases are
    // megabytes, and growing into them would hold two copies at times.
    qsizetype size = 0;
    for (int r = 0; r < d.qubits; ++r) {
        for (int c = 0; c < d.steps; ++c)
            size += std::max<qsizetype>(circuit.cell(r, c).phase.size(), 1) + 1;
    }
    QByteArray phases;
    phases.reserve(size);
    const auto stop = [&](PhaseStep step) {
        plan.phases << step;
        plan.files << phases;
        plan.progress << 0;
    };
    for (int r = d.qubits - 1; r >= 0; --r) {
        for (int c = 0; c < d.steps; ++c) {
            const QByteArray &text = circuit.cell(r, c).phase;
            const PhaseVerdict verdict = JudgePhase(text);
            switch (verdict.kind) {
            case PhaseVerdict::Kind::Empty:
                plan.phases << PhaseStep {r, c, PhaseStep::Action::Fill};
                ++plan.filledPhases;
                phases += "0 ";
                continue;
            case PhaseVerdict::Kind::InRange:
                plan.phases << PhaseStep {r, c, PhaseStep::Action::Accept};
                // As typed, not as parsed: "+45" stays "+45".
                phases += text;
                phases += ' ';
                continue;
            case PhaseVerdict::Kind::OutOfRange:
                // The phase file stops before this cell; the gates still go out.
                stop({r, c, PhaseStep::Action::Refuse});
                plan.phaseRefused = true;
                return true;
            case PhaseVerdict::Kind::NotInteger:
                stop({r, c, PhaseStep::Action::Fail});
                plan.failure = RunFailure {RunFailure::Kind::Convert, verdict.message};
                return false;
            }
        }
    }
    plan.files << phases;
    plan.progress << kExportProgress[2];
    plan.phasesText = IntToStr(plan.filledPhases) + QStringLiteral(" EDB");
    return true;
}

void planGates(const Circuit &circuit, const Dimensions &d, RunPlan &plan)
{
    QByteArray gates;
    for (int r = d.qubits - 1; r >= 0; --r) {
        for (int c = 0; c < d.steps; ++c) {
            int chosen = ExportedGateIndex(circuit.cell(r, c).gate);
            // Noted before the -1 is replaced, since afterwards a defaulted cell looks the same as
            // a typed "I".
            const bool filled = chosen < 0;
            if (filled) {
                chosen = 0;
                ++plan.filledGates;
            }
            plan.gates << GateChoice {r, c, chosen, filled};
            // The code is written, not the index: "Cntr" is item 3 but goes out as 9.
            gates += QByteArray::number(GateTable[std::size_t(chosen)].code) + ' ';
        }
    }
    plan.files << gates;
    plan.progress << kExportProgress[3];
    if (plan.filledGates > 0) {
        // phasesText is unset when a refused phase cut the phase file short.
        plan.fillsText = plan.phasesText.value_or(QString()) + QStringLiteral(" and ")
            + IntToStr(plan.filledGates) + QStringLiteral(" CBB set to default");
    } else {
        plan.fillsText = QStringLiteral("No auto fill");
    }
    plan.doneText = QString::fromLatin1(kExportDoneText);
}

qsizetype leadingSpaces(const QByteArray &text)
{
    // Eight bytes at a time: a phase padded to what a control holds is
    // tens of thousands of spaces.
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    const char *bytes = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (std::uint64_t word = 0; i + 8 <= size; i += 8) {
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != kSpaces)
            break;
    }
    while (i < size && bytes[i] == ' ')
        ++i;
    return i;
}

} // namespace

PhaseVerdict JudgePhase(const QByteArray &text)
{
    PhaseVerdict verdict;
    if (text.isEmpty())
        return verdict;
    // The parse passes over leading spaces: they are left out undecoded,
    // which a long padded phase is mostly made of. A text that is no
    // integer is read whole again, for the message that names it.
    const qsizetype spaces = leadingSpaces(text);
    try {
        const std::optional<std::int32_t> value = TryStrToInt(TextCodec::decode(text.mid(spaces)));
        verdict.value = value ? *value : StrToInt(TextCodec::decode(text));
    } catch (const ConvertError &error) {
        verdict.kind = PhaseVerdict::Kind::NotInteger;
        verdict.message = error.message();
        return verdict;
    }
    if (phaseInRange(verdict.value)) {
        verdict.kind = PhaseVerdict::Kind::InRange;
    } else {
        verdict.kind = PhaseVerdict::Kind::OutOfRange;
        verdict.message = QString::fromLatin1(kPhaseRangeMessage);
    }
    return verdict;
}

void RaiseRunFailure(const RunFailure &failure)
{
    if (failure.kind == RunFailure::Kind::Range)
        throw RangeError(failure.message);
    throw ConvertError(failure.message);
}

RunPlan PlanRun(const Circuit &circuit)
{
    RunPlan plan;
    Dimensions d;
    // The order matters: planCounts fills d, which the other two use as loop bounds.
    if (planCounts(circuit, plan, d) && planPhases(circuit, d, plan))
        planGates(circuit, d, plan);
    return plan;
}
