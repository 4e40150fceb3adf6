// The floor of the editor's start-up as a whole process: the same style and
// the bare window, quitting once it has been painted for the first time.
#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>

#include <memory>

int main(int argc, char *argv[])
{
    QuietPlatformNotices();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bare window"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QMainWindow> window(CreateBareWindow());
    return ShowReportAndQuit(window.get());
}
