/*
 * Writes a circuit as OpenQASM 2.0, working from the plan Run would follow and not from the raw
 * cells. TranslateToQasm gives up with a refusal where the plan does, then spreads the planned
 * gates and phases over two grids by qubit and step. A Translator goes through the grids step by
 * step and collects declarations and operations in separate buffers, because the need for a
 * declaration shows up only in the middle of the operations it must precede. The text is put
 * together after the last step.
 */
#include "circuit/Qasm.h"

#include "circuit/Controls.h"
#include "circuit/Run.h"
#include "circuit/Vocabularies.h"
#include "text/ControlCharacters.h"
#include "text/Errors.h"

#include <QLatin1StringView>
#include <QSet>

#include <algorithm>

namespace {

// The include has to stand before the operations: h, x, id, u1, cx, ccx and cu1 are defined in
// qelib1.inc, not in the language itself.
constexpr char kHeader[]
    = "// Phases are degrees, written d*pi/180; only Ph, CPh and opaque gates read them.\n"
      "// A Cntr controls the CN, CCN, CPh, Ft1 and Ft2 of its step: CN with one Cntr\n"
      "// is cx, CCN with two ccx, CPh with one cu1, the controls first. Anything else\n"
      "// a Cntr joins, a Cntr that joins nothing, Ft1 and Ft2 have no textbook reading:\n"
      "// each is an opaque gate named for its gate in lower case (_cK: K controls),\n"
      "// its step's controls first, its phase its parameter. No measurement is added.\n"
      "include \"qelib1.inc\";\n";

QByteArray qubit(int q)
{
    return "q[" + QByteArray::number(q) + ']';
}

// The degrees stay a whole number inside an expression, as in "-90*pi/180", so nothing is rounded
// here.
QByteArray radians(int degrees)
{
    return QByteArray::number(degrees) + "*pi/180";
}

QByteArray qubitList(const QList<int> &qubits)
{
    QByteArrayList names;
    for (const int q : qubits)
        names << qubit(q);
    return names.join(", ");
}

QLatin1StringView gateName(int item)
{
    return GateTable[std::size_t(item)].name;
}

bool isGate(int item, const char *name)
{
    return gateName(item) == QLatin1StringView(name);
}

// Holds references to both grids, so they must outlive it and be filled before the first step.
// Each call to step appends, so steps must come in order, and declarations() is complete only
// after the last.
class Translator
{
public:
    Translator(const QList<QList<int>> &gates, const QList<QList<int>> &phases)
        : m_gates(gates)
        , m_phases(phases)
    { }

    // The operations of step s, its gates no Cntr joins first.
    void step(int s, QList<QasmOpaqueCell> &opaqueCells)
    {
        QList<int> items;
        for (const QList<int> &row : m_gates)
            items << row[s];
        const StepControls controls = ReadStepControls(items);
        m_body += "// step " + QByteArray::number(s + 1) + '\n';
        for (int q = 0; q < int(items.size()); ++q) {
            const int item = items[q];
            // Joined cells are left for the second loop. A joined Cntr gets no line of its own; it
            // appears only as an operand of the gates it controls.
            if (controls.joined()
                && (controls.controls.contains(q) || controls.controlled.contains(q)))
                continue;
            // Whatever has no plain form by itself, such as a lone Cntr or a CN in a step without
            // one, ends in the last branch as an opaque gate with no controls.
            if (isGate(item, "I"))
                m_body += "id " + qubit(q) + ";\n";
            else if (isGate(item, "H"))
                m_body += "h " + qubit(q) + ";\n";
            else if (isGate(item, "Ph"))
                m_body += "u1(" + radians(m_phases[q][s]) + ") " + qubit(q) + ";\n";
            else
                opaque(s, q, {}, 1, opaqueCells);
        }
        if (!controls.joined())
            return;
        for (const int target : controls.controlled) {
            const int item = items[target];
            const QByteArray operands = qubitList(controls.controls) + ", " + qubit(target);
            // The last branch takes a textbook gate that is neither CN nor CCN to be a CPh, so
            // another textbook gate in ReadStepControls would need a branch here.
            if (!controls.textbook)
                opaque(s, target, controls.controls, int(controls.controlled.size()), opaqueCells);
            else if (isGate(item, "CN"))
                m_body += "cx " + operands + ";\n";
            else if (isGate(item, "CCN"))
                m_body += "ccx " + operands + ";\n";
            else
                m_body += "cu1(" + radians(m_phases[target][s]) + ") " + operands + ";\n";
        }
    }

