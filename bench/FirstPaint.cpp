/*
 * Finds the moment a window's first paint is done, and reads the clock and the process's memory
 * figures. An event filter sees the first paint event and starts a zero timer, whose callback runs
 * from the event loop. Both the waiting helper and the report of the cold start-up programs rest
 * on that callback. Memory figures come from Linux's /proc/self.
 */
#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

// A widget's own paint event comes before its children's, and the whole
// window is painted and flushed within the one event that asked for it; so
// a zero timer started at the window's first paint event fires right after.
class FirstPaintWatcher : public QObject
{
public:
    // The window owns the watcher, so a window deleted before its first paint takes the watcher
    // along and done is never called.
    FirstPaintWatcher(QWidget *window, std::function<void()> done)
        : QObject(window)
        , m_done(std::move(done))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            // Removed at once, so a second paint before the timer fires cannot queue done again.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                // Moved into a local so that the callback stays alive even if done() deletes the
                // window and this watcher with it.
                const std::function<void()> done = std::move(m_done);
                deleteLater();
                done();
            });
        }
        // The event must still reach the window; returning true would swallow the paint.
        return false;
    }

private:
    std::function<void()> m_done;
};

QtMessageHandler g_previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

void QuietPlatformNotices()
{
    // Call this once: a second call would store quietHandler as its own predecessor, and passing a
    // message on would recurse without end.
    g_previousHandler = qInstallMessageHandler(quietHandler);
}

// The window has no parent, so the caller owns it.
QMainWindow *CreateBareWindow()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Bare window"));
    for (const char *title : {"File", "Edit", "Help"})
        window->menuBar()->addMenu(QString::fromLatin1(title));
    auto *client = new QWidget(window);
    client->setFixedSize(986, 593);
    window->setCentralWidget(client);
    // The window keeps to its size hint, which follows from the fixed client and the menu bar.
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    return window;
}

void WhenFirstPainted(QWidget *window, std::function<void()> done)
{
    new FirstPaintWatcher(window, std::move(done));
}

void ShowAndWaitForFirstPaint(QWidget *window)
{
    QEventLoop loop;
    bool painted = false;
    WhenFirstPainted(window, [&] {
        painted = true;
        loop.quit();
    });
    window->show();
    // quit() has no effect on a loop that is not yet running, so exec() would wait forever if the
    // callback had already run.
    if (!painted)
        loop.exec();
}

void PaintPending()
{
    // Updates are posted events; painting them can post layout or further
    // updates, so go round until nothing is left.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

qint64 MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

// Finds the line that starts with field and returns its number: "VmHWM: 5120 kB" gives 5120. An
// unreadable file or missing line gives -1.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 PeakResidentKiB()
{
    return statusKiB("VmHWM:");
}

qint64 ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    // QFile buffers the byte, so closing is what hands it to the kernel, before the present size
    // is read.
    clear.close();
    return statusKiB("VmRSS:");
}

int ShowReportAndQuit(QWidget *window)
{
    WhenFirstPainted(window, [] {
        // The clock is read first, so reading /proc and printing do not count as start-up time.
        const qint64 paint = MonotonicNanoseconds();
        // RunColdStart looks up these two key names, so both sides must change together.
        std::printf("paint_ns=%lld hwm_kib=%lld\n", static_cast<long long>(paint),
                    static_cast<long long>(PeakResidentKiB()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    window->show();
    return QCoreApplication::exec();
}
