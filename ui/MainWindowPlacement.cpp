#include "ui/MainWindow.h"

#include "ui/WindowPlacement.h"

#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>

void MainWindow::setVisible(bool visible)
{
    // Placed first before the window system has the window, so the position
    // is taken for the frame: a move after that, while the frame is not yet
    // known, puts the client area there and the title bar above the screen.
    if (visible && !m_placed && !testAttribute(Qt::WA_WState_Created)) {
        ensurePolished();
        layout()->activate();
        m_placedBeforeFramed = true;
        fitOnScreen();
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
        if (!m_placedBeforeFramed || frameGeometry() != geometry()) {
            fitOnScreen();
            PlaceOnScreen(this);
        }
    }
}

void MainWindow::fitOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The frame, or before the window system tells it, a title bar's height.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize room = screen->availableGeometry().size() - frame;
    const QSize designed(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // A window that fits stays exactly as designed.
    if (designed.width() <= room.width() && designed.height() <= room.height() && !m_scroller)
        return;

    // Too large for the screen (a laptop at 125 or 150 %): the window takes
    // the screen's area, no more than it needs, and the sheet scrolls inside.
    if (!m_scroller) {
        QWidget *focused = focusWidget();
        m_scroller = new QScrollArea(this);
        m_scroller->setObjectName(QStringLiteral("ClientScroller"));
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setFocusPolicy(Qt::NoFocus);
        takeCentralWidget();
        m_scroller->setWidget(m_client);
        setCentralWidget(m_scroller);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        // Moving the client area took the focus from the control that had it.
        if (focused)
            focused->setFocus();
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
    QSize wanted = designed;
    const bool across = wanted.width() > room.width();
    const bool down = wanted.height() + (across ? bar : 0) > room.height();
    if (down)
        wanted.rwidth() += bar;
    if (across || wanted.width() > room.width())
        wanted.rheight() += bar;
    setFixedSize(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
}
