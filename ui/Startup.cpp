#include "ui/Startup.h"

#include "text/Version.h"
#include "ui/MainWindow.h"
#include "ui/ProgramIcon.h"
#include "ui/UserStyle.h"

#include <QApplication>

void SetUpApplication(const QString &requestedStyle)
{
    // The application's title, shown for the program by the desktop; not a
    // display name, which Qt would append to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    QApplication::setApplicationVersion(QStringLiteral(CALVEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("calvex"));
    ApplyStyle(requestedStyle);
    QApplication::setWindowIcon(ProgramIcon());
}

int RunCalvex(int argc, char *argv[])
{
    const QString style = RequestedStyle(argc, argv);
    QApplication app(argc, argv);
    SetUpApplication(style);

    MainWindow window;
    window.show();
    return QApplication::exec();
}
