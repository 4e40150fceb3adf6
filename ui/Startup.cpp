#include "ui/Startup.h"

#include "commandline/Application.h"
#include "commandline/CommandLine.h"
#include "commandline/PictureMode.h"
#include "commandline/ProgramStart.h"
#include "commandline/StandardStreams.h"
#include "commandline/Terminal.h"
#include "files/CircuitPicture.h"
#include "filesystem/Paths.h"
#include "filesystem/Temporaries.h"
#include "text/Version.h"
#include "ui/MainWindow.h"
#include "ui/ProgramIcon.h"
#include "ui/RecoveryKeeper.h"
#include "ui/UserStyle.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// To the handler Qt had, or as Qt's default handler writes it.
void passOn(QtMessageHandler handler, QtMsgType type, const QMessageLogContext &context,
            const QString &text)
{
    if (handler)
        handler(type, context, text);
    else
        PrintOnStandardError(qFormatLogMessage(type, context, text) + QLatin1Char('\n'));
}

// Qt ends a process whose display cannot be opened from inside the
// application's construction, with a fatal message and an abort. While the
// application is built, its messages are held back; a fatal one is replaced
// by the program's own line and a plain exit, and the others are passed on
// once the application stands.
class HeldStartMessages
{
public:
    explicit HeldStartMessages(const QString &noDisplayLine)
    {
        s_noDisplayLine = noDisplayLine + QLatin1Char('\n');
        s_held = this;
        m_previous = qInstallMessageHandler(&HeldStartMessages::hold);
    }
    ~HeldStartMessages()
    {
        qInstallMessageHandler(m_previous);
        {
            // A thread of Qt's may be inside hold() this very moment.
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_held = nullptr;
        }
        for (const Message &message : std::as_const(m_messages)) {
            const QMessageLogContext context(message.file.constData(), message.line,
                                             message.function.constData(),
                                             message.category.constData());
            passOn(m_previous, message.type, context, message.text);
        }
    }
    HeldStartMessages(const HeldStartMessages &) = delete;
    HeldStartMessages &operator=(const HeldStartMessages &) = delete;

private:
    struct Message
    {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtFatalMsg) {
            PrintOnStandardError(s_noDisplayLine);
            std::_Exit(kExitFailure);
        }
        const std::lock_guard<std::mutex> lock(s_mutex);
        if (s_held) {
            s_held->m_messages.append(
                {type, context.file, context.line, context.function, context.category, text});
        }
    }

    static inline QString s_noDisplayLine;
    static inline HeldStartMessages *s_held = nullptr;
    static inline std::mutex s_mutex;
    QtMessageHandler m_previous = nullptr;
    QList<Message> m_messages;
};

// Calls back once the window it watches is exposed.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> exposed)
        : m_window(window)
        , m_exposed(std::move(exposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            m_exposed();
        return false;
    }

private:
    QWindow *m_window;
    std::function<void()> m_exposed;
};

// A window system that never shows the window (minimised at start, say)
// does not keep the file from opening for longer than this.
constexpr int kExposeWaitMilliseconds = 3000;

int runEditor(const CommandLine &line, char *program)
{
    // Qt is given its own options and nothing else: a FILE named like one of
    // them stays the program's.
    QList<QByteArray> qtArguments;
    for (const QString &argument : line.qtOptions)
        qtArguments << argument.toLocal8Bit();
    std::vector<char *> argv {program};
    for (QByteArray &argument : qtArguments)
        argv.push_back(argument.data());
    int argc = int(argv.size());
    argv.push_back(nullptr);

    const QString style = RequestedStyle(argc, argv.data());
    std::optional<HeldStartMessages> held(std::in_place, NoDisplayText(line));
    QApplication app(argc, argv.data());
    held.reset();
    SetUpApplication(style);

    MainWindow window;
    StartEditor(window, line);
    return QApplication::exec();
}

