/*
 * Centres a window's frame using arithmetic on plain rectangles, kept apart from the widget call.
 */
#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint PlacementOnScreen(const QSize &frame, const QRect &available)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(available.center());
    // An 800-high frame in an area spanning 0 to 599 centres at top -100, which max raises to 0.
    return {std::max(placed.left(), available.left()), std::max(placed.top(), available.top())};
}

void PlaceOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    window->move(PlacementOnScreen(window->frameGeometry().size(), screen->availableGeometry()));
}
