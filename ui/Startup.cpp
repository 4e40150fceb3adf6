#include "ui/Startup.h"

#include "text/Version.h"
#include "ui/MainWindow.h"
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QStyleFactory>

void SetUpApplication()
{
    // The application's title, shown for the program by the desktop; not a
    // display name, which Qt would append to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    QApplication::setApplicationVersion(QStringLiteral(CALVEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("calvex"));
    // The same look on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(ProgramIcon());
}

int RunCalvex(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication();

    MainWindow window;
    window.show();
    return QApplication::exec();
}
