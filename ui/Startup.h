#pragma once

// Initialises the application, creates the main window and runs the loop.
int RunCalvex(int argc, char *argv[]);
