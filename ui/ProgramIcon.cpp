#include "ui/ProgramIcon.h"

#include <QGuiApplication>
#include <QSize>
#include <QString>

QIcon ProgramIcon()
{
    // Adding a picture decodes it, and the application is given this icon
    // before the window is: share that one rather than decode all five again.
    static qint64 made = 0;
    const QIcon application = QGuiApplication::windowIcon();
    if (made != 0 && application.cacheKey() == made)
        return application;
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/calvex-%1.png").arg(size), QSize(size, size));
    made = icon.cacheKey();
    return icon;
}
