/*
 * Builds the circuit sheet's controls and puts each at a fixed place in its parent's client area.
 * CreateSheetResources comes first: it makes the item lists and the validator, which
 * CreateSheetControls then hands to every control of the matching kind instead of making one for
 * each. The geometry functions are pure arithmetic on row and column and check no range, so
 * callers keep within kRows and kColumns.
 */
#include "sheet/CircuitSheet.h"

#include "circuit/Vocabularies.h"
#include "sheet/Selector.h"

namespace SheetGeometry {

QRect qubitCount()
{
    return {208, 56, 49, 21};
}

QRect stepCount()
{
    return {304, 56, 49, 21};
}

QRect registerSelector(int row)
{
    // Rows are 56 pixels apart and y falls as the row rises: row 0 sits at y 520, row 7 at 128.
    return {16, 520 - 56 * row, 49, 21};
}

QRect gateSelector(int row, int column)
{
    return {88 + 56 * column, 512 - 56 * row, 49, 21};
}

QRect parameterField(int row, int column)
{
    // Shares the gate selector's x and pitch. In row 0 the selector covers y 512 to 532 and this
    // field starts at 536, so changing either height or offset can make them overlap.
    return {88 + 56 * column, 536 - 56 * row, 33, 21};
}

} // namespace SheetGeometry

namespace {

QStringList numbers(int last)
{
    QStringList items;
    // Counting starts at 1, so an item's index is one less than its number: item 0 reads "1".
    for (int i = 1; i <= last; ++i)
        items << QString::number(i);
    return items;
}

template<typename Table, typename Field>
QStringList column(const Table &table, Field field)
{
    // Items keep the table's order, so an item's index is also its entry's index in the table.
    QStringList items;
    for (const auto &entry : table)
        items << QString(entry.*field);
    return items;
}

Selector *makeSelector(QWidget *parent, SelectorVocabulary *vocabulary, QValidator *validator,
                       const QString &name, const QString &accessibleName, const QRect &place)
{
    auto *selector = new Selector(vocabulary, validator, parent);
    selector->setObjectName(name);
    selector->setAccessibleName(accessibleName);
    selector->setGeometry(place);
    return selector;
}

} // namespace

SheetResources CreateSheetResources(QObject *owner)
{
    SheetResources resources;
    resources.qubitCounts = new SelectorVocabulary(numbers(kRows), owner);
    resources.stepCounts = new SelectorVocabulary(numbers(kColumns), owner);
    resources.registers
        = new SelectorVocabulary(column(RegisterTable, &RegisterEntry::text), owner);
    resources.gates = new SelectorVocabulary(column(GateTable, &GateEntry::name), owner);
    resources.validator = CodePageValidator(owner);
    return resources;
}

SheetControls CreateSheetControls(QWidget *parent, const SheetResources &resources)
{
    SheetControls controls;
    QValidator *validator = resources.validator;

    controls.comboBoxNQB
        = makeSelector(parent, resources.qubitCounts, validator, QStringLiteral("ComboBoxNQB"),
                       QStringLiteral("Number of qubits"), SheetGeometry::qubitCount());
    controls.comboBoxNQB->chooseItem(0);
    controls.comboBoxCS
        = makeSelector(parent, resources.stepCounts, validator, QStringLiteral("ComboBoxCS"),
                       QStringLiteral("Computation steps"), SheetGeometry::stepCount());
    controls.comboBoxCS->chooseItem(0);

    // Qt's default tab order follows creation, so reordering these loops would change how the Tab
    // key moves.
    for (int r = 0; r < kRows; ++r) {
        Selector *reg = makeSelector(
            parent, resources.registers, validator, QStringLiteral("ComboBoxReg%1").arg(r),
            QStringLiteral("Initial state, qubit %1").arg(r), SheetGeometry::registerSelector(r));
        reg->chooseItem(0);
        controls.comboBoxReg[std::size_t(r)] = reg;
    }

    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Row 2, step 3 gives 2 * 16 + 3 = 35, hence Edit36 and ComboBox36, while the
            // accessible names keep counting from 0.
            const int k = r * kColumns + c;
            const QString where = QStringLiteral(", qubit %1, step %2").arg(r).arg(c);

            auto *edit = new ParameterField(validator, parent);
            edit->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
            edit->setAccessibleName(QStringLiteral("Phase") + where);
            edit->setGeometry(SheetGeometry::parameterField(r, c));
            controls.edit[std::size_t(k)] = edit;

            // No item is chosen here, unlike for the counts and the registers.
            controls.comboBox[std::size_t(k)] = makeSelector(
                parent, resources.gates, validator, QStringLiteral("ComboBox%1").arg(k + 1),
                QStringLiteral("Gate") + where, SheetGeometry::gateSelector(r, c));
        }
    }
    return controls;
}
