// The editor on a real desktop: an X server with a window manager (Xvfb and
// openbox, started here when both are installed), where windows get their
// frames late and the dock matches windows to launchers by their class; and a
// Wayland compositor (weston without a screen), where the editor must start
// on Qt's Wayland plugin. Each case is skipped, saying why, where its tools
// are missing; elsewhere the suite runs on the offscreen platform.

#include "commandline/CommandLine.h"
#include "sheet/StatusWidgets.h"
#include "support/CircuitFiles.h"
#include "support/SheetFixture.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Set in the child that starts the editor under Wayland.
const char kWaylandChild[] = "CALVEX_WAYLAND_CHILD";
// Set in the child that starts the editor on a small, scaled X screen.
const char kScaledChild[] = "CALVEX_SCALED_CHILD";

// The X server and window manager this run started, if any.
struct X11Desktop
{
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> windowManager;
    QString missing; // why there is none
};

X11Desktop &desktop()
{
    static X11Desktop instance;
    return instance;
}

// Starts an X server with a screen of `size` and openbox on it; DISPLAY is
// then set to it, or x.missing says why there is none.
void startX11Desktop(X11Desktop &x, const QString &size)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        x.missing = QStringLiteral("needs Xvfb and openbox (apt-get install xvfb openbox)");
        return;
    }
    // The server picks a free display and writes its number on descriptor 1.
    x.server = std::make_unique<QProcess>();
    x.server->start(xvfb,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && x.server->waitForReadyRead(10000))
        number += x.server->readAllStandardOutput();
    if (!number.contains('\n')) {
        x.missing = QStringLiteral("Xvfb did not start");
        return;
    }
    const QByteArray display = ':' + number.trimmed();
    qputenv("DISPLAY", display);
    x.windowManager = std::make_unique<QProcess>();
    x.windowManager->start(openbox, {});
    // openbox manages the screen once it has named itself on the root window
    // (without xprop to ask, half a second is given it).
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty())
        QThread::msleep(500);
    for (int i = 0; !xprop.isEmpty() && i < 100; ++i) {
        QProcess probe;
        probe.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        probe.waitForFinished();
        if (probe.readAllStandardOutput().contains("window id"))
            break;
        QThread::msleep(50);
    }
}

void stopX11Desktop(X11Desktop &x)
{
    for (auto *process : {x.windowManager.get(), x.server.get()}) {
        if (process) {
            process->terminate();
            process->waitForFinished();
        }
    }
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The circuit file of a 2 x 3 sheet, or with a first line that is no integer.
QByteArray circuitFile(bool good)
{
    Circuit circuit; // every other text empty
    circuit.qubitCount = good ? QByteArrayLiteral("2") : QByteArrayLiteral("two");
    circuit.stepCount = QByteArrayLiteral("3");
    return CircuitFileOf(circuit);
}

struct SeenBox
{
    QString text;
    QRect geometry; // the client area, as the window system placed it
};

// Presses OK on the next box once it shows framed, noting where it stood.
void answerNextBox(SeenBox &seen)
{
    QTimer::singleShot(0, [&seen] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(seen);
            return;
        }
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::qWait(200); // the window manager's last move, if any
        seen.text = box->text();
        seen.geometry = box->geometry();
        box->done(0);
    });
}

QPoint centre(const QRect &rect)
{
    return rect.topLeft() + QPoint(rect.width() / 2, rect.height() / 2);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

class TestDesktopSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void boxesAtStartAreCentredAsEveryBox_data();
    void boxesAtStartAreCentredAsEveryBox();
    void windowClassIsTheDesktopEntrys();
    void windowTooLargeKeepsItsFrameOnTheScreen_data();
    void windowTooLargeKeepsItsFrameOnTheScreen();
    void startsUnderWayland();

private:
    std::unique_ptr<QTemporaryDir> m_state;
};

void TestDesktopSession::initTestCase()
{
    SetUpApplication();
}

void TestDesktopSession::init()
{
    // Work left unsaved in a window (the texts of a file whose counts Open
    // refused) is kept as a recovery copy: in a state folder of each case's
    // own, which no other case, child or later run is offered.
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
}

void TestDesktopSession::boxesAtStartAreCentredAsEveryBox_data()
{
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("text");
    QTest::newRow("Load  done") << true << "Load  done";
    QTest::newRow("the error report of a bad file")
        << false << "'two' is not a valid integer value.";
}

