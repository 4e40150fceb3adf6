#include "ui/Startup.h"

#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QStyleFactory>

void SetUpApplication()
{
    // The application's title, shown for the program by the desktop; not a
    // display name, which Qt would append to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QApplication::setDesktopFileName(QStringLiteral("calvex"));
    // The same look on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(TForm1::ProgramIcon());
}

int RunCalvex(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication();

    TForm1 form1;
    form1.show();
    return QApplication::exec();
}
