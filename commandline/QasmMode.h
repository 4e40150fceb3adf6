#pragma once

struct CommandLine;

// --qasm: each FILE is opened as the window's Open does and written in
// OpenQASM 2.0 as Run would export it (circuit/Qasm.h), whole, into OUT or
// else FILE's name with ".qasm"; with several FILEs, into DIR. A circuit Run
// would refuse is refused with Run's message and no file; each cell without
// a textbook reading is named on standard error, and with --strict its
// circuit is refused too. Returns the exit status.
int RunQasmMode(const CommandLine &line);