    QByteArray declarations() const { return m_declarations; }
    QByteArray body() const { return m_body; }

private:
    // Cell (q, s) as an opaque gate taking controls first, one of sharers
    // gates that they control.
    void opaque(int s, int q, const QList<int> &controls, int sharers,
                QList<QasmOpaqueCell> &opaqueCells)
    {
        const QString gate = gateName(m_gates[q][s]);
        QString name = gate.toLower();
        // An opaque gate has a fixed number of operands, so the count is part of the name: a CN
        // alone is cn, with two Cntr cn_c2.
        if (!controls.isEmpty())
            name += QStringLiteral("_c") + QString::number(controls.size());
        const QByteArray id = name.toLatin1();
        // The name settles the operand list, so one declaration serves every later use. For cn_c2
        // it reads "opaque cn_c2(phase) c0, c1, t;".
        if (!m_declared.contains(name)) {
            m_declared.insert(name);
            QByteArrayList arguments;
            for (qsizetype c = 0; c < controls.size(); ++c)
                arguments << "c" + QByteArray::number(c);
            arguments << (controls.isEmpty() ? "a" : "t");
            m_declarations += "opaque " + id + "(phase) " + arguments.join(", ") + ";\n";
        }
        // The same order as in the declaration: controls first, the cell's own qubit last.
        QList<int> operands = controls;
        operands << q;
        m_body += id + '(' + radians(m_phases[q][s]) + ") " + qubitList(operands) + ";\n";
        opaqueCells << QasmOpaqueCell {q, s, gate, name, int(controls.size()), sharers};
    }

    const QList<QList<int>> &m_gates; // GateTable items, [qubit][step]
    const QList<QList<int>> &m_phases; // degrees, [qubit][step]
    QSet<QString> m_declared;
    QByteArray m_declarations;
    QByteArray m_body;
};

} // namespace

QasmTranslation TranslateToQasm(const Circuit &circuit, const QString &sourceName)
{
    QasmTranslation translation;
    // Run's plan decides the fills, the items and where Run would stop.
    const RunPlan plan = PlanRun(circuit);
    if (plan.failure) {
        translation.refusal = ErrorReportText(plan.failure->message);
        return translation;
    }
    // Tested apart from failure, because Run still sends out the gates after an out-of-range phase
    // and so records no failure for it.
    if (plan.phaseRefused) {
        translation.refusal = QString::fromLatin1(kPhaseRangeMessage);
        return translation;
    }
    // PlanRun has already made this check and turned an exception into a failure, which would have
    // returned above.
    const Dimensions d = CheckedDimensions(circuit);
    QList<QList<int>> gates(d.qubits, QList<int>(d.steps, 0));
    QList<QList<int>> phases(d.qubits, QList<int>(d.steps, 0));
    for (const GateChoice &choice : plan.gates)
        gates[choice.row][choice.column] = choice.item;
    // The plan records only what Run does with a phase, so an accepted text is parsed again for
    // its number: "+45" gives 45 here, though Run's file keeps it as typed.
    for (const PhaseStep &step : plan.phases) {
        // A filled phase is 0; any other is in range, or Run would have stopped.
        if (step.action == PhaseStep::Action::Accept)
            phases[step.row][step.column]
                = JudgePhase(circuit.cell(step.row, step.column).phase).value;
    }

    Translator translator(gates, phases);
    for (int s = 0; s < d.steps; ++s)
        translator.step(s, translation.opaqueCells);

    QByteArray states;
    QList<RegisterChoice> registers = plan.registers;
    // The plan lists the registers from the highest qubit down; sorting a copy puts the lines in
    // order from q[0].
    std::sort(registers.begin(), registers.end(),
              [](const RegisterChoice &a, const RegisterChoice &b) { return a.row < b.row; });
    for (const RegisterChoice &choice : registers) {
        const QLatin1StringView state = RegisterTable[std::size_t(choice.item)].text;
        if (state == QLatin1StringView("|1>"))
            states += "x " + qubit(choice.row) + ";\n";
        else if (state == QLatin1StringView("NoP"))
            states += "// " + qubit(choice.row) + " starts as NoP: left in |0>\n";
    }

    // The order matters: opaque gates are declared before use, the register before anything acts
    // on it, and the x lines come before step 1 because they set the state it starts from.
    translation.text = "OPENQASM 2.0;\n// "
        + EscapeControlCharacters(sourceName, EscapeForm::Picture).toUtf8()
        + ", translated by calvex from the circuit as Run would export it.\n" + kHeader
        + translator.declarations() + "qreg q[" + QByteArray::number(d.qubits) + "];\n" + states
        + translator.body();
    return translation;
}

QString QasmOpaqueCellText(const QasmOpaqueCell &cell)
{
    QString what = cell.gate; // an Ft gate is read by no textbook, on a line or not
    // The order of the tests decides the reason given: a CN that shares its line with another gate
    // is reported as one of 2 gates, whatever its number of Cntr.
    if (cell.gate == QLatin1String("Cntr"))
        what = QStringLiteral("a Cntr that controls nothing");
    else if (cell.gate.startsWith(QLatin1String("Ft")))
        what = cell.gate;
    else if (cell.sharers > 1)
        what += QStringLiteral(", one of %1 gates on one line,").arg(cell.sharers);
    else if (cell.controls == 0)
        what += QStringLiteral(" without a Cntr");
    else
        what += QStringLiteral(" with %1 Cntr").arg(cell.controls);
    // The reason is put in last, so that nothing in it can be taken for a place marker.
    return QStringLiteral("step %1, q[%2]: %3 has no textbook reading")
        .arg(cell.step + 1)
        .arg(cell.qubit)
        .arg(what);
}
