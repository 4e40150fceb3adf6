#include "commandline/Application.h"

#include "filesystem/RegularFile.h"
#include "text/Version.h"

#include <QCoreApplication>

void SetUpCoreApplication()
{
    // The application's title, shown for the program by the desktop; not a
    // display name, which Qt would append to every window's caption.
    QCoreApplication::setApplicationName(QStringLiteral("Calvex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CALVEX_VERSION));
    IgnoreFileSizeSignal();
}
