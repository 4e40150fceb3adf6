/*
 * Builds the fixed texts that RunWithoutWindow prints without creating a Qt application object.
 * The help begins with the usage text, so the synopsis is written once and a usage error shows the
 * same lines. Usage and help have several lines and go through the printers that split text at LF,
 * while the version is one line and goes through the single-line printer. Both kinds of printer
 * escape control characters, so columns are aligned with spaces: a tab would come out as an
 * escape.
 */
#include "commandline/HelpText.h"

#include "circuit/Run.h"
#include "text/Version.h"

// Ends in LF because both uses depend on it: after a usage error nothing else is printed to finish
// the last line, and HelpText() appends a text whose own first LF then makes the blank line under
// the synopsis.
QString UsageText()
{
    // OUT|DIR of --qasm is settled in RunQasmMode, not by the parser's syntax: more than one FILE,
    // or an output that is an existing folder, makes it DIR. So "--qasm a.orv b.orv -o out" writes
    // into the folder out, while "--qasm a.orv -o out" writes a file of that name unless such a
    // folder exists.
    return QStringLiteral("Usage: calvex [FILE]\n"
                          "       calvex --export FILE... [--output DIR]\n"
                          "       calvex --picture FILE [--output OUT] [--background COLOR]\n"
                          "              [--qubit0 top|bottom] [--standalone]\n"
                          "       calvex --qasm FILE... [--output OUT|DIR] [--strict]\n"
                          "       calvex --help | --version\n");
}

// Nothing here is derived from the parser or the modes, so a changed option, default or exit
// status has to be changed in this text by hand. Lines are broken by hand below 80 columns, since
// the printers do not wrap them.
QString HelpText()
{
    // The call to arg() binds to the long literal alone, before the + joins it to the usage text,
    // so a percent sign in UsageText() is left as it is. The four names go in through one call, in
    // the order dimensions, registers, phases, gates, which replaces %1 to %4 in a single pass. In
    // the literal itself, a percent sign followed by a digit would be read as another place
    // marker.
    return UsageText()
        + QStringLiteral(
              "\n"
              "Edits quantum circuits of up to 8 qubits by 16 steps, kept in circuit\n"
              "files (.orv). With FILE, the editor starts with FILE open, as File > Open...\n"
              "opens it.\n"
              "\n"
              "With --export no window opens and no display is needed: each FILE is\n"
              "opened and Run as in the editor, which writes the simulator's four files\n"
              "  %1  %2  %3  %4\n"
              "into FILE's folder, or into DIR. Files exported into the same folder\n"
              "replace each other's export. For each FILE that Run went through, standard\n"
              "output gets a line \"FILE: \" and the fill counts Run shows in the status\n"
              "bar (where Run refused a phase: what it wrote, where it stopped and what\n"
              "it filled); each message the editor would show in a box goes to standard\n"
              "error as \"calvex: FILE: message\", and the next FILE follows.\n"
              "\n"
              "With --picture no window opens either: FILE is drawn as Run would export\n"
              "it, into OUT or else FILE's name with .svg. OUT's extension chooses the\n"
              "format: .svg, .png (twice the SVG's size), .pdf (the same drawing as vector\n"
              "PDF) or .tex (a quantikz environment). A Cntr joins the CPh, CN, CCN, Ft1\n"
              "and Ft2 of its step: the CN of one Cntr and the CCN of two become targets,\n"
              "the CPh of one a dot with its phase; other gates keep their boxes, and no\n"
              "line passes a box it does not join.\n"
              "A phase Run would refuse is drawn as written, in red, and its message goes\n"
              "to standard error as \"calvex: FILE: message\"; the picture is still written.\n"
              "\n"
              "With --qasm no window opens either: each FILE is written in OpenQASM 2.0,\n"
              "which other circuit tools read, as Run would export it, into OUT or else\n"
              "FILE's name with .qasm; several FILEs go into DIR. Qubit r is q[r], phases\n"
              "are degrees written d*pi/180, and a Cntr is read as in the picture: CN with\n"
              "one Cntr is cx, CCN with two ccx, CPh with one cu1. What no textbook reads\n"
              "(Ft1, Ft2, another number of Cntr, a Cntr that controls nothing) is written\n"
              "as an opaque gate and named on standard error; --strict refuses such a\n"
              "circuit instead. A circuit Run would refuse gets Run's message and no file.\n"
              "No measurement is added.\n"
              "\n"
              "Options:\n"
              "  --export          Export each FILE without opening a window.\n"
              "  --picture         Draw FILE as a picture without opening a window.\n"
              "  --qasm            Write each FILE in OpenQASM 2.0 without opening a window.\n"
              "  -o, --output DIR  Write the export files into DIR (with --export), or the\n"
              "                    translations of several FILEs (with --qasm).\n"
              "  -o, --output OUT  Write the picture to OUT (with --picture), or the\n"
              "                    translation of one FILE (with --qasm).\n"
              "  --background COLOR\n"
              "                    Paint the SVG, PNG or PDF picture's background: none\n"
              "                    (transparent, the default), a colour name or #rrggbb.\n"
              "  --qubit0 top|bottom\n"
              "                    Draw qubit 0 as the top or, as the editor does and by\n"
              "                    default, the bottom wire.\n"
              "  --standalone      Make the .tex picture a whole document for pdflatex.\n"
              "  --strict          Refuse a circuit that has a gate no textbook reads (with\n"
              "                    --qasm).\n"
              "  -h, --help        Show this help and exit.\n"
              "  -v, --version     Show the version and exit.\n"
              "\n"
              "Examples:\n"
              "  calvex --picture road.orv -o road.pdf                  # vector PDF\n"
              "  calvex --picture road.orv -o road.png --background white\n"
              "  calvex --picture road.orv --qubit0 top                 # qubit 0 on top\n"
              "  calvex --picture road.orv -o road.tex --standalone     # pdflatex road.tex\n"
              "  calvex --qasm road.orv                                 # road.qasm\n"
              "  calvex --qasm *.orv --output qasm/ --strict            # textbook gates only\n"
              "\n"
              "The editor also takes Qt's own options, such as -style windows.\n"
              "\n"
              "Exit status:\n"
              "  0  no FILE gave a message\n"
              "  1  a FILE gave a message, DIR is missing, or the editor found no display\n"
              "  2  usage error\n")
              .arg(QLatin1String(kDimensionsFile), QLatin1String(kRegistersFile),
                   QLatin1String(kPhasesFile), QLatin1String(kGatesFile));
}

// Must stay one line with its LF at the end: PrintOnStandardOutput keeps only a final LF, and an
// LF inside the text would be shown as an escape.
QString VersionText()
{
    // CALVEX_VERSION has to expand to a string literal, because the compiler joins it to its
    // neighbours; a variable would not compile here.
    return QStringLiteral("calvex " CALVEX_VERSION "\n");
}
