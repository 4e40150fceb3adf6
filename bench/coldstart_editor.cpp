// The editor as a whole process: starts as the program does, and quits
// once its window has been painted for the first time.
#include "FirstPaint.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QuietPlatformNotices();
    QApplication app(argc, argv);
    SetUpApplication();
    MainWindow window;
    return ShowReportAndQuit(&window);
}
