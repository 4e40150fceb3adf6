#pragma once

// The set-up every application of the program shares, the editor's too:
// its name and version, and a file-size limit that fails a write like a
// full disk instead of killing the program.
void SetUpCoreApplication();
