/*
 * Types dimension and cell texts into the sheet's controls, without accepting or running anything.
 */
#include "support/SheetFixture.h"

void SheetFixture::setDimensions(const QString &qubits, const QString &steps)
{
    sheet.qubitCount->setEditText(qubits);
    sheet.stepCount->setEditText(steps);
}

void SheetFixture::setRow(int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        const QString &pair = cells.at(c);
        // "45:H" gives phase "45" and gate "H"; ":x" gives an empty phase.
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        sheet.cell(row, c).param->setText(pair.left(colon));
        sheet.cell(row, c).gate->setEditText(pair.mid(colon + 1));
    }
}
