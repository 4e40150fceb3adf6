// Where the windows appear: centred on their screen, but with their top-left
// edge on it when the screen is smaller than they are. Qt's offscreen
// platform is given screens of chosen sizes side by side, so each window is
// shown on small and large ones in one process.

#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/ScriptedDialogs.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMargins>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtMath>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Name, left and size of each screen, laid out left to right.
struct ScreenDesign
{
    const char *name;
    int left;
    int width;
    int height;
};
// In device pixels; CTest runs this again at scales 1.25 and 1.5, where the
// laptops' screens, too, are smaller than the window.
constexpr ScreenDesign kScreens[] = {
    {"small", 0, 800, 560}, // smaller than the main window both ways
    {"large", 800, 1920, 1080}, // larger both ways
    {"narrow", 2720, 900, 1200}, // narrower only
    {"low", 3620, 1280, 500}, // lower only
    {"tiny", 4900, 320, 200}, // smaller than the About window too
    {"laptop", 5220, 1366, 768}, // fits at scale 1 only
    {"small laptop", 6586, 1024, 768}, // fits at scale 1 only
    {"desktop", 7610, 1280, 1024}, // fits at 1 and 1.25
};

QByteArray screenConfiguration()
{
    QByteArray json = "{\"windowFrameMargins\": true, \"screens\": [";
    for (const ScreenDesign &screen : kScreens) {
        if (screen.left != 0)
            json += ',';
        json += QStringLiteral("{\"name\": \"%1\", \"x\": %2, \"y\": 0, \"width\": %3, \"height\": "
                               "%4, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}")
                    .arg(QLatin1String(screen.name))
                    .arg(screen.left)
                    .arg(screen.width)
                    .arg(screen.height)
                    .toLatin1();
    }
    return json + "]}";
}

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Shows the window where a desktop would first put it: somewhere on that
// screen, so its own placement has to do the rest.
void showSomewhereOn(QWidget &window, QScreen *screen)
{
    window.setScreen(screen);
    window.move(screen->availableGeometry().topLeft() + QPoint(5, 5));
    window.show();
}

// Where a window stood when the window system got it: a window manager that
// has not framed it yet takes that position for its frame only then; a move
// after that, before the frame is known, puts the title bar above the screen.
class PositionWhenCreated : public QObject
{
public:
    std::optional<QPoint> position;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange && !position)
            position = static_cast<QWidget *>(watched)->pos();
        return false;
    }
};

// Whether the whole control that holds the focus (a list, not only its text
// field) shows in the scrolling sheet's view.
bool wholeInView(MainWindow &window, QScrollArea &scroller, QWidget *focused)
{
    QWidget *control = focused;
    while (control && control->parentWidget() != window.clientArea())
        control = control->parentWidget();
    if (!control)
        return false;
    const QRect shown(control->mapTo(scroller.viewport(), QPoint()), control->size());
    return scroller.viewport()->rect().contains(shown);
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void frameRoom_data();
    void frameRoom();
    void mainWindow_data();
    void mainWindow();
    void aboutWindow_data();
    void aboutWindow();
    void cleanup();
};

void TestWindowPlacement::placement_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("fits: centred")
        << QSize(1000, 600) << QRect(0, 0, 1920, 1080) << QPoint(460, 240);
    QTest::newRow("fits exactly") << QSize(1280, 800) << QRect(0, 0, 1280, 800) << QPoint(0, 0);
    QTest::newRow("laptop at 150 %: top-left")
        << QSize(1478, 916) << QRect(0, 0, 1280, 800) << QPoint(0, 0);
    QTest::newRow("below a panel: under it")
        << QSize(1478, 916) << QRect(0, 32, 1280, 768) << QPoint(0, 32);
    QTest::newRow("second screen: its own top-left")
        << QSize(1478, 916) << QRect(1920, 0, 1280, 800) << QPoint(1920, 0);
    QTest::newRow("too wide only: left edge, centred down")
        << QSize(1478, 600) << QRect(0, 0, 1280, 800) << QPoint(0, 100);
    QTest::newRow("too high only: top edge, centred across")
        << QSize(1000, 916) << QRect(0, 0, 1280, 800) << QPoint(140, 0);
}

void TestWindowPlacement::placement()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(PlacementOnScreen(frame, available), expected);
}

