#include "ui/MainWindow.h"

#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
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
        fitOnScreen();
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
        if (!m_placedBeforeFramed || frameGeometry() != geometry()) {
            fitOnScreen();
            PlaceOnScreen(this);
        }
    }
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Where the window system frames the window only after it shows (X11),
    // the room for a window too large was the title bar's guess, and its
    // place took no frame: once the frame is known, it is fitted and placed
    // again, once, so the frame stays inside the screen's area.
    if (m_scroller && m_placed && !m_fittedToFrame && frameGeometry() != geometry()) {
        m_fittedToFrame = true;
        fitOnScreen();
        PlaceOnScreen(this);
    }
}

QSize MainWindow::roomOnScreen() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        return {};
    // The frame, or before the window system tells it, a title bar's height.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return screen->availableGeometry().size() - frame;
}

QSize MainWindow::designedSize() const
{
    return {kClientWidth, kClientHeight + menuBar()->sizeHint().height()};
}

bool MainWindow::fitsOnScreen() const
{
    const QSize room = roomOnScreen();
    const QSize designed = designedSize();
    return room.isEmpty()
        || (designed.width() <= room.width() && designed.height() <= room.height());
}

void MainWindow::scrollClientArea(bool scroll)
{
    if (scroll == (m_scroller != nullptr))
        return;
    // Moving the client area takes the focus from the control that had it.
    QWidget *focused = focusWidget();
    takeCentralWidget();
    if (scroll) {
        m_scroller = new QScrollArea(this);
        m_scroller->setObjectName(QStringLiteral("ClientScroller"));
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setFocusPolicy(Qt::NoFocus);
        m_scroller->setWidget(m_client);
        setCentralWidget(m_scroller);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    } else {
        m_scroller->takeWidget();
        delete m_scroller;
        m_scroller = nullptr;
        setCentralWidget(m_client);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    if (focused)
        focused->setFocus();
}

void MainWindow::fitOnScreen()
{
    // A window that fits stays exactly as designed.
    scrollClientArea(!fitsOnScreen());
    // A list takes the focus from the wheel turned over it before any filter
    // sees the turn: in a window that scrolls, only a click or Tab gives it.
    for (QComboBox *list : m_client->findChildren<QComboBox *>())
        list->setFocusPolicy(m_scroller ? Qt::StrongFocus : Qt::WheelFocus);
    if (!m_scroller)
        return;

    // Too large for the screen (a laptop at 125 or 150 %): the window takes
    // the screen's area, no more than it needs, and the sheet scrolls inside.
    const QSize room = roomOnScreen();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
    QSize wanted = designedSize();
    const bool across = wanted.width() > room.width();
    const bool down = wanted.height() + (across ? bar : 0) > room.height();
    if (down)
        wanted.rwidth() += bar;
    if (across || wanted.width() > room.width())
        wanted.rheight() += bar;
    setFixedSize(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
}

bool MainWindow::scrollInsteadOfChoosing(QObject *watched, QEvent *event)
{
    // In a window that scrolls, the wheel turned over a list that the user is
    // not in scrolls the sheet: it would otherwise choose that list's next
    // gate or state, unseen, on the way down.
    auto *list = qobject_cast<QComboBox *>(watched);
    if (!list || list->hasFocus() || list->window() != this)
        return false;
    QCoreApplication::sendEvent(m_scroller->viewport(), event);
    return true;
}
