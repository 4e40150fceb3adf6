#include "ui/MainWindow.h"

#include "sheet/StatusWidgets.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room shown around a control brought into view: its focus frame and a
// little of where it stands.
constexpr int kRoomAroundControl = 16;

} // namespace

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
    const QRect room = FrameRoomOnScreen(this);
    if (room.isNull())
        return {};
    // The frame, or before the window system tells it, a title bar's height.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return room.size() - frame;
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
        // Only the sheet scrolls: the tool bar above it and the status bar
        // below it stay in view, as in any main window that scrolls. The
        // client area keeps its controls at their designed places; the band
        // between the bars is all the scroll area shows of it.
        auto *frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("ScrollingClientArea"));
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_toolBarStrip = new QWidget(frame);
        m_toolBarStrip->setFixedHeight(kToolBarHeight);
        m_scroller = new QScrollArea(frame);
        m_scroller->setObjectName(QStringLiteral("ClientScroller"));
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setFocusPolicy(Qt::NoFocus);
        m_statusBarStrip = new QWidget(frame);
        m_statusBarStrip->setFixedHeight(kClientHeight - kStatusBarTop);
        column->addWidget(m_toolBarStrip);
        column->addWidget(m_scroller, 1);
        column->addWidget(m_statusBarStrip);

        m_sheetBand = new QWidget;
        m_sheetBand->setObjectName(QStringLiteral("SheetBand"));
        m_sheetBand->setFixedSize(kClientWidth, kStatusBarTop - kToolBarHeight);
        m_client->setParent(m_sheetBand);
        m_client->move(0, -kToolBarHeight);
        m_client->show();
        m_scroller->setWidget(m_sheetBand);
        setCentralWidget(frame);
        placeBars();
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    } else {
        QWidget *frame = m_scroller->parentWidget();
        m_client->setParent(this);
        m_client->move(0, 0);
        setCentralWidget(m_client);
        m_scroller = nullptr;
        placeBars();
        delete frame; // with the scroll area, the band and the strips
        m_sheetBand = nullptr;
        m_toolBarStrip = nullptr;
        m_statusBarStrip = nullptr;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    if (focused)
        focused->setFocus();
}

void MainWindow::placeBars()
{
    if (!m_toolBar)
        return; // not made yet: they are made in their place
    // Above and below the scrolling sheet, at the same places within their
    // strips as in the client area; otherwise back in the client area.
    QWidget *top = m_scroller ? m_toolBarStrip : m_client;
    QWidget *bottom = m_scroller ? m_statusBarStrip : m_client;
    const int statusTop = m_scroller ? 0 : kStatusBarTop;
    auto put = [](QWidget *bar, QWidget *parent, const QPoint &place) {
        const bool hidden = bar->isHidden();
        bar->setParent(parent);
        bar->move(place);
        bar->setVisible(!hidden);
    };
    const QPoint progress = m_runProgress->pos() - m_statusPanels->pos();
    put(m_toolBar, top, QPoint(0, 0));
    put(m_statusPanels, bottom, QPoint(0, statusTop));
    // Drawn over panel 2: moved after the panels, it stays above them.
    put(m_runProgress, bottom, QPoint(0, statusTop) + progress);
}

void MainWindow::showFocusedControl()
{
    if (!m_scroller)
        return;
    // The whole control: a list's text field is part of its list.
    QWidget *control = focusWidget();
    while (control && control->parentWidget() != m_client)
        control = control->parentWidget();
    if (!control)
        return;
    const QRect place(control->mapTo(m_sheetBand, QPoint()), control->size());
    const QSize view = m_scroller->viewport()->size();
    auto scrolled = [](QScrollBar *bar, int view, int start, int length) {
        const int room = std::min(kRoomAroundControl, std::max(0, (view - length) / 2));
        const int value = bar->value();
        if (start - room < value)
            bar->setValue(start - room);
        else if (start + length + room > value + view)
            bar->setValue(start + length + room - view);
    };
    scrolled(m_scroller->horizontalScrollBar(), view.width(), place.left(), place.width());
    scrolled(m_scroller->verticalScrollBar(), view.height(), place.top(), place.height());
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