void TestDesktopSession::boxesAtStartAreCentredAsEveryBox()
{
    QFETCH(bool, good);
    QFETCH(QString, text);
    if (!onX11())
        QSKIP(qPrintable(desktop().missing));

    ScopedWorkingDirectory dir;
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    WriteFileBytes(path, circuitFile(good));

    // `calvex FILE`: the box comes while the window is first shown.
    MainWindow window;
    SeenBox atStart;
    answerNextBox(atStart);
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex"), path}));
    QCOMPARE(atStart.text, text);
    const QRect client = window.geometry();

    // The same box later, once the window has long been framed.
    SeenBox later;
    answerNextBox(later);
    window.OpenCommandLineFile(path);
    QCOMPARE(later.text, text);
    QCOMPARE(window.geometry(), client); // the window itself did not move

    const QString seen
        = QStringLiteral("window %1, box at start %2, box later %3")
              .arg(describe(client), describe(atStart.geometry), describe(later.geometry));
    QVERIFY2((centre(atStart.geometry) - centre(later.geometry)).manhattanLength() <= 2,
             qPrintable(seen));
    // Across, every box stands on the window's middle; down, where the window
    // manager puts a box of Qt's for a frame it knows.
    QVERIFY2(qAbs(centre(atStart.geometry).x() - centre(client).x()) <= 2, qPrintable(seen));
}

void TestDesktopSession::windowClassIsTheDesktopEntrys()
{
    if (!onX11())
        QSKIP(qPrintable(desktop().missing));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty())
        QSKIP("needs xprop (apt-get install x11-utils)");

    QFile entry(QStringLiteral(CALVEX_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch declared
        = QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"),
                             QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(entry.readAll()));
    QVERIFY2(declared.hasMatch(), "the desktop entry names no StartupWMClass");

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QProcess probe;
    probe.start(
        xprop,
        {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_CLASS")});
    QVERIFY(probe.waitForFinished());
    // WM_CLASS(STRING) = "instance", "class"
    const QRegularExpressionMatch shown
        = QRegularExpression(QStringLiteral("= \"([^\"]*)\", \"([^\"]*)\""))
              .match(QString::fromLocal8Bit(probe.readAllStandardOutput()));
    QVERIFY(shown.hasMatch());
    QCOMPARE(shown.captured(2), declared.captured(1));
}

void TestDesktopSession::windowTooLargeKeepsItsFrameOnTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("scale");
    QTest::newRow("1366x768 at 125 %") << "1366x768"
                                       << "1.25";
    QTest::newRow("1024x768 at 150 %") << "1024x768"
                                       << "1.5";
    QTest::newRow("1280x1024 at 200 %") << "1280x1024"
                                        << "2";
}

void TestDesktopSession::windowTooLargeKeepsItsFrameOnTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QString, scale);
    if (!onX11())
        QSKIP(qPrintable(desktop().missing));

    // A screen of its own, and this program again as the editor on it: the
    // scale is the process's from its start.
    const QByteArray display = qgetenv("DISPLAY");
    X11Desktop small;
    startX11Desktop(small, screen);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    qputenv("DISPLAY", display);
    if (!small.missing.isEmpty()) {
        stopX11Desktop(small);
        QSKIP(qPrintable(small.missing));
    }
    environment.insert(QString::fromLatin1(kScaledChild), screen);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.start(QCoreApplication::applicationFilePath(), {});
    const bool finished = editor.waitForFinished(30000);
    stopX11Desktop(small);
    QVERIFY(finished);
    const QByteArray said = editor.readAllStandardOutput();
    QVERIFY2(editor.exitCode() == 0, editor.readAllStandardError().constData());
    // The title bar, the scroll bars' ends and the frame's edges are on the
    // screen, to the last device pixel, and the bars in view.
    if (said.startsWith("unknown:"))
        QSKIP(said.constData());
    QVERIFY2(said.startsWith("inside:"), said.constData());
}

