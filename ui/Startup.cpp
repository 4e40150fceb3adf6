#include "ui/Startup.h"

#include <QApplication>

int RunCalvex(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    return QApplication::exec();
}
