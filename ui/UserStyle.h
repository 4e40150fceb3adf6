#pragma once

#include <QString>

// The style the user names with -style (also -style=, --style) on the command
// line or with QT_STYLE_OVERRIDE, the command line winning, as Qt reads them;
// empty when none. Read before QApplication is made: it takes its own options
// out of argv.
QString RequestedStyle(int argc, char *argv[]);

// Fusion, the same look on every desktop, unless the user named a style that
// Qt has: QApplication has then made that one already. A name Qt does not know
// gets its warning and Fusion.
void ApplyStyle(const QString &requested);
