#pragma once

class QMargins;
class QPoint;
class QRect;
class QScreen;
class QSize;
class QWidget;

// Where a window's frame of the given size goes in a screen's available
// area: at its centre, but never above or left of it. A window larger than
// the area (a laptop at 150 % scaling) then starts at the area's top-left
// edge, so its title bar and menus stay on the screen.
QPoint PlacementOnScreen(const QSize &frame, const QRect &available);

// The part of a screen's available area that a window's frame, with these
// margins around its client area, may take so that it lies wholly on the
// screen in device pixels. At a fractional scale (1.25, 1.5) Qt rounds the
// area, the margins, the window's place and its size to device pixels each
// on its own, so a frame that just fits in Qt's pixels can overhang the
// screen's edge by a device pixel; this area allows for every rounding.
// Positions are Qt's, relative to nothing but the screen's own origin.
QRect FrameRoomOnScreen(const QRect &screen, const QRect &available, const QMargins &frame,
                        double ratio);

// That area for a window on its own screen, with its frame as known so far
// (before the window system tells it, a title bar's height above).
QRect FrameRoomOnScreen(const QWidget *window);

// Moves a window to its place: centred on the screen's available area, as
// far as its frame stays within that room.
void PlaceOnScreen(QWidget *window);
