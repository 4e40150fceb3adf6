/*
 * Carries a circuit between the sheet and its file. The step most likely to fail comes first each
 * way: a save has all its bytes before it touches the path, and a load by path has read the file
 * before it touches the sheet. Errors travel to the caller as exceptions, except in
 * BytesSaveWouldWrite, which turns a CalvexError into an empty result.
 */
#include "files/CircuitFile.h"

#include "filesystem/WholeFile.h"
#include "sheet/Messages.h"
#include "sheet/SheetOperations.h"
#include "text/Errors.h"
#include "text/FileNames.h"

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

QByteArray CircuitTextBytes(const CircuitSheet &sheet)
{
    return CircuitTextsAsFileBytes(ReadCircuit(sheet));
}

void SaveCircuitFile(const CircuitSheet &sheet, const QString &path, QWidget *boxParent,
                     const std::function<void()> &written)
{
    // The bytes are made before the write starts, so a count that cannot be converted leaves the
    // file untouched and skips both written and the box.
    WriteWholeFile(path, CircuitFileBytes(sheet));
    if (written)
        written();
    ShowInformation(boxParent,
                    QStringLiteral("File ") + ShownFileName(path) + QStringLiteral(" created"));
}

void LoadCircuitFile(CircuitSheet &sheet, const OpenedCircuit &opened, QWidget *boxParent)
{
    SetCircuitTexts(sheet, opened.texts);
    // Must precede ApplyDimensions: a refusal leaves by exception here, so the grid is never cut
    // to refused counts.
    opened.raiseRefusal();
    ApplyDimensions(sheet, opened.dimensions);
    ShowInformation(boxParent, QString::fromLatin1(kLoadDoneText));
    if (!opened.keptCutLines.isEmpty())
        ShowInformation(boxParent, CutLinesText(opened.keptCutLines));
    SetAllCellsEnabled(sheet, true);
}

void LoadCircuitFile(CircuitSheet &sheet, const QString &path, QWidget *boxParent)
{
    LoadCircuitFile(sheet, ReadOpenedCircuit(path), boxParent);
}
