// A program that needs Qt Core alone but loads Qt's GUI library while it
// runs, as a mode that reached for the window's part would: the library
// check must name it.
#include <dlfcn.h>

int main()
{
    return ::dlopen("libQt6Gui.so.6", RTLD_NOW) ? 0 : 1;
}
