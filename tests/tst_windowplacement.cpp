// Where the windows appear: centred on their screen, but with their top-left
// edge on it when the screen is smaller than they are. Qt's offscreen
// platform is given screens of chosen sizes side by side, so each window is
// shown on small and large ones in one process.

#include "support/ScriptedDialogs.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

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
constexpr ScreenDesign kScreens[] = {
    {"small", 0, 800, 560}, // smaller than the main window both ways
    {"large", 800, 1920, 1080}, // larger both ways
    {"narrow", 2720, 900, 1200}, // narrower only
    {"low", 3620, 1280, 500}, // lower only
    {"tiny", 4900, 320, 200}, // smaller than the About window too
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
    QTest::addColumn<bool>("centredAcross");
    QTest::addColumn<bool>("centredDown");
    for (const char *name : {"small", "large", "narrow", "low"}) {
        const ScreenDesign &design
            = *std::find_if(std::begin(kScreens), std::end(kScreens),
                            [name](const ScreenDesign &s) { return qstrcmp(s.name, name) == 0; });
        // The window is 986 pixels wide and its menu bar plus 593 high.
        QTest::newRow(name) << QString::fromLatin1(name) << (design.width >= 986)
                            << (design.height >= 640);
    }
}

void TestWindowPlacement::mainWindow()
{
    QFETCH(QString, screen);
    QFETCH(bool, centredAcross);
    QFETCH(bool, centredDown);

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
    // Its place, but for the frame's few pixels that only showing tells.
    QVERIFY(created.position);
    QVERIFY2((*created.position - frame.topLeft()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("created at %1, %2")
                            .arg(created.position->x())
                            .arg(created.position->y())));
    QVERIFY(frame.width() >= 986 && frame.height() > 593);
    QCOMPARE(window.screen(), target);
    // The title bar and menus are on the screen.
    QVERIFY(area.contains(frame.topLeft()));
    if (centredAcross)
        QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
    else
        QCOMPARE(frame.left(), area.left());
    if (centredDown)
        QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
    else
        QCOMPARE(frame.top(), area.top());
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
