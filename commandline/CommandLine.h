#pragma once

// The program's command line. It is read from argv before any application
// object exists, so the modes that open no window never need a display:
//   calvex [FILE]                           the editor, FILE opened as Open does
//   calvex --export FILE... [--output DIR]  Run over each FILE, no window
//   calvex --picture FILE [--output OUT] [--background COLOR] [--qubit0 top|bottom]
//          [--standalone]                   a picture of FILE, no window
//   calvex --qasm FILE... [--output OUT|DIR] [--strict]
//                                           FILE in OpenQASM 2.0, no window
//   calvex --help | --version

#include "circuit/Picture.h"

#include <QString>
#include <QStringList>

#include <optional>

enum ExitStatus {
    kExitSuccess = 0,
    kExitFailure = 1, // a file gave a message, the editor found no display or no window part
    kExitUsage = 2,
};

struct CommandLine
{
    enum class Mode { Editor, Export, Picture, Qasm, Help, Version, UsageError };
    Mode mode = Mode::Editor;
    QStringList files; // as given
    // DIR for --export, OUT for --picture, OUT or DIR for --qasm, as given;
    // empty without --output.
    QString output;
    PictureOptions picture; // how --picture draws
    bool strictQasm = false; // --qasm refuses a circuit with a cell no textbook reads
    // A --background colour given by name, which only Qt's GUI library
    // knows (see ColourNames): picture.background is then unset.
    bool colourNamesWanted = false;
    QString error; // what was wrong, for UsageError
    // Qt's own options (-style windows, -platform xcb, ...), as arguments for
    // the editor's application; the modes without a window ignore them.
    QStringList qtOptions;
};

// The colours --background reads by name, Qt's GUI library's, for a reader
// that has it; without them, a colour given by name sets colourNamesWanted.
using ColourNames = std::optional<quint32> (*)(const QString &name);

// argv as texts, the program's name first.
QStringList ArgumentsOf(int argc, char *argv[]);
CommandLine ParseCommandLine(const QStringList &arguments, ColourNames colourNames = nullptr);
