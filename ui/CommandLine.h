#pragma once

// The program's command line. It is read from argv before any application
// object exists, so the modes that open no window never need a display:
//   calvex [FILE]                           the editor, FILE opened as Open does
//   calvex --export FILE... [--output DIR]  Run over each FILE, no window
//   calvex --picture FILE [--output OUT] [--background COLOR] [--qubit0 top|bottom]
//          [--standalone]                   a picture of FILE, no window
//   calvex --help | --version

#include "circuit/Picture.h"
#include "circuit/PictureNaming.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum ExitStatus {
    kExitSuccess = 0,
    kExitFailure = 1, // a file gave a message, or the editor found no display
    kExitUsage = 2,
};

struct CommandLine
{
    enum class Mode { Editor, Export, Picture, Help, Version, UsageError };
    Mode mode = Mode::Editor;
    QStringList files; // as given
    QString output; // DIR for --export, OUT for --picture, as given; empty without --output
    PictureOptions picture; // how --picture draws
    // A --background colour given by name, which the window's part reads
    // (see SetColourNames); picture.background is then unset.
    bool colourNamesWanted = false;
    QString error; // what was wrong, for UsageError
    // Qt's own options (-style windows, -platform xcb, ...), as arguments for
    // the editor's application; the modes without a window ignore them.
    QStringList qtOptions;
};

// argv as texts, the program's name first.
QStringList ArgumentsOf(int argc, char *argv[]);
CommandLine ParseCommandLine(const QStringList &arguments);

// Write one line for the terminal: every control character in it but a
// final LF is shown escaped (\e, \n, \x9b), so a file name or a text from a
// file can neither drive the terminal nor split the line.
// Writes line to standard output; when that fails (a full disk behind a
// redirection, or standard output closed at start) it says so on standard
// error, "calvex: standard output: why", and returns false: the caller's
// exit status must then be 1.
bool PrintOnStandardOutput(const QString &line);
// Writes line to standard error at once; nothing is left to tell if it fails.
void PrintOnStandardError(const QString &line);
// The program's own texts of several lines (help, usage), each line as the
// two above write it.
bool PrintLinesOnStandardOutput(const QString &text);
void PrintLinesOnStandardError(const QString &text);

QString UsageText();
QString HelpText();
QString VersionText();

// --export: each FILE is opened as the window's Open does and its Run planned
// on the circuit, one after the other, its four files written into its own
// folder or the output folder. Returns the exit status.
int ExportCircuitFiles(const CommandLine &line);

// --picture: FILE is opened as in the window and drawn as Run would export
// it, into OUT or FILE's name with ".svg", by write; a phase Run would
// refuse is reported as Run would, and the picture still written. Returns
// the exit status.
using PictureWriter = std::function<void(const CircuitPicture &, PictureFormat, const QString &path,
                                         const PictureOptions &)>;
int DrawCircuitPicture(const CommandLine &line, const PictureWriter &write);
// The writer of the formats Qt Core draws (SVG and TeX); raises InOutError.
void WriteCorePicture(const CircuitPicture &picture, PictureFormat format, const QString &path,
                      const PictureOptions &options);
// Whether the picture asked for is drawn with the machine's fonts (a PNG),
// which needs Qt's GUI library.
bool PictureNeedsFonts(const CommandLine &line);

// The colours --background reads by name, Qt's GUI library's: given by the
// window's part before it reads the command line. Without them, a colour
// given by name is left to the window's part (colourNamesWanted).
using ColourNames = std::optional<quint32> (*)(const QString &name);
void SetColourNames(ColourNames names);
