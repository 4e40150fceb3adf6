#pragma once

// What the start-up measures share: the reference window, the moment of the
// first paint, and the process's clock and peak memory. Qt only, so the bare
// window's program carries nothing of the editor.

#include <QtGlobal>

#include <functional>

class QMainWindow;
class QWidget;

// The floor of start-up: a QMainWindow with the editor's menu bar titles and
// an empty central widget of the editor's client size, fixed like the editor.
QMainWindow *CreateBareWindow();

// Calls done once window's first paint is finished and handed to the
// platform, which is when the user first sees it.
void WhenFirstPainted(QWidget *window, std::function<void()> done);

// Shows window and runs the event loop until its first paint is finished.
void ShowAndWaitForFirstPaint(QWidget *window);

// Runs the loop until every pending update of the windows has been painted.
void PaintPending();

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process, so a child
// can say when it painted and the parent knows when it spawned it.
qint64 MonotonicNanoseconds();

// The peak resident size of this process so far (VmHWM), in KiB.
qint64 PeakResidentKiB();
// Starts the peak afresh from the present size, which it returns (KiB); -1
// where the kernel cannot.
qint64 ResetPeakResident();

// Drops the offscreen platform's notices of what it cannot do (raise, size
// hints), which would bury the figures; every other message passes.
void QuietPlatformNotices();

// For the cold start-up programs: shows window, and after its first paint
// prints "paint_ns=<clock> hwm_kib=<peak>" and quits the loop.
int ShowReportAndQuit(QWidget *window);
