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
void setRunAndSaveEnabled(EditorControls &controls, bool enabled)
{
    controls.buttonExport->setEnabled(enabled);
    controls.runToolButton->setEnabled(enabled);
    controls.saveToolButton->setEnabled(enabled);
    controls.saveAs->setEnabled(enabled);
    controls.run->setEnabled(enabled);
}

void setDimensionsEnabled(EditorControls &controls, bool enabled)
{
    controls.sheet->qubitCount->setEnabled(enabled);
    controls.sheet->stepCount->setEnabled(enabled);
    controls.buttonAccept->setEnabled(enabled);
}

void markCircuitSaved(EditorControls &controls, const QByteArray &bytes, const QString &file)
{
    controls.savedCircuit = bytes;
    if (controls.circuitSaved)
        controls.circuitSaved(file);
}

// Only where the sheet's counts parse, which every caller has just made
// sure of: at start and after a reset they are "1", after a save they were
// parsed.
void markCircuitSaved(EditorControls &controls, const QString &file = QString())
{
    markCircuitSaved(controls, CircuitFileBytes(*controls.sheet), file);
}

// Loads a file already read (its folder is the working directory), then
// Editing.
void loadOpenedCircuit(EditorControls &controls, const QString &file, const OpenedCircuit &opened)
{
    // Loading changes every control; the area repainted whole once its
    // boxes are answered spares Qt a dirty rectangle for each, and the
    // paints behind them.
    const RepaintOnce repaint(*controls.sheet);
    LoadCircuitFile(*controls.sheet, opened, controls.window);

    // Editing mode; unlike Accept, the status bar and default button stay.
    setDimensionsEnabled(controls, false);
    setRunAndSaveEnabled(controls, true);
    // The sheet now holds the circuit as read: what Save writes is that
    // value's file, with no need to read the controls back.
    markCircuitSaved(controls, CircuitAsFileBytes(opened.circuit, opened.dimensions), file);
}

void loadOpenedFile(EditorControls &controls, const QString &file)
{
    loadOpenedCircuit(controls, file, ReadOpenedCircuit(file));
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

void StartInSetup(EditorControls &controls)
{
    controls.progress->setPosition(0);
    setRunAndSaveEnabled(controls, false);
    SetAllCellsEnabled(*controls.sheet, false);
    markCircuitSaved(controls);
}

void ResetSheet(EditorControls &controls)
{
    CircuitSheet &sheet = *controls.sheet;
    const RepaintOnce repaint(sheet);
    sheet.qubitCount->setEnabled(true);
    sheet.stepCount->setEnabled(true);
    sheet.qubitCount->chooseItem(0);
    sheet.stepCount->chooseItem(0);

    controls.buttonAccept->setEnabled(true);
    setRunAndSaveEnabled(controls, false);

    controls.progress->setPosition(0);
    controls.status->setPanelText(0, QString());
    controls.status->setPanelText(1, QString());

    // Every cell disabled, visible and empty, every initial state "NoP", as
    // before an Open, and the export's marks gone as well.
    ClearSheetForOpen(sheet);
    ClearMarks(sheet);
    markCircuitSaved(controls);
}

void ConfirmNew(EditorControls &controls)
{
    if (ShowConfirmation(controls.window, QString::fromLatin1(kConfirmNewText)))
        ResetSheet(controls);
}

void AcceptDimensions(EditorControls &controls)
{
    const RepaintOnce repaint(*controls.sheet);
    ApplyDimensions(*controls.sheet);

    controls.sheet->qubitCount->setEnabled(false);
    controls.sheet->stepCount->setEnabled(false);
    controls.buttonExport->setEnabled(true);
    controls.runToolButton->setEnabled(true);
    controls.saveToolButton->setEnabled(true);
    controls.buttonAccept->setEnabled(false);
    controls.defaultButton->set(controls.buttonExport);

    controls.saveAs->setEnabled(true);
    controls.run->setEnabled(true);

    controls.status->setPanelText(0,
                                  QStringLiteral(" ") + controls.sheet->qubitCount->currentText()
                                      + QStringLiteral(" x ")
                                      + controls.sheet->stepCount->currentText());
    SetAllCellsEnabled(*controls.sheet, true);
}

namespace {

// Open's steps, whatever chose the file: it asks, and only Yes clears the
// sheet and goes on to open. The sheet is painted once, when the last box
// is answered: neither its clearing nor the circuit behind the dialog and
// the boxes is painted.
void confirmClearAndOpen(EditorControls &controls, const std::function<void()> &open)
{
    if (!ShowConfirmation(controls.window, QString::fromLatin1(kConfirmNewText)))
        return;
    const RepaintOnce repaint(*controls.sheet);
    ClearSheetForOpen(*controls.sheet);
    open();
}

} // namespace

void OpenCircuit(EditorControls &controls, QFileDialog &openDialog)
{
    confirmClearAndOpen(controls, [&controls, &openDialog] {
        // The dialog has made the file's folder the working directory.
        if (const std::optional<QString> path = ChooseOpenPath(openDialog))
            loadOpenedFile(controls, *path);
    });
}

void OpenCircuitFile(EditorControls &controls, const QString &path)
{
    // Whole before the working directory moves, for a path given relative.
    const QString file = AbsolutePath(path);
    FollowChosenFile(file);
    loadOpenedFile(controls, file);
}

void OpenUnsavedCircuit(EditorControls &controls, const OpenedCircuit &opened)
{
    const RepaintOnce repaint(*controls.sheet); // once its box is answered
    ClearSheetForOpen(*controls.sheet);
    // What no file holds: Save writes something else, whatever comes next.
    controls.savedCircuit.clear();
    LoadCircuitFile(*controls.sheet, opened, controls.window);
    setDimensionsEnabled(controls, false);
    setRunAndSaveEnabled(controls, true);
}

void OpenDroppedCircuit(EditorControls &controls, const QString &path)
{
    confirmClearAndOpen(controls, [&controls, &path] { OpenCircuitFile(controls, path); });
}

void SaveCircuit(EditorControls &controls, QFileDialog &saveDialog)
{
    if (const std::optional<QString> path = ChooseSavePath(saveDialog, controls.window)) {
        // Saved before the box shows: a program killed while it does keeps
        // no recovery copy of what is now on disk.
        SaveCircuitFile(*controls.sheet, *path, controls.window,
                        [&controls, &path] { markCircuitSaved(controls, *path); });
    }
}

RunControls RunControlsOf(const EditorControls &controls)
{
    return {*controls.sheet, *controls.status, *controls.progress};
}

bool HasUnsavedChanges(const EditorControls &controls)
{
    // Counts that are no integers: no file that was saved or opened.
    const std::optional<QByteArray> bytes = BytesSaveWouldWrite(*controls.sheet);
    return !bytes || *bytes != controls.savedCircuit;
}

bool ConfirmClose(EditorControls &controls, const std::function<QFileDialog &()> &saveDialog)
{
    if (!HasUnsavedChanges(controls))
        return true;
    switch (ShowQuestion(controls.window, QString::fromLatin1(kSaveChangesText))) {
    case DialogSeam::Answer::Yes:
        SaveCircuit(controls, saveDialog());
        return !HasUnsavedChanges(controls);
    case DialogSeam::Answer::No:
        return true;
    case DialogSeam::Answer::Cancel:
        break;
    }
    return false;
}
