#include "files/CircuitFile.h"

#include "filesystem/WholeFile.h"
#include "sheet/Messages.h"
#include "sheet/SheetOperations.h"
#include "text/Errors.h"

QByteArray CircuitFileBytes(const CircuitSheet &sheet)
{
    return CircuitAsFileBytes(ReadCircuit(sheet));
}

std::optional<QByteArray> BytesSaveWouldWrite(const CircuitSheet &sheet)
{
    try {
        return CircuitFileBytes(sheet);
    } catch (const CalvexError &) {
        // Counts that are no integers: no file that was saved or opened.
        return std::nullopt;
    }
}

void SaveCircuitFile(const CircuitSheet &sheet, const QString &path, QWidget *boxParent,
                     const std::function<void()> &written)
{
    WriteWholeFile(path, CircuitFileBytes(sheet));
    if (written)
        written();
    ShowInformation(boxParent, QStringLiteral("File ") + path + QStringLiteral(" created"));
}

void LoadCircuitFile(CircuitSheet &sheet, const QString &path, QWidget *boxParent)
{
    // The whole file is read, and closed, before the sheet changes: a read
    // that fails part-way leaves the grid as the Open command cleared it.
    QList<int> cutLines;
    const Circuit circuit = CircuitFromLines(ReadCircuitFileLines(path, &cutLines));
    SetCircuitTexts(sheet, circuit);
    ApplyDimensions(sheet);
    ShowInformation(boxParent, QString::fromLatin1(kLoadDoneText));

    // Only cuts the sheet still holds count: the dimensions reset the cells
    // outside them.
    const QList<int> kept = KeptCutLines(circuit, cutLines);
    if (!kept.isEmpty())
        ShowInformation(boxParent, CutLinesText(kept));
    SetAllCellsEnabled(sheet, true);
}
