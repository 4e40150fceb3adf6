#pragma once

class QPoint;
class QRect;
class QSize;
class QWidget;

// Where a window's frame of the given size goes in a screen's available
// area: at its centre, but never above or left of it. A window larger than
// the area (a laptop at 150 % scaling) then starts at the area's top-left
// edge, so its title bar and menus stay on the screen.
QPoint PlacementOnScreen(const QSize &frame, const QRect &available);

// Moves a window there on its own screen.
void PlaceOnScreen(QWidget *window);
