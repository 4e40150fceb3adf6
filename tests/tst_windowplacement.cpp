// Where the windows appear: centred on their screen, but with their top-left
// edge on it when the screen is smaller than they are. Qt's offscreen
// platform is given screens of chosen sizes side by side, so each window is
// shown on small and large ones in one process.

#include "support/ScriptedDialogs.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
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

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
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
    // where that fits the screen's area with the frame.
    const QSize designed(986, 593 + window.menuBar()->height());
    const QSize margins = frame.size() - window.geometry().size();
    const bool fits = designed.width() + margins.width() <= area.width()
        && designed.height() + margins.height() <= area.height();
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
        QVERIFY(frame.width() <= area.width() && frame.height() <= area.height());
        QVERIFY(window.width() <= designed.width() + scroller->verticalScrollBar()->width());
        QVERIFY2(frame.width() == area.width() || frame.height() == area.height(),
                 qPrintable(QStringLiteral("frame %1x%2 window %3x%4 area %5x%6")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(window.width())
                                .arg(window.height())
                                .arg(area.width())
                                .arg(area.height())));
        QCOMPARE(window.clientArea()->size(), QSize(986, 593));
        QCOMPARE(window.minimumSize(), window.maximumSize()); // still fixed
        // Scrolled to either end, the view shows the client area's edges:
        // the status bar and qubit 0's row are within reach.
        const QSize view = scroller->viewport()->size();
        QCOMPARE(view.height() + scroller->verticalScrollBar()->maximum(), 593);
        QCOMPARE(view.width() + scroller->horizontalScrollBar()->maximum(), 986);

        // Tab reaches qubit 0's initial state, scrolled into view.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *lowest = window.findChild<QWidget *>(QStringLiteral("ComboBoxReg0"));
        window.findChild<QWidget *>(QStringLiteral("ComboBoxReg1"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == lowest || focused->parentWidget() == lowest,
                 qPrintable(focused->objectName()));
        const QRect shown(lowest->mapTo(scroller->viewport(), QPoint()), lowest->size());
        QVERIFY(scroller->viewport()->rect().contains(shown));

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
    // The title bar and menus are on the screen, the window centred on it.
    QVERIFY(area.contains(frame.topLeft()));
    QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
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
    if (centred) {
        QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
    } else {
        QCOMPARE(frame.topLeft(), area.topLeft());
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
