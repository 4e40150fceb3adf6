#include "ui/ProgramIcon.h"

#include <QGuiApplication>
#include <QSize>
#include <QString>

QIcon ProgramIcon()
{
    // Adding a picture decodes it, and the application is given this icon
    // before the window is: share that one rather than decode them all again.
    static qint64 made = 0;
    const QIcon application = QGuiApplication::windowIcon();
    if (made != 0 && application.cacheKey() == made)
        return application;
    // The five sizes, 16 to 64, and the renderings that screens of 1.5 and 2
    // device pixels per pixel take for them where no smaller one does: the
    // build's one list of them.
    QIcon icon;
    for (int size : {CALVEX_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/calvex-%1.png").arg(size), QSize(size, size));
    made = icon.cacheKey();
    return icon;
}

QIcon ToolBarPicture(const QString &name)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(name), QSize(16, 16));
    for (int size : {24, 32})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}
