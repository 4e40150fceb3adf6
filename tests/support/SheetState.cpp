/*
 * Turns the sheet's controls into lines of text, so that states taken before and after an
 * operation compare as string lists. ControlState writes one control, with the suffix from flags;
 * OutsideState gathers such lines row by row, and SheetState is the same walk with nothing counted
 * as inside. RowTexts is the shorter form for one row and shows texts and bold marks only.
 */
#include "support/SheetState.h"

#include "sheet/Selector.h"

#include <QLineEdit>

namespace {

QString flags(const QWidget *widget, bool bold, bool fuchsia)
{
    QString text;
    // Asks for the control's own hidden state: a child of a window not yet shown is not visible,
    // but it is not hidden either.
    if (widget->isHidden())
        text += QStringLiteral(" hidden");
    if (!widget->isEnabled())
        text += QStringLiteral(" disabled");
    if (bold)
        text += QStringLiteral(" bold");
    if (fuchsia)
        text += QStringLiteral(" fuchsia");
    return text;
}

QString marked(const QString &text, bool bold)
{
    return bold ? QLatin1Char('*') + text : text;
}

} // namespace

QString ControlState(const QLineEdit *edit)
{
    return QStringLiteral("%1 \"%2\"").arg(edit->objectName(), edit->text())
        + flags(edit, IsMarkedFilledByRun(edit), IsMarkedRefusedPhase(edit));
}

QString ControlState(const Selector *selector)
{
    return QStringLiteral("%1 \"%2\" #%3")
               .arg(selector->objectName(), selector->currentText())
               .arg(selector->currentIndex())
        + flags(selector, IsMarkedFilledByRun(selector), IsMarkedRefusedPhase(selector));
}

QStringList OutsideState(const CircuitSheet &sheet, int qubits, int steps)
{
    QStringList state;
    for (int r = 0; r < kRows; ++r) {
        // A register depends on the qubit count alone, whatever the steps.
        if (r >= qubits)
            state << ControlState(sheet.registers[std::size_t(r)]);
        for (int c = 0; c < kColumns; ++c) {
            // For 2 x 3, rows 0 and 1 give the columns from 3 on, and the rows from 2 on give each
            // column.
            if (r >= qubits || c >= steps) {
                state << ControlState(sheet.cell(r, c).param);
                state << ControlState(sheet.cell(r, c).gate);
            }
        }
    }
    return state;
}

QStringList SheetState(const CircuitSheet &sheet)
{
    return OutsideState(sheet, 0, 0);
}

QStringList RowTexts(const CircuitSheet &sheet, int row, int steps)
{
    QStringList texts;
    for (int c = 0; c < steps; ++c) {
        const SheetCell &cell = sheet.cell(row, c);
        texts << marked(cell.param->text(), IsMarkedFilledByRun(cell.param)) + QLatin1Char(':')
                + marked(cell.gate->currentText(), IsMarkedFilledByRun(cell.gate));
    }
    return texts;
}
