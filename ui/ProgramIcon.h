#pragma once

#include <QIcon>
#include <QString>

// The program's icon in all its sizes; both windows and the application show it.
QIcon ProgramIcon();

// A 16-pixel tool-bar picture of ui/icons, with its renderings for screens of
// 1.5 and 2 device pixels per pixel, so none is drawn enlarged.
QIcon ToolBarPicture(const QString &name);
