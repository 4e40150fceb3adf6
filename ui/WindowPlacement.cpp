#include "ui/WindowPlacement.h"

#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The device pixels that Qt's rounding maps to a logical value: Qt takes
// round(device / ratio), so the device value lies within half a logical
// pixel of value * ratio.
int fewestDevicePixels(int value, double ratio)
{
    return int(std::ceil((value - 0.5) * ratio));
}

int mostDevicePixels(int value, double ratio)
{
    return int(std::ceil((value + 0.5) * ratio)) - 1;
}

// Qt's own mapping of a window's logical place and size to device pixels.
int devicePixels(int value, double ratio)
{
    return qRound(value * ratio);
}

struct Span
{
    int start;
    int length;
};

// One axis: the first place of the frame and its greatest length.
Span frameSpan(int areaStart, int areaLength, int nearMargin, int farMargin, double ratio)
{
    const int areaFirst = mostDevicePixels(areaStart, ratio);
    const int areaEnd
        = fewestDevicePixels(areaStart, ratio) + fewestDevicePixels(areaLength, ratio);
    const int nearMost = mostDevicePixels(nearMargin, ratio);
    const int farMost = mostDevicePixels(farMargin, ratio);

    int start = areaStart;
    while (devicePixels(start + nearMargin, ratio) - nearMost < areaFirst)
        ++start;
    const int client = devicePixels(start + nearMargin, ratio);
    int length = std::max(0, areaLength - (start - areaStart) - nearMargin - farMargin);
    while (length > 0 && client + devicePixels(length, ratio) + farMost > areaEnd)
        --length;
    return {start, nearMargin + length + farMargin};
}

} // namespace

QPoint PlacementOnScreen(const QSize &frame, const QRect &available)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(available.center());
    // An 800-high frame in an area spanning 0 to 599 centres at top -100, which max raises to 0.
    return {std::max(placed.left(), available.left()), std::max(placed.top(), available.top())};
}

QRect FrameRoomOnScreen(const QRect &screen, const QRect &available, const QMargins &frame,
                        double ratio)
{
    const QPoint origin = screen.topLeft();
    const Span across = frameSpan(available.left() - origin.x(), available.width(), frame.left(),
                                  frame.right(), ratio);
    const Span down = frameSpan(available.top() - origin.y(), available.height(), frame.top(),
                                frame.bottom(), ratio);
    return {origin.x() + across.start, origin.y() + down.start, across.length, down.length};
}

QRect FrameRoomOnScreen(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                     frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.isNull())
        margins.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    return FrameRoomOnScreen(screen->geometry(), screen->availableGeometry(), margins,
                             screen->devicePixelRatio());
}

void PlaceOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // Centred on the area, as far as the frame then stays in its room.
    const QSize frame = window->frameGeometry().size();
    const QRect room = FrameRoomOnScreen(window);
    const QPoint centred = PlacementOnScreen(frame, screen->availableGeometry());
    const QPoint last(room.right() + 1 - frame.width(), room.bottom() + 1 - frame.height());
    window->move(std::max(room.left(), std::min(centred.x(), last.x())),
                 std::max(room.top(), std::min(centred.y(), last.y())));
}
