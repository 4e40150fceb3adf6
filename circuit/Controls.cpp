/*
 * Sorts a step's cells into controls and controlled gates by their table names, then tests whether
 * the joined cells make a textbook gate.
 */
#include "circuit/Controls.h"

#include "circuit/Vocabularies.h"

#include <QLatin1StringView>

namespace {

bool isNamed(int item, const char *name)
{
    // Nothing here checks the range, so every item passed in must be a valid GateTable index.
    return GateTable[std::size_t(item)].name == QLatin1StringView(name);
}

bool saysControlled(int item)
{
    for (const char *name : {"CPh", "CN", "CCN", "Ft1", "Ft2"}) {
        if (isNamed(item, name))
            return true;
    }
    return false;
}

} // namespace

StepControls ReadStepControls(const QList<int> &gates)
{
    StepControls step;
    for (qsizetype q = 0; q < gates.size(); ++q) {
        if (isNamed(gates[q], "Cntr"))
            step.controls << int(q);
        else if (saysControlled(gates[q]))
            step.controlled << int(q);
    }
    // A second controlled gate rules out a textbook reading; Cntr, Cntr, CCN gives controls 0 and
    // 1, controlled 2, and true.
    if (step.joined() && step.controlled.size() == 1) {
        const int gate = gates[step.controlled.constFirst()];
        const qsizetype controls = step.controls.size();
        step.textbook = (isNamed(gate, "CN") && controls == 1)
            || (isNamed(gate, "CCN") && controls == 2) || (isNamed(gate, "CPh") && controls == 1);
    }
    return step;
}
