#include "commands/DetachedShell.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

DetachedShell::DetachedShell()
{
    QWidget *host = &detached.host;
    auto *buttonAccept = new QPushButton(QStringLiteral("Accept"), host);
    auto *buttonExport = new QPushButton(QStringLiteral("Run"), host);
    auto *toolButton3 = new QToolButton(host);
    auto *toolButton5 = new QToolButton(host);
    auto *saveAs = new QAction(QStringLiteral("&Save As..."), host);
    auto *run = new QAction(QStringLiteral("&Run"), host);
    shell = CommandShell {&detached.sheet,   buttonAccept,   buttonExport, toolButton3,
                          toolButton5,       saveAs,         run,          detached.status,
                          detached.progress, &defaultButton, host,         {}};
    defaultButton.set(buttonAccept);
    StartInSetup(shell);
}
