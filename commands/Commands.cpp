#include "commands/Commands.h"

#include "files/CircuitDialogs.h"
#include "files/CircuitFile.h"
#include "files/Export.h"
#include "filesystem/Paths.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"
#include "text/Errors.h"

#include <QAction>
#include <QPushButton>

namespace {

// The controls whose state differs between Setup and Editing, dimension
// selectors and cells aside.
void setRunAndSaveEnabled(CommandShell &shell, bool enabled)
{
    shell.buttonExport->setEnabled(enabled);
    shell.runToolButton->setEnabled(enabled);
    shell.saveToolButton->setEnabled(enabled);
    shell.saveAs->setEnabled(enabled);
    shell.run->setEnabled(enabled);
}

void setDimensionsEnabled(CommandShell &shell, bool enabled)
{
    shell.sheet->qubitCount->setEnabled(enabled);
    shell.sheet->stepCount->setEnabled(enabled);
    shell.buttonAccept->setEnabled(enabled);
}

// Only where the sheet's counts parse, which every caller has just made
// sure of: at start and after a reset they are "1", after a save or an open
// they were parsed.
void markCircuitSaved(CommandShell &shell, const QString &file = QString())
{
    shell.savedCircuit = CircuitFileBytes(*shell.sheet);
    if (shell.circuitSaved)
        shell.circuitSaved(file);
}

// Loads a file whose folder is already the working directory, then Editing.
void loadOpenedFile(CommandShell &shell, const QString &file)
{
    LoadCircuitFile(*shell.sheet, file, shell.window);

    // Loading changed every control after its box was shown; ending with
    // the area repainted whole spares Qt a dirty rectangle for each.
    const RepaintOnce repaint(*shell.sheet);
    // Editing mode; unlike Accept, the status bar and default button stay.
    setDimensionsEnabled(shell, false);
    setRunAndSaveEnabled(shell, true);
    markCircuitSaved(shell, file);
}

} // namespace

void DefaultButton::set(QPushButton *button)
{
    if (m_button)
        m_button->setDefault(false);
    m_button = button;
    if (m_button)
        m_button->setDefault(true);
}

void StartInSetup(CommandShell &shell)
{
    shell.progress->setPosition(0);
    setRunAndSaveEnabled(shell, false);
    SetAllCellsEnabled(*shell.sheet, false);
    markCircuitSaved(shell);
}

void ResetSheet(CommandShell &shell)
{
    CircuitSheet &sheet = *shell.sheet;
    const RepaintOnce repaint(sheet);
    sheet.qubitCount->setEnabled(true);
    sheet.stepCount->setEnabled(true);
    sheet.qubitCount->chooseItem(0);
    sheet.stepCount->chooseItem(0);

    shell.buttonAccept->setEnabled(true);
    setRunAndSaveEnabled(shell, false);

    shell.progress->setPosition(0);
    shell.status->setPanelText(0, QString());
    shell.status->setPanelText(1, QString());

    // Every cell disabled, visible and empty, every initial state "NoP", as
    // before an Open, and the export's marks gone as well.
    ClearSheetForOpen(sheet);
    ClearMarks(sheet);
    markCircuitSaved(shell);
}

void ConfirmNew(CommandShell &shell)
{
    if (ShowConfirmation(shell.window, QString::fromLatin1(kConfirmNewText)))
        ResetSheet(shell);
}

void AcceptDimensions(CommandShell &shell)
{
    const RepaintOnce repaint(*shell.sheet);
    ApplyDimensions(*shell.sheet);

    shell.sheet->qubitCount->setEnabled(false);
    shell.sheet->stepCount->setEnabled(false);
    shell.buttonExport->setEnabled(true);
    shell.runToolButton->setEnabled(true);
    shell.saveToolButton->setEnabled(true);
    shell.buttonAccept->setEnabled(false);
    shell.defaultButton->set(shell.buttonExport);

    shell.saveAs->setEnabled(true);
    shell.run->setEnabled(true);

    shell.status->setPanelText(0,
                               QStringLiteral(" ") + shell.sheet->qubitCount->currentText()
                                   + QStringLiteral(" x ") + shell.sheet->stepCount->currentText());
    SetAllCellsEnabled(*shell.sheet, true);
}

namespace {

// Open's first steps, whatever chose the file: it asks, and only Yes clears
// the sheet.
bool confirmAndClear(CommandShell &shell)
{
    if (!ShowConfirmation(shell.window, QString::fromLatin1(kConfirmNewText)))
        return false;
    ClearSheetForOpen(*shell.sheet);
    return true;
}

} // namespace

void OpenCircuit(CommandShell &shell, QFileDialog &openDialog)
{
    if (!confirmAndClear(shell))
        return;
    // The dialog has made the file's folder the working directory.
    if (const std::optional<QString> path = ChooseOpenPath(openDialog))
        loadOpenedFile(shell, *path);
}

void OpenCircuitFile(CommandShell &shell, const QString &path)
{
    // Whole before the working directory moves, for a path given relative.
    const QString file = AbsolutePath(path);
    FollowChosenFile(file);
    loadOpenedFile(shell, file);
}

void OpenUnsavedCircuit(CommandShell &shell, const QString &file)
{
    ClearSheetForOpen(*shell.sheet);
    loadOpenedFile(shell, file);
    shell.savedCircuit.clear(); // what no file holds: Save writes something else
}

void OpenDroppedCircuit(CommandShell &shell, const QString &path)
{
    if (confirmAndClear(shell))
        OpenCircuitFile(shell, path);
}

void SaveCircuit(CommandShell &shell, QFileDialog &saveDialog)
{
    if (const std::optional<QString> path = ChooseSavePath(saveDialog, shell.window)) {
        // Saved before the box shows: a program killed while it does keeps
        // no recovery copy of what is now on disk.
        SaveCircuitFile(*shell.sheet, *path, shell.window,
                        [&shell, &path] { markCircuitSaved(shell, *path); });
    }
}

void ExportCircuit(CommandShell &shell)
{
    RunExport({*shell.sheet, *shell.status, *shell.progress});
}

bool HasUnsavedChanges(const CommandShell &shell)
{
    // Counts that are no integers: no file that was saved or opened.
    const std::optional<QByteArray> bytes = BytesSaveWouldWrite(*shell.sheet);
    return !bytes || *bytes != shell.savedCircuit;
}

bool ConfirmClose(CommandShell &shell, const std::function<QFileDialog &()> &saveDialog)
{
    if (!HasUnsavedChanges(shell))
        return true;
    switch (ShowQuestion(shell.window, QString::fromLatin1(kSaveChangesText))) {
    case DialogSeam::Answer::Yes:
        SaveCircuit(shell, saveDialog());
        return !HasUnsavedChanges(shell);
    case DialogSeam::Answer::No:
        return true;
    case DialogSeam::Answer::Cancel:
        break;
    }
    return false;
}
