/*
 * Builds a complete CommandShell around the sheet, status and progress of detached, with buttons
 * and actions that host owns as their parent.
 */
#include "commands/DetachedShell.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

DetachedShell::DetachedShell()
{
    QWidget *host = &detached.host;
    shell.sheet = &detached.sheet;
    shell.buttonAccept = new QPushButton(QStringLiteral("Accept"), host);
    shell.buttonExport = new QPushButton(QStringLiteral("Run"), host);
    shell.saveToolButton = new QToolButton(host);
    shell.runToolButton = new QToolButton(host);
    shell.saveAs = new QAction(QStringLiteral("&Save As..."), host);
    shell.run = new QAction(QStringLiteral("&Run"), host);
    shell.status = detached.status;
    shell.progress = detached.progress;
    shell.defaultButton = &defaultButton;
    shell.window = host;
    defaultButton.set(shell.buttonAccept);
    // Comes last because it works through the pointers set above, disabling the run and save
    // controls.
    StartInSetup(shell);
}
