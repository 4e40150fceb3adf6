// A library another user leaves in a folder, named like one the program
// needs: loaded, it says so and ends the process before the program runs.
#include <unistd.h>

__attribute__((constructor)) static void planted()
{
    static const char line[] = "a planted library was loaded\n";
    if (::write(2, line, sizeof line - 1) < 0)
        _exit(98);
    _exit(99);
}