void TestDesktopSession::startsUnderWayland()
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        QSKIP("needs weston (apt-get install weston)");
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                         + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("libqwayland*")}).isEmpty())
        QSKIP("needs Qt's Wayland plugin (apt-get install qt6-wayland)");

    // The compositor's socket goes into a runtime folder of this test's own.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString socket = QStringLiteral("calvex-test");
    QProcess compositor;
    compositor.setProcessEnvironment(environment);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(weston,
                     {QStringLiteral("--backend=headless-backend.so"),
                      QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0")});
    QVERIFY(compositor.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(socket))
                                 || compositor.state() == QProcess::NotRunning,
                             10000);
    if (compositor.state() == QProcess::NotRunning)
        QSKIP(qPrintable(QStringLiteral("weston does not run here: ")
                         + QString::fromLocal8Bit(compositor.readAll().right(300))));

    // This program again, as the editor: it shows the window there and says
    // which platform it ran on.
    QProcess editor;
    environment.insert(QString::fromLatin1(kWaylandChild), QStringLiteral("1"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    // Under the sanitizers: what Qt's Wayland plugin leaves allocated at exit
    // (in libwayland-client, whose frames the leak checker cannot read) is no
    // leak of the editor's; this child only shows that the window opens.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + QStringLiteral(":detect_leaks=0"));
    editor.setProcessEnvironment(environment);
    editor.start(QCoreApplication::applicationFilePath(), {});
    const bool finished = editor.waitForFinished(30000);
    compositor.terminate();
    compositor.waitForFinished();
    QVERIFY(finished);
    const QByteArray said = editor.readAllStandardOutput();
    QVERIFY2(editor.exitCode() == 0, editor.readAllStandardError().constData());
    QCOMPARE(said, QByteArray("wayland: the window is shown\n"));
}

// A child of this test: the editor's window, started as `calvex` starts it;
// once it shows, `report` prints what the parent reads.
int runEditorChild(int argc, char *argv[], const std::function<void(MainWindow &)> &report)
{
    QApplication app(argc, argv);
    SetUpApplication();
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    if (!QTest::qWaitForWindowExposed(&window, 15000))
        return 1;
    report(window);
    return 0;
}

// What the X server says of a window: the output of one of its tools.
QString askX(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess probe;
    probe.start(program, arguments);
    probe.waitForFinished();
    return QString::fromLocal8Bit(probe.readAllStandardOutput());
}

int numberAfter(const QString &text, const QString &label)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"))
              .match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The scaled child: the editor's window on a screen it does not fit, once
// the window manager has framed it; says whether the frame, in the screen's
// device pixels as the X server has them, lies wholly on the screen (the
// window manager reserves none of it), and the tool bar and the status
// bar's first panels with it.
void reportFrameOnScreen(MainWindow &window)
{
    QTest::qWait(500); // the window manager's frame, and the window's answer to it
    const QString id = QString::number(window.winId());
    const QString info = askX(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const QString extents = askX(QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch sides
        = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (info.isEmpty() || !sides.hasMatch()) {
        std::printf("unknown: needs xwininfo and xprop (apt-get install x11-utils)\n");
        return;
    }
    const QRect client(numberAfter(info, QStringLiteral("Absolute upper-left X")),
                       numberAfter(info, QStringLiteral("Absolute upper-left Y")),
                       numberAfter(info, QStringLiteral("Width")),
                       numberAfter(info, QStringLiteral("Height")));
    // Left, right, top, bottom.
    const QRect frame = client.adjusted(-sides.captured(1).toInt(), -sides.captured(3).toInt(),
                                        sides.captured(2).toInt(), sides.captured(4).toInt());
    const QStringList size = qEnvironmentVariable(kScaledChild).split(QLatin1Char('x'));
    const QRect device(0, 0, size.value(0).toInt(), size.value(1).toInt());
    bool inside = device.contains(frame);
    // The bars, where Qt draws them in the client area: in view, unscrolled.
    const qreal scale = window.devicePixelRatio();
    auto onScreen = [&](const QWidget *part) {
        const QPoint at = part->mapTo(&window, QPoint());
        const QRect drawn(client.topLeft() + QPoint(qRound(at.x() * scale), qRound(at.y() * scale)),
                          QSize(qRound(part->width() * scale), qRound(part->height() * scale)));
        return client.contains(drawn);
    };
    auto *status = window.findChild<StatusPanels *>(QStringLiteral("StatusBar1"));
    for (const QWidget *part :
         {static_cast<QWidget *>(status->panel(0)), static_cast<QWidget *>(status->panel(1)),
          window.findChild<QWidget *>(QStringLiteral("ToolButton5"))})
        inside = inside && onScreen(part);
    std::printf("%s: frame %s on a screen of %dx%d\n", inside ? "inside" : "outside",
                qPrintable(describe(frame)), device.width(), device.height());
}

// The Wayland child: the editor's window, shown through Qt's Wayland plugin.
void reportPlatform(MainWindow &)
{
    std::printf("%s: the window is shown\n", qPrintable(QGuiApplication::platformName()));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kWaylandChild))
        return runEditorChild(argc, argv, reportPlatform);
    if (qEnvironmentVariableIsSet(kScaledChild))
        return runEditorChild(argc, argv, reportFrameOnScreen);
    startX11Desktop(desktop(), QStringLiteral("1280x1024"));
    if (desktop().missing.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        TestDesktopSession test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    stopX11Desktop(desktop());
    return result;
}

#include "tst_desktopsession.moc"
