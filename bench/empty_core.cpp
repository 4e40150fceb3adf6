// The floor of the command line's modes without a window: a process that
// builds an empty QCoreApplication and ends. It links Qt Core alone.
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    return 0;
}
