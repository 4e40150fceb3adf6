#pragma once

#include "circuit/Circuit.h"

#include <QRect>

#include <array>

class ParameterField;
class QObject;
class QValidator;
class QWidget;
class Selector;
class SelectorVocabulary;

// The circuit lives in the window's controls; these tables only refer to them.

struct SheetCell
{
    ParameterField *param = nullptr;
    Selector *gate = nullptr;
};

// Row-major: the 16 cells of row 0, then row 1, ... Cell (r, c) is entry
// 16 * r + c and its controls are named Edit<k> and ComboBox<k>, k = entry + 1.
using CellGrid = std::array<SheetCell, kCells>;
using RegisterSelectors = std::array<Selector *, kRows>;

struct CircuitSheet
{
    Selector *qubitCount = nullptr; // ComboBoxNQB
    Selector *stepCount = nullptr; // ComboBoxCS
    RegisterSelectors registers {};
    CellGrid cells {};

    SheetCell &cell(int row, int column) { return cells[std::size_t(row * kColumns + column)]; }
    const SheetCell &cell(int row, int column) const
    {
        return cells[std::size_t(row * kColumns + column)];
    }
};

// The controls of the sheet as the window creates them, in naming order.
struct SheetControls
{
    Selector *comboBoxNQB = nullptr;
    Selector *comboBoxCS = nullptr;
    std::array<Selector *, kRows> comboBoxReg {}; // ComboBoxReg0..7
    std::array<ParameterField *, kCells> edit {}; // Edit1..128
    std::array<Selector *, kCells> comboBox {}; // ComboBox1..128
};

// Where each control of the sheet sits in the window's client area: qubit 0
// is the bottom row, step 0 the left column.
namespace SheetGeometry {
QRect qubitCount();
QRect stepCount();
QRect registerSelector(int row);
QRect gateSelector(int row, int column);
QRect parameterField(int row, int column);
} // namespace SheetGeometry

// The vocabularies and the text filter the sheet's controls share.
struct SheetResources
{
    SelectorVocabulary *qubitCounts = nullptr;
    SelectorVocabulary *stepCounts = nullptr;
    SelectorVocabulary *registers = nullptr;
    SelectorVocabulary *gates = nullptr;
    QValidator *validator = nullptr;
};

SheetResources CreateSheetResources(QObject *owner);

// Creates the sheet's controls as designed (names, items, texts, places,
// accessible names) as children of parent.
SheetControls CreateSheetControls(QWidget *parent, const SheetResources &resources);
