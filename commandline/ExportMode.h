#pragma once

struct CommandLine;

// --export: each FILE is opened as the window's Open does and its Run planned
// on the circuit, one after the other, its four files written into its own
// folder or the output folder. Returns the exit status.
int RunExportMode(const CommandLine &line);
