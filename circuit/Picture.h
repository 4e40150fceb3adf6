#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// A picture of the n x s circuit as Run would export it: the sheet is read
// through the export's own checks, and nothing in it changes. The same
// circuit always gives the same bytes: no dates, no ids, numbers written
// without the locale.

// How a text is shown in a picture: control characters as \xNN, and what
// no XML or Unicode text can hold (U+FFFE, U+FFFF, a lone surrogate) as
// \uXXXX (EscapeForm::Picture), so every character can be seen and every
// format holds it.
QString PictureVisibleText(const QString &text);
// The same, a long text cut with an ellipsis.
QString PictureShownText(const QString &text);
// ...of a text as a circuit file stores it, read no further than shown.
QString PictureShownText(const QByteArray &stored);

struct PictureCell
{
    enum class Shape {
        Wire, // I, or an empty gate: bare wire
        Box, // one of the other gate names
        Control, // Cntr: a filled dot
        Unknown, // a text Run defaults to I: a dashed box holding it
    };
    Shape shape = Shape::Wire;
    QString text; // the name, or the text as written, as shown
    QString phase; // as written or as Run reads it; empty when nothing is shown
    bool refused = false; // a phase Run refuses or cannot read, shown in red
};

struct CircuitPicture
{
    QString name; // the circuit file's name, for the title
    int qubits = 0;
    int steps = 0;
    QList<int> states; // RegisterTable indexes as Run chooses them, qubit 0 first
    QList<PictureCell> cells; // row-major, qubit 0 first
    // The message Run would show: for the first refused phase in Run's
    // order, where Run's phase file ends; empty where Run refuses none.
    QStringList problems;

    const PictureCell &cell(int qubit, int step) const
    {
        return cells[qsizetype(qubit) * steps + step];
    }
};

// How the command line asks for a picture to be drawn.
struct PictureOptions
{
    bool qubit0Top = false; // by default qubit n - 1 is the top wire, as in the window
    std::optional<quint32> background; // 0xAARRGGBB for SVG, PNG and PDF; none: transparent
    bool standalone = false; // TeX: a whole document instead of an environment
};
