#include "ui/MainWindow.h"

#include "files/CircuitFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSessionManager>

void MainWindow::connectSession()
{
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!SessionCommitData([&manager] { return manager.allowsInteraction(); }))
            manager.cancel();
        manager.release();
    });
}

bool MainWindow::FormCloseQuery()
{
    // One question at a time: a second request while it or its save dialog
    // shows (the session ending, say) waits for that answer.
    if (m_asking)
        return false;
    m_asking = true;
    bool canClose = false;
    command([this, &canClose] {
        canClose
            = ConfirmClose(m_editorControls, [this]() -> QFileDialog & { return *saveDialog(); });
    });
    m_asking = false;
    return canClose;
}

bool MainWindow::SessionCommitData(const std::function<bool()> &allowsInteraction)
{
    if (!HasUnsavedChanges(m_editorControls))
        return true;
    // Where the session lets nobody ask, the program cannot keep it going.
    m_closeUnasked = !allowsInteraction();
    if (m_closeUnasked)
        Q_EMIT sessionEndsUnasked();
    m_closeAnswered = m_closeUnasked || FormCloseQuery();
    m_answeredCircuit = BytesSaveWouldWrite(m_sheet).value_or(QByteArray());
    return m_closeAnswered;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const bool answered = m_closeAnswered
        && BytesSaveWouldWrite(m_sheet).value_or(QByteArray()) == m_answeredCircuit;
    if (!answered && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (!answered || !m_closeUnasked)
        Q_EMIT closingAnswered();
    // The program ends with this window, About window or not.
    if (m_about)
        m_about->close();
    event->accept();
}
