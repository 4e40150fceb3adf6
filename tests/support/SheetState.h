#pragma once

#include "sheet/CircuitSheet.h"
#include "support/ErrorRaised.h"

#include <QString>
#include <QStringList>

class QLineEdit;

// Readable pictures of the sheet's controls, so a failed comparison shows
// exactly which control an operation touched and how.

// Name, text, chosen item (selectors), hidden, disabled, bold, fuchsia.
QString ControlState(const QLineEdit *edit);
QString ControlState(const Selector *selector);

// Every register selector and cell, row-major.
QStringList SheetState(const CircuitSheet &sheet);
// Only the register selectors and cells outside qubits x steps.
QStringList OutsideState(const CircuitSheet &sheet, int qubits, int steps);

// The cells of one row as "phase:gate", each text preceded by '*' when it is
// shown in bold: "*0:*I" is a filled phase with a defaulted gate.
QStringList RowTexts(const CircuitSheet &sheet, int row, int steps);
