#pragma once

#include "circuit/CircuitLines.h"
#include "files/Export.h"
#include "sheet/CircuitSheet.h"

#include <QByteArray>

#include <functional>

class ProgressIndicator;
class QAction;
class QFileDialog;
class QPushButton;
class StatusPanels;

// Which push button Enter presses. It starts as Accept and only Accept moves
// it to Run; it is never moved back.
class DefaultButton
{
public:
    QPushButton *button() const { return m_button; }
    void set(QPushButton *button);

private:
    QPushButton *m_button = nullptr;
};

// The editor's controls the commands switch or write (the sheet among them),
// and the circuit as last saved. The mode is not stored: it is the pattern of enabled controls.
// Filled in field by field: it has no list of fields in order, where two of one type could be
// swapped unseen.
struct EditorControls
{
    explicit EditorControls() = default;

    CircuitSheet *sheet = nullptr;
    QPushButton *buttonAccept = nullptr;
    QPushButton *buttonExport = nullptr;
    QWidget *saveToolButton = nullptr; // ToolButton3
    QWidget *runToolButton = nullptr; // ToolButton5
    QAction *saveAs = nullptr; // File > Save As...
    QAction *run = nullptr; // File > Run
    StatusPanels *status = nullptr;
    ProgressIndicator *progress = nullptr;
    DefaultButton *defaultButton = nullptr;
    QWidget *window = nullptr; // parent of boxes
    // The circuit file as last saved or opened, or as Save would have
    // written the sheet at start, New or Reset all: closing asks first only
    // when Save would now write something else.
    QByteArray savedCircuit;
    // Told whenever savedCircuit is set, with the file saved or opened (none
    // at start, New or Reset all): nothing typed is unsaved any more.
    std::function<void(const QString &file)> circuitSaved = {};
};

inline const char kConfirmNewText[]
    = "Any unsaved informatiion will be lost. Are you shure you whant to proceed?";

inline const char kSaveChangesText[]
    = "The circuit has changes that are not saved. Save them before closing?";

// The window's creation steps after binding the cells: the progress at 0,
// Run and Save off, every cell disabled; the rest keeps its designed state.
void StartInSetup(EditorControls &controls);
// Setup mode with an empty 1 x 1 circuit whose 128 cells are visible again.
void ResetSheet(EditorControls &controls);
// New: asks first; only Yes resets.
void ConfirmNew(EditorControls &controls);
// Accept: cuts the grid to the dimensions and switches to Editing mode.
void AcceptDimensions(EditorControls &controls);
// Open: asks, clears the grid, lets the user choose a file and loads it.
void OpenCircuit(EditorControls &controls, QFileDialog &openDialog);
// Open once its dialog has confirmed path, also for a file named on the
// command line: the file's folder becomes the working directory, the file
// is loaded ("Load  done") and the sheet switches to Editing mode. A failure
// ends it where it stands, the mode unchanged.
void OpenCircuitFile(EditorControls &controls, const QString &path);
// Gives back work that no file holds, kept in a file already read
// (ReadOpenedCircuit): its texts set as Open sets a file's, and on into
// Editing mode ("Load  done") where its counts are good, the working
// directory left as it is. Counts Open refuses end it as they end Open, the
// texts set. Either way the work stays unsaved, so closing asks.
void OpenUnsavedCircuit(EditorControls &controls, const OpenedCircuit &opened);
// Open with a file dropped on the window: asks as Open asks, clears the grid
// and opens path as Open opens the file its dialog confirmed.
void OpenDroppedCircuit(EditorControls &controls, const QString &path);
// Save: lets the user choose a file and writes the circuit to it.
void SaveCircuit(EditorControls &controls, QFileDialog &saveDialog);
// What Run (RunExport) reads and changes, as the Run button, the tool button
// and File > Run give it.
RunControls RunControlsOf(const EditorControls &controls);

// Whether the circuit file Save would write now differs from savedCircuit,
// a Run's fills included. A sheet whose counts Save cannot write differs.
bool HasUnsavedChanges(const EditorControls &controls);
// Exit, the close box and the end of the desktop session: true when the
// window may close. Without unsaved changes at once; with them it asks
// whether to save them. Yes saves through the save dialog, with its prompts
// and messages, and closes only once the file is written: a cancelled
// dialog keeps the window, and so does a failed save, which raises its
// error. No closes without writing anything; Cancel keeps the window.
bool ConfirmClose(EditorControls &controls, const std::function<QFileDialog &()> &saveDialog);
