#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// The save and open dialogs of the circuit file. The window creates one of
// each and keeps it for its whole life, so each opens with the file and the
// filter entry last chosen in it. Both are Qt's own dialogs, never the
// desktop's, so they behave alike everywhere.
inline constexpr char kCircuitFilesFilter[] = "ORV files (*.orv)";
// "*", not "*.*": here "*.*" would hide names without a dot, and choosing it
// in the save dialog would turn a typed "circuit.orv" into "circuit.*".
inline constexpr char kAllFilesFilter[] = "All files (*)";
inline constexpr char kCircuitFileSuffix[] = "orv";

// Owned by window; object names SaveDialog1 and OpenDialog1.
QFileDialog *CreateSaveDialog(QWidget *window);
QFileDialog *CreateOpenDialog(QWidget *window);

// The settings the two create with: both filters, resizable, never
// read-only; the save dialog adds ".orv" to a name typed without an
// extension and asks before replacing a file.
void ConfigureSaveDialog(QFileDialog &dialog);
void ConfigureOpenDialog(QFileDialog &dialog);

// The question asked before a save creates a file that is not there yet.
QString CreatePromptText(const QString &path);
// Qt's dialog's own question before it replaces a file, which it cannot ask
// for a name that is not UTF-8: it takes such a file for a new name.
QString ReplacePromptText(const QString &path);

// Makes the folder of a chosen circuit file the working directory: the
// export files of the next Run land beside it. A folder that cannot be
// entered (a save into a missing folder) keeps the old one; the command
// itself then reports why.
void FollowChosenFile(const QString &path);

// Runs the dialog and returns the chosen file's full path, or nothing when
// the user cancels. A choice, typed, picked or navigated to, is what the
// dialog shows next time, in its folder, and makes that folder the working
// directory, where the next Run writes its files; a cancel changes nothing,
// the dialog's folder, name and filter included. The save dialog also asks before
// creating a new file; No goes back to the dialog to choose again.
std::optional<QString> ChooseSavePath(QFileDialog &saveDialog, QWidget *parent);
std::optional<QString> ChooseOpenPath(QFileDialog &openDialog);
