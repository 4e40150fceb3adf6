#pragma once

// Names the application and gives it its style and icon. The benchmarks start
// their windows the same way.
void SetUpApplication();

// Initialises the application, creates the main window and runs the loop.
int RunCalvex(int argc, char *argv[]);