void TestWindowPlacement::frameRoom_data()
{
    // What the window system has, in device pixels: the screen, its area
    // for windows, the frame's margins (left, top, right, bottom); and the
    // scale Qt maps them to its own pixels with.
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<double>("ratio");

    const QMargins openbox(1, 20, 1, 1);
    QTest::newRow("1024x768 at 150 %")
        << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768) << openbox << 1.5;
    QTest::newRow("1366x768 at 125 %")
        << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768) << openbox << 1.25;
    QTest::newRow("1280x1024 at 175 %")
        << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1280, 1024) << openbox << 1.75;
    QTest::newRow("1280x1024 at 100 %")
        << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1280, 1024) << openbox << 1.0;
    QTest::newRow("1280x1024 at 200 %")
        << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1280, 1024) << openbox << 2.0;
    QTest::newRow("below a panel of 25 at 150 %")
        << QRect(0, 0, 1024, 768) << QRect(0, 25, 1024, 743) << openbox << 1.5;
    QTest::newRow("beside a dock of 47 at 125 %")
        << QRect(0, 0, 1366, 768) << QRect(47, 0, 1319, 768) << openbox << 1.25;
    QTest::newRow("second screen at 150 %")
        << QRect(1920, 0, 1024, 768) << QRect(1920, 0, 1024, 768) << openbox << 1.5;
    QTest::newRow("thick frame at 150 %")
        << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768) << QMargins(4, 29, 4, 4) << 1.5;
    QTest::newRow("no frame at 125 %")
        << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768) << QMargins() << 1.25;
}

void TestWindowPlacement::frameRoom()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QMargins, margins);
    QFETCH(double, ratio);

    // What Qt makes of them: every length, and every place from the
    // screen's origin, divided by the scale and rounded, each on its own.
    const QPoint origin = screen.topLeft();
    auto logical = [ratio](int device) { return qRound(device / ratio); };
    const QRect screenSeen(origin, QSize(logical(screen.width()), logical(screen.height())));
    const QRect areaSeen(origin.x() + logical(available.x() - origin.x()),
                         origin.y() + logical(available.y() - origin.y()),
                         logical(available.width()), logical(available.height()));
    const QMargins marginsSeen(logical(margins.left()), logical(margins.top()),
                               logical(margins.right()), logical(margins.bottom()));

    const QRect room = FrameRoomOnScreen(screenSeen, areaSeen, marginsSeen, ratio);
    QVERIFY(areaSeen.contains(room));

    // A frame that takes all the room: its client area where Qt puts it in
    // device pixels, and the window system's frame around that.
    const QRect client = room.marginsRemoved(marginsSeen);
    const QRect clientOnScreen(origin.x() + qRound((client.x() - origin.x()) * ratio),
                               origin.y() + qRound((client.y() - origin.y()) * ratio),
                               qRound(client.width() * ratio), qRound(client.height() * ratio));
    const QRect frameOnScreen = clientOnScreen.marginsAdded(margins);
    const QString seen = QStringLiteral("frame %1,%2 %3x%4 in %5,%6 %7x%8")
                             .arg(frameOnScreen.x())
                             .arg(frameOnScreen.y())
                             .arg(frameOnScreen.width())
                             .arg(frameOnScreen.height())
                             .arg(available.x())
                             .arg(available.y())
                             .arg(available.width())
                             .arg(available.height());
    QVERIFY2(available.contains(frameOnScreen), qPrintable(seen));
    // ... and little of the area is given away: a few device pixels, from
    // allowing for each rounding at each edge.
    const int most = 3 * qCeil(ratio);
    QVERIFY2(available.width() - frameOnScreen.width() <= most, qPrintable(seen));
    QVERIFY2(available.height() - frameOnScreen.height() <= most, qPrintable(seen));
    if (ratio == 1.0)
        QCOMPARE(room, areaSeen);
}

