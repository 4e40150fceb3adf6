#include "ui/MainWindow.h"

#include "ui/WindowPlacement.h"

#include <QLayout>
#include <QShowEvent>

void MainWindow::setVisible(bool visible)
{
    // Placed first before the window system has the window, so the position
    // is taken for the frame: a move after that, while the frame is not yet
    // known, puts the client area there and the title bar above the screen.
    if (visible && !m_placed && !testAttribute(Qt::WA_WState_Created)) {
        ensurePolished();
        layout()->activate();
        m_placedBeforeFramed = true;
        PlaceOnScreen(this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once the whole size is known, frame included, which is only when it is
    // first shown, and where the frame is known by then.
    if (!m_placed) {
        m_placed = true;
        if (!m_placedBeforeFramed || frameGeometry() != geometry())
            PlaceOnScreen(this);
    }
}
