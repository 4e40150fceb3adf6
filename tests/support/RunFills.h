#pragma once

#include "circuit/Circuit.h"
#include "circuit/Run.h"
#include "circuit/Vocabularies.h"

#include <QByteArray>
#include <QLatin1StringView>

// The circuit as Run leaves the sheet: its fills made and its items chosen,
// as the plan says. Header only: the core's tests and the fuzz targets use it
// without the widget floors.
inline void ApplyRunFills(Circuit &circuit, const RunPlan &plan)
{
    for (const RegisterChoice &choice : plan.registers) {
        const QLatin1StringView text = RegisterTable[std::size_t(choice.item)].text;
        circuit.states[std::size_t(choice.row)] = QByteArray(text.data(), text.size());
        circuit.stateItems[std::size_t(choice.row)] = choice.item;
    }
    for (const PhaseStep &step : plan.phases) {
        if (step.action == PhaseStep::Action::Fill)
            circuit.cell(step.row, step.column).phase = QByteArrayLiteral("0");
    }
    for (const GateChoice &choice : plan.gates) {
        CircuitCell &cell = circuit.cell(choice.row, choice.column);
        const QLatin1StringView name = GateTable[std::size_t(choice.item)].name;
        cell.gate = QByteArray(name.data(), name.size());
        cell.gateItem = choice.item;
    }
}
