#pragma once

#include <QString>

// Names the application and gives it its style (Fusion unless the user named
// one, see RequestedStyle) and icon. The benchmarks start their windows the
// same way.
void SetUpApplication(const QString &requestedStyle = QString());

// Initialises the application, creates the main window and runs the loop.
int RunCalvex(int argc, char *argv[]);
