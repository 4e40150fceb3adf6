#include "ui/MainWindow.h"

#include "commands/RunCommand.h"
#include "sheet/SheetOperations.h"
#include "ui/AboutWindow.h"

#include <QAction>

// Each handler forwards to its command through RunCommand, which reports
// what fails; the handlers of one command behave alike.

void MainWindow::command(const std::function<void()> &run, Focus focus)
{
    Q_EMIT commandStarting();
    RunCommand(this, run);
    if (focus == Focus::Moves)
        showFocusedControl();
}

void MainWindow::FormCreate()
{
    BindCellControls(m_sheet, m_controls);
    StartInSetup(m_editorControls);
}

void MainWindow::New1Click()
{
    command([this] { ConfirmNew(m_editorControls); }, Focus::Moves);
}

void MainWindow::ToolButton1Click()
{
    command([this] { ConfirmNew(m_editorControls); }, Focus::Moves);
}

void MainWindow::OpenClick()
{
    command([this] { OpenCircuit(m_editorControls, *openDialog()); });
}

void MainWindow::ToolButton2Click()
{
    command([this] { OpenCircuit(m_editorControls, *openDialog()); });
}

void MainWindow::OpenCommandLineFile(const QString &path)
{
    command([this, &path] { OpenCircuitFile(m_editorControls, path); });
}

void MainWindow::FormDropFile(const QString &path)
{
    command([this, &path] { OpenDroppedCircuit(m_editorControls, path); });
}

void MainWindow::Save1Click()
{
    command([this] { SaveCircuit(m_editorControls, *saveDialog()); });
}

void MainWindow::ToolButton3Click()
{
    command([this] { SaveCircuit(m_editorControls, *saveDialog()); });
}

void MainWindow::RunClick()
{
    command([this] { RunExport(RunControlsOf(m_editorControls)); });
}

void MainWindow::ToolButton5Click()
{
    command([this] { RunExport(RunControlsOf(m_editorControls)); });
}

void MainWindow::ButtonExportClick()
{
    command([this] { RunExport(RunControlsOf(m_editorControls)); });
}

void MainWindow::Exit1Click()
{
    // Not wrapped in command(): closeEvent asks through FormCloseQuery, which calls command()
    // itself.
    close();
}

void MainWindow::Resetall1Click()
{
    command([this] { ResetSheet(m_editorControls); }, Focus::Moves);
}

void MainWindow::ButtonAcceptClick()
{
    command([this] { AcceptDimensions(m_editorControls); }, Focus::Moves);
}

void MainWindow::About1Click()
{
    command([this] {
        m_about = new AboutWindow(this, [this] { m_aboutAction->setEnabled(true); });
        m_about->show();
        // Disabled only once the window shows, so a failure before that leaves the action usable;
        // the callback given to AboutWindow enables it again.
        m_aboutAction->setEnabled(false);
    });
}