std::optional<quint32> colourNamed(const QString &name)
{
    const QColor colour = QColor::fromString(name);
    return colour.isValid() ? std::optional<quint32>(colour.rgba()) : std::nullopt;
}

// Draws a picture that needs Qt's GUI library (a PNG, drawn with the
// machine's fonts, or a background colour given by name) on a
// QGuiApplication without a display: on the offscreen platform, or where
// that is missing on the minimal one with its fonts. Both read the fonts
// through fontconfig.
int drawWithGuiLibrary(const CommandLine &line, char *program)
{
    PassOnlyQtErrors();
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen;minimal:enable_fonts";
    int argc = 3;
    char *argv[] = {program, platformOption, platform, nullptr};
    const QGuiApplication app(argc, argv);
    SetUpCoreApplication();
    return RunPictureMode(line, WritePicture);
}

} // namespace

void WaitUntilExposed(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    if (!handle || handle->isExposed())
        return;
    // Only the window system's events: the user's keys and clicks wait until
    // the file is open, as they would have before.
    QEventLoop loop;
    ExposeWatch watch(handle, [&loop] { loop.quit(); });
    QTimer::singleShot(kExposeWaitMilliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SetUpApplication(const QString &requestedStyle)
{
    SetUpCoreApplication();
    // Desktops find the program's entry and icon by it.
    QApplication::setDesktopFileName(QStringLiteral(CALVEX_APP_ID));
    ApplyStyle(requestedStyle);
    QApplication::setWindowIcon(ProgramIcon());
}

void StartEditor(MainWindow &window, const CommandLine &line)
{
    window.show();
    // Work an editor lost comes first; restored, it takes FILE's place.
    // The file's boxes ("Load  done", an error report), and the question
    // about a copy, are centred on the window through its frame, which the
    // window system tells only once it has shown the window; before that Qt
    // guesses the frame, and the box stood 41 pixels too high.
    // FILE whole first: a restore moves the working directory.
    const QString file = line.files.isEmpty() ? QString() : AbsolutePath(line.files.constFirst());
    RecoveryKeeper *keeper = KeepRecoveryCopies(window);
    if (keeper->offerLeftCopies([&window] { WaitUntilExposed(window); })) {
        if (!file.isEmpty())
            keeper->tellFileNotOpened(file);
        return;
    }
    if (line.files.isEmpty())
        return;
    WaitUntilExposed(window);
    window.OpenCommandLineFile(line.files.constFirst());
}

QString NoDisplayText(const CommandLine &line)
{
    // The platform named on the command line wins, as in Qt.
    const qsizetype option = line.qtOptions.lastIndexOf(QStringLiteral("-platform"));
    const QString platform
        = option >= 0 ? line.qtOptions.value(option + 1) : qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString problem;
    if (!platform.isEmpty())
        problem = QStringLiteral("cannot show the editor on Qt's platform \"%1\"").arg(platform);
    else if (x11.isEmpty() && wayland.isEmpty())
        problem = QStringLiteral("no display to show the editor on"
                                 " (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    else
        problem = QStringLiteral("cannot open the display \"%1\" to show the editor on")
                      .arg(x11.isEmpty() ? wayland : x11);
    return QStringLiteral("calvex: ") + problem
        + QStringLiteral("; --export, --picture and --qasm need no display");
}

int RunWindowProgram(int argc, char *argv[])
{
    // Before anything could open a descriptor of its own; a stream the
    // program found closed was closed again as it became this one.
    OpenClosedStandardStreams();
    const CommandLine line = ParseCommandLine(ArgumentsOf(argc, argv), colourNamed);
    if (const std::optional<int> status = RunWithoutWindow(line, argv[0]))
        return *status;
    if (line.mode == CommandLine::Mode::Picture)
        return drawWithGuiLibrary(line, argv[0]);
    // Temporaries left by a run that was killed in the folder Run writes.
    RemoveStaleTemporaries(CurrentFolder());
    return runEditor(line, argv[0]);
}
