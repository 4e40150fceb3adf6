// The editor as a whole process: starts as the program does, and quits
// once its window has been painted for the first time.
#include "FirstPaint.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QuietPlatformNotices();
    QApplication app(argc, argv);
    SetUpApplication();
    TForm1 form1;
    return ShowReportAndQuit(&form1);
}