void TestWindowPlacement::mainWindow_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *name :
         {"small", "large", "narrow", "low", "laptop", "small laptop", "desktop"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWindowPlacement::mainWindow()
{
    QFETCH(QString, screen);

    QScreen *target = screenNamed(screen);
    QVERIFY2(target, "the offscreen platform did not take the screens");
    const QRect area = target->availableGeometry();
    ScriptedDialogs dialogs;
    MainWindow window;
    PositionWhenCreated created;
    window.installEventFilter(&created);
    showSomewhereOn(window, target);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect frame = window.frameGeometry();
    QCOMPARE(window.screen(), target);
    // The window as designed, 986 pixels wide and its menu bar plus 593 high,
    // where that fits the screen's area with the frame: the area less what
    // Qt's rounding to device pixels may take at its edges.
    const QRect room = FrameRoomOnScreen(&window);
    QVERIFY(area.contains(room));
    QVERIFY(room.width() >= area.width() - 2 && room.height() >= area.height() - 2);
    const QSize designed(986, 593 + window.menuBar()->height());
    const QSize margins = frame.size() - window.geometry().size();
    const bool fits = designed.width() + margins.width() <= room.width()
        && designed.height() + margins.height() <= room.height();
    // Its place, but for the frame's few pixels that only showing tells; a
    // window too large is fitted again once its frame is known.
    QVERIFY(created.position);
    if (fits) {
        QVERIFY2((*created.position - frame.topLeft()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("created at %1, %2")
                                .arg(created.position->x())
                                .arg(created.position->y())));
    }
    auto *scroller = window.findChild<QScrollArea *>(QStringLiteral("ClientScroller"));
    if (fits) {
        QCOMPARE(window.size(), designed);
        QVERIFY(!scroller);
        QCOMPARE(window.clientArea()->parentWidget(), &window);
    } else {
        // Too large: the window takes the area, no more than it needs, and
        // the sheet scrolls inside it, every control within reach.
        QVERIFY(scroller && scroller->isVisible());
        QVERIFY(room.contains(frame));
        QVERIFY(window.width() <= designed.width() + scroller->verticalScrollBar()->width());
        QVERIFY2(frame.width() == room.width() || frame.height() == room.height(),
                 qPrintable(QStringLiteral("frame %1x%2 window %3x%4 area %5x%6")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(window.width())
                                .arg(window.height())
                                .arg(room.width())
                                .arg(room.height())));
        QCOMPARE(window.clientArea()->size(), QSize(986, 593));
        QCOMPARE(window.minimumSize(), window.maximumSize()); // still fixed
        // Only the sheet scrolls: the tool bar and the status bar stay in
        // the window, whole, above and below the view; scrolled to either
        // end, the view shows the sheet's edges, the band between them.
        const QRect inWindow = window.rect();
        for (const char *name : {"ToolBar1", "StatusBar1", "ProgressBar1"}) {
            auto *bar = window.findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(bar && !scroller->isAncestorOf(bar), name);
            QVERIFY2(bar->isVisible(), name);
        }
        auto *status = window.findChild<StatusPanels *>(QStringLiteral("StatusBar1"));
        for (int panel : {0, 1}) {
            const QLabel *label = status->panel(panel);
            QVERIFY(inWindow.contains(QRect(label->mapTo(&window, QPoint()), label->size())));
        }
        auto *toolBar = window.findChild<QWidget *>(QStringLiteral("ToolBar1"));
        const QRect tools(toolBar->mapTo(&window, QPoint()), toolBar->size());
        QCOMPARE(tools.top(), window.menuBar()->geometry().bottom() + 1);
        for (auto *button : toolBar->findChildren<QToolButton *>()) {
            QVERIFY(inWindow.contains(QRect(button->mapTo(&window, QPoint()), button->size())));
        }
        const QRect view(scroller->viewport()->mapTo(&window, QPoint()),
                         scroller->viewport()->size());
        QVERIFY(tools.bottom() < view.top());
        QVERIFY(status->mapTo(&window, QPoint()).y() > view.bottom());
        QCOMPARE(view.height() + scroller->verticalScrollBar()->maximum(), 574 - 29);
        QCOMPARE(view.width() + scroller->horizontalScrollBar()->maximum(), 986);

        // Every control that Tab reaches is scrolled wholly into view, not
        // only a text field's cursor; the focus starts in the qubit count.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.sheet().qubitCount->setEditText(QStringLiteral("8"));
        window.sheet().stepCount->setEditText(QStringLiteral("16"));
        window.ButtonAcceptClick();
        QVERIFY(wholeInView(window, *scroller, QApplication::focusWidget()));
        window.findChild<QWidget *>(QStringLiteral("ButtonExport"))->setFocus();
        QStringList reached;
        for (int i = 0; i < 8 * 33; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            reached << focused->objectName();
            QVERIFY2(wholeInView(window, *scroller, focused), qPrintable(reached.join(u' ')));
        }
        // Every grid control was reached, back to front as well.
        QVERIFY(reached.contains(QStringLiteral("ComboBox16")));
        QVERIFY(reached.contains(QStringLiteral("Edit128")));
        for (int i = 0; i < 8 * 33; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QVERIFY(wholeInView(window, *scroller, QApplication::focusWidget()));
        }

        // The commands that move the focus bring it into view, from wherever
        // the sheet was scrolled to.
        const std::pair<const char *, void (MainWindow::*)()> moving[] = {
            {"Reset all", &MainWindow::Resetall1Click},
            {"Accept", &MainWindow::ButtonAcceptClick},
            {"New", &MainWindow::New1Click},
        };
        for (const auto &[what, command] : moving) {
            // The far corner, (7, 15), as in Editing with 8 x 16.
            window.findChild<QWidget *>(QStringLiteral("Edit128"))->setEnabled(true);
            window.findChild<QWidget *>(QStringLiteral("Edit128"))->setFocus();
            for (QScrollBar *bar : {scroller->verticalScrollBar(), scroller->horizontalScrollBar()})
                bar->setValue(bar->maximum());
            (window.*command)();
            QVERIFY2(wholeInView(window, *scroller, QApplication::focusWidget()), what);
        }

        // Tab reaches qubit 0's initial state, scrolled into view.
        auto *lowest = window.findChild<QWidget *>(QStringLiteral("ComboBoxReg0"));
        window.findChild<QWidget *>(QStringLiteral("ComboBoxReg1"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == lowest || focused->parentWidget() == lowest,
                 qPrintable(focused->objectName()));
        QVERIFY(wholeInView(window, *scroller, lowest));

        // The wheel over a list scrolls the sheet, and chooses nothing; the
        // event comes as from the window system, which first gives the
        // control under the wheel the focus where its policy asks for that.
        scroller->verticalScrollBar()->setValue(0);
        scroller->horizontalScrollBar()->setValue(0);
        auto *gate = window.findChild<QComboBox *>(QStringLiteral("ComboBox1")); // (0, 0)
        window.ButtonAcceptClick();
        window.findChild<QWidget *>(QStringLiteral("ButtonExport"))->setFocus();
        QVERIFY(!gate->hasFocus());
        // It goes to the widget under the pointer, the list's text field, and
        // from there to the list.
        const QPoint at = gate->rect().center();
        QWidget *under = gate->childAt(at) ? gate->childAt(at) : gate;
        const QPoint local = under->mapFrom(gate, at);
        QWheelEvent wheel(local, gate->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(under, &wheel); // as QTest's mouse does: sendEvent clears spontaneous
        QCOMPARE(gate->currentText(), QString());
        QVERIFY(!gate->hasFocus());
        QVERIFY(scroller->verticalScrollBar()->value() > 0
                || scroller->verticalScrollBar()->maximum() == 0);
        // In the list, the wheel chooses as in any list.
        gate->setFocus();
        QApplication::sendEvent(gate, &wheel);
        QCOMPARE(gate->currentText(), QStringLiteral("I"));
    }
    // The title bar and menus are on the screen, the window centred on it
    // (one that takes the room as near as the rounding lets it).
    QVERIFY(area.contains(frame.topLeft()));
    const int off = fits ? 1 : 2;
    QVERIFY(qAbs(frame.center().x() - area.center().x()) <= off);
    QVERIFY(qAbs(frame.center().y() - area.center().y()) <= off);
}

void TestWindowPlacement::aboutWindow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("centred");
    QTest::newRow("small") << "small" << true;
    QTest::newRow("tiny") << "tiny" << false;
}

void TestWindowPlacement::aboutWindow()
{
    QFETCH(QString, screen);
    QFETCH(bool, centred);

    QScreen *target = screenNamed(screen);
    QVERIFY(target);
    const QRect area = target->availableGeometry();
    ScriptedDialogs dialogs;
    MainWindow window;
    showSomewhereOn(window, target);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.About1Click();
    AboutWindow *about = window.aboutWindow();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->screen(), target);

    const QRect frame = about->frameGeometry();
    const QRect room = FrameRoomOnScreen(about);
    QVERIFY(area.contains(room));
    if (centred) {
        QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
    } else {
        QCOMPARE(frame.topLeft(), room.topLeft());
    }
}

void TestWindowPlacement::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

int main(int argc, char *argv[])
{
    // The screens must be known before the application starts.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screens.json"));
    QSaveFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(screenConfiguration()) < 0
        || !file.commit()) {
        std::fprintf(stderr, "cannot write the screen configuration\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    QApplication app(argc, argv);
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
