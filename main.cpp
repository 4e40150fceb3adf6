#include "commandline/ProgramStart.h"

int main(int argc, char *argv[])
{
    return RunCalvex(argc, argv);
}
