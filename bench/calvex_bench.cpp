// The editor's costs next to their floors, in one run: start-up against a
// bare window (warm in this process, cold as whole processes), Run against a
// plain safe write in C of its four files plus one full repaint, Save and
// Open as a user waits (the real boxes and dialogs, answered from the
// keyboard) against the same boxes and dialog in bare Qt, the largest valid
// circuit in the window against bare Qt controls holding the same texts, the
// other commands against one full repaint, peak memory against the bare
// window's, and each command over an empty sheet against a full one. Every figure is
// the median of the repetitions, run in shuffled order; a cold start is
// timed as pairs of processes, the editor's and the bare window's one after
// the other, and judged by the median of the pairs' ratios. The table at the
// end gives the ratios and the goals they are held to.
//
//   calvex-bench [--quick] [benchmark flags]
//
// --quick (or CALVEX_BENCH_QUICK=1) runs everything once, for CI: the
// figures are then meaningless and the goals are not judged. Slow figures
// never make it fail; a measure that cannot be taken (a command reporting an
// error, a start-up program that does not paint) exits with 1.

#include "BareControls.h"
#include "ChildProcess.h"
#include "FirstPaint.h"
#include "SafeWrite.h"

#include "circuit/Vocabularies.h"
#include "files/CircuitDialogs.h"
#include "files/CircuitFile.h"
#include "files/CircuitPicture.h"
#include "files/Export.h"
#include "filesystem/ExportFile.h"
#include "filesystem/RecoveryStore.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "support/LargestCircuit.h"
#include "ui/MainWindow.h"
#include "ui/RecoveryKeeper.h"
#include "ui/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Settings
{
    bool quick = false;
    int repetitions = 25;
    int iterations = 3; // per repetition, for the in-process measures
    int coldRepetitions = 41; // pairs of whole processes, the noisiest measure
    bool display = false; // an X display for the cold runs under X
};
Settings g_settings;

// The offscreen platform with a screen of a desktop's size, 1920 x 1200, on
// which the window shows as designed (Qt's own 800 x 600 would put it in a
// scroll area); written beside the benchmark on first use.
QByteArray offscreenPlatform()
{
    static QByteArray platform;
    if (platform.isEmpty()) {
        const QString path = QDir::temp().filePath(
            QStringLiteral("calvex-bench-screen-%1.json").arg(QCoreApplication::applicationPid()));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("{\"screens\": [{\"name\": \"desktop\", \"x\": 0, \"y\": 0, \"width\": "
                       "1920, \"height\": 1200, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                       "\"dpr\": 1}]}\n");
        platform = "offscreen:configfile=" + QFile::encodeName(path);
    }
    return platform;
}

// Answers every box and dialog at once: Yes, OK, and the path it was given.
class BenchDialogs : public DialogSeam
{
public:
    QString nextPath;
    QStringList errors;

    void information(QWidget *, const QString &) override { }
    bool confirmation(QWidget *, const QString &) override { return true; }
    Answer question(QWidget *, const QString &) override { return Answer::Cancel; }
    void errorReport(QWidget *, const QString &text) override { errors << text; }
    bool runFileDialog(QFileDialog &dialog) override
    {
        if (nextPath.isEmpty())
            return false;
        dialog.selectFile(nextPath);
        return true;
    }
};

// The one editor window the command measures share, shown and painted, in a
// working directory of its own.
struct Editor
{
    Editor()
    {
        SetDialogSeam(&dialogs);
        QDir::setCurrent(dir.path());
        form = std::make_unique<MainWindow>();
        ShowAndWaitForFirstPaint(form.get());
        // Kept by the window once made; made here so no measure pays for it.
        form->saveDialog();
        form->openDialog();
    }
    ~Editor()
    {
        form.reset();
        SetDialogSeam(nullptr);
    }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    BenchDialogs dialogs;
    std::unique_ptr<MainWindow> form;
};
std::unique_ptr<Editor> g_editor;

Editor &editor()
{
    if (!g_editor)
        g_editor = std::make_unique<Editor>();
    return *g_editor;
}

CircuitSheet &sheet()
{
    return editor().form->sheet();
}

enum class Cells {
    Empty, // no phase, no gate: the sheet after Accept
    Full, // every cell a valid phase and gate: Run fills nothing
    Unknown, // every phase empty, every gate an unknown name: Run fills and marks all
};

// Sets the texts of all 128 cells, and the export's marks on all of them.
void fillCells(Cells cells, bool marks)
{
    for (int k = 0; k < kCells; ++k) {
        SheetCell &cell = sheet().cells[std::size_t(k)];
        switch (cells) {
        case Cells::Empty:
            cell.param->clear();
            cell.gate->setEditText(QString());
            break;
        case Cells::Full:
            cell.param->setText(QString::number((k * 37) % 721 - 360));
            cell.gate->setEditText(QString(GateTable[std::size_t(k) % GateTable.size()].name));
            break;
        case Cells::Unknown:
            cell.param->clear();
            cell.gate->setEditText(QStringLiteral("Zz"));
            break;
        }
        MarkFilledByRun(cell.param, marks);
        MarkFilledByRun(cell.gate, marks);
        MarkRefusedPhase(cell.param, marks);
    }
}

void setDimensionTexts()
{
    sheet().qubitCount->setEditText(QStringLiteral("8"));
    sheet().stepCount->setEditText(QStringLiteral("16"));
}

// Setup mode with 8 x 16 typed in and the cells as asked.
void toSetup(Cells cells, bool marks)
{
    editor().form->Resetall1Click();
    setDimensionTexts();
    fillCells(cells, marks);
}

// Editing mode over all 8 x 16 cells, filled as asked.
void toEditing(Cells cells, bool marks)
{
    if (sheet().qubitCount->isEnabled() || sheet().qubitCount->currentText() != QLatin1String("8")
        || sheet().stepCount->currentText() != QLatin1String("16")
        || !sheet().cells[0].param->isEnabled()) {
        editor().form->Resetall1Click();
        setDimensionTexts();
        editor().form->ButtonAcceptClick();
    }
    fillCells(cells, marks);
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Writes bytes as the floor does: a plain safe write in C.
bool safeWrite(const QString &path, const QByteArray &bytes)
{
    const QFileInfo file(path);
    return SafeWrite(QFile::encodeName(file.absolutePath()).constData(),
                     QFile::encodeName(file.fileName()).constData(), bytes.constData(),
                     std::size_t(bytes.size()))
        == 0;
}

// Times what a user waits for: the command and the repaint it causes. The
// set-up before it, and the painting the set-up causes, are not timed.
template<typename Setup, typename Timed>
void measureCommand(benchmark::State &state, Setup setup, Timed timed)
{
    Editor &e = editor();
    e.dialogs.errors.clear();
    for (auto _ : state) {
        setup();
        PaintPending();
        const Clock::time_point start = Clock::now();
        timed();
        PaintPending();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    if (!e.dialogs.errors.isEmpty())
        state.SkipWithError(e.dialogs.errors.join(QStringLiteral("; ")).toStdString().c_str());
}

void noSetup() { }

// --- start-up ---------------------------------------------------------------

template<typename Make>
void measureWarmStart(benchmark::State &state, Make make)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<QWidget> window = make();
        ShowAndWaitForFirstPaint(window.get());
        state.SetIterationTime(seconds(Clock::now() - start));
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PaintPending();
    }
}

void BM_WarmStartBare(benchmark::State &state)
{
    measureWarmStart(state, [] { return std::unique_ptr<QWidget>(CreateBareWindow()); });
}

void BM_WarmStartEditor(benchmark::State &state)
{
    measureWarmStart(state,
                     [] { return std::unique_ptr<QWidget>(std::make_unique<MainWindow>()); });
}

// One repetition starts both programs, one right after the other and each
// first in turn, so both meet the same state of the machine; the goal is on
// the median of these pairs' ratios. The time recorded is the editor's.
void measureColdStart(benchmark::State &state, const char *platform)
{
    const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString programs[2] = {dir + QLatin1String("calvex-coldstart-bare"),
                                 dir + QLatin1String("calvex-coldstart-editor")};
    static int round = 0;
    for (auto _ : state) {
        ColdStart runs[2];
        const int first = round++ % 2;
        for (int k = 0; k < 2; ++k) {
            const int which = (first + k) % 2;
            QString error;
            const QByteArray named = std::strcmp(platform, "offscreen") == 0 ? offscreenPlatform()
                                                                             : QByteArray(platform);
            const std::optional<ColdStart> run = RunColdStart(programs[which], named, &error);
            if (!run) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            runs[which] = *run;
        }
        const ColdStart &bare = runs[0];
        const ColdStart &editor = runs[1];
        state.SetIterationTime(double(editor.elapsedNs()) / 1e9);
        state.counters["bare_ms"] = double(bare.elapsedNs()) / 1e6;
        state.counters["ratio"] = double(editor.elapsedNs()) / double(bare.elapsedNs());
        state.counters["editor_kib"] = double(editor.peakKiB);
        state.counters["bare_kib"] = double(bare.peakKiB);
    }
}

// --- the window's memory for the largest circuit ---------------------------

// A circuit file of 8 x 16 whose 266 lines all hold 32,767 characters (the
// most a control keeps), or a small one of 2 x 3.
QByteArray windowPeakCircuit(bool largest)
{
    const auto line = [largest](const char *text, char fill) {
        return largest ? QByteArray(kMaxTextLength, fill) + "\r\n" : QByteArray(text) + "\r\n";
    };
    QByteArray bytes = line(largest ? "" : "2", '8') + line(largest ? "" : "3", '1');
    for (int r = 0; r < kRows; ++r)
        bytes += line("NoP", 'N');
    for (int k = 0; k < kCells; ++k)
        bytes += line("", '4') + line("I", 'H');
    return bytes;
}

// A program with a window started with these arguments; its peak (VmHWM)
// once it has painted and gone idle, its processor time standing still for
// half a second. 0 on failure.
qint64 idlePeakKiB(const QString &program, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QString::fromLocal8Bit(offscreenPlatform()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForStarted())
        return 0;
    const QString proc = QStringLiteral("/proc/%1/").arg(child.processId());
    const auto read = [&proc](const char *file) {
        QFile f(proc + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray cpu;
    int still = 0;
    for (int tick = 0; tick < 1200 && still < 10 && child.state() == QProcess::Running; ++tick) {
        QThread::msleep(50);
        // utime and stime, the 12th and 13th fields after the name.
        const QByteArrayList fields
            = read("stat").mid(read("stat").lastIndexOf(')') + 2).split(' ');
        const QByteArray now = fields.value(11) + ' ' + fields.value(12);
        still = now == cpu ? still + 1 : 0;
        cpu = now;
    }
    qint64 peak = 0;
    for (const QByteArray &field : read("status").split('\n')) {
        if (field.startsWith("VmHWM:"))
            peak = field.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    child.kill();
    child.waitForFinished();
    return still >= 10 ? peak : 0;
}

// The editor started as a user starts it, with the circuit named on its
// command line, opened and painted.
qint64 editorPeakKiB(const QString &circuit)
{
    return idlePeakKiB(QStringLiteral(CALVEX_PROGRAM), {circuit});
}

void BM_WindowPeak(benchmark::State &state, bool largest)
{
    QTemporaryDir dir;
    const QString circuit = dir.filePath(QStringLiteral("circuit.orv"));
    QFile file(circuit);
    if (!file.open(QIODevice::WriteOnly) || file.write(windowPeakCircuit(largest)) < 0) {
        state.SkipWithError("cannot write the circuit file");
        return;
    }
    file.close();
    for (auto _ : state) {
        const auto start = Clock::now();
        const qint64 peak = editorPeakKiB(circuit);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (peak <= 0) {
            state.SkipWithError("the editor did not open the circuit and go idle");
            return;
        }
        state.counters["peak_kib"] = double(peak);
    }
}

// --- floors -----------------------------------------------------------------

void BM_FullRepaint(benchmark::State &state)
{
    MainWindow &form = *editor().form;
    toEditing(Cells::Full, false);
    measureCommand(state, noSetup, [&form] { benchmark::DoNotOptimize(form.grab()); });
}

// The four files of a Run over the full sheet, as Run writes them.
std::vector<std::pair<QString, QByteArray>> g_runFiles;

// Makes g_runFiles once; false, with the benchmark skipped, when Run fails.
bool makeRunFiles(benchmark::State &state)
{
    if (!g_runFiles.empty())
        return true;
    toEditing(Cells::Full, false);
    editor().form->RunClick();
    for (const char *name : {kDimensionsFile, kRegistersFile, kPhasesFile, kGatesFile}) {
        QFile file(editor().path(name));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("Run wrote no files");
            g_runFiles.clear();
            return false;
        }
        g_runFiles.emplace_back(QLatin1String(name), file.readAll());
    }
    return true;
}

void BM_DirectFileWrite(benchmark::State &state)
{
    if (!makeRunFiles(state))
        return;
    measureCommand(state, noSetup, [] {
        for (const auto &[name, bytes] : g_runFiles)
            WriteExportFile(name, bytes);
    });
}

// Run's floor: the same four files written by a plain safe write in C, in
// this process...
void BM_SafeWriteRun(benchmark::State &state)
{
    if (!makeRunFiles(state))
        return;
    measureCommand(state, noSetup, [] {
        for (const auto &[name, bytes] : g_runFiles) {
            if (!safeWrite(name, bytes))
                qFatal("the floor's write failed");
        }
    });
}

// ...and by a process of its own that does nothing else.
void BM_SafeWriteRunProcess(benchmark::State &state)
{
    if (!makeRunFiles(state))
        return;
    const QString program
        = QCoreApplication::applicationDirPath() + QStringLiteral("/calvex-safe-write");
    QDir().mkpath(editor().path("safe"));
    for (auto _ : state) {
        QString error;
        const std::optional<ProgramRun> run = RunProgram(
            program, {editor().dir.path(), editor().path("safe")}, editor().dir.path(), &error);
        if (!run) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(double(run->elapsedNs) / 1e9);
    }
}

// The export's marks on every cell of a full sheet, as Run sets them: bold
// in both controls, fuchsia in the field. Over a full sheet a command may
// cost more than over an empty one by no more than this, repaint included
// as it is in the commands; without the repaint, for information.
void setAllMarks()
{
    for (SheetCell &cell : sheet().cells) {
        MarkFilledByRun(cell.param, true);
        MarkFilledByRun(cell.gate, true);
        MarkRefusedPhase(cell.param, true);
    }
}

void BM_Marks(benchmark::State &state)
{
    measureCommand(
        state, [] { toEditing(Cells::Full, false); }, setAllMarks);
}

void BM_MarksAlone(benchmark::State &state)
{
    for (auto _ : state) {
        toEditing(Cells::Full, false);
        PaintPending();
        const Clock::time_point start = Clock::now();
        setAllMarks();
        state.SetIterationTime(seconds(Clock::now() - start));
        PaintPending();
    }
}

// --- commands ---------------------------------------------------------------

void BM_RunTypical(benchmark::State &state)
{
    measureCommand(
        state, [] { toEditing(Cells::Full, false); }, [] { editor().form->RunClick(); });
}

void BM_RunWorst(benchmark::State &state)
{
    measureCommand(
        state, [] { toEditing(Cells::Unknown, false); }, [] { editor().form->RunClick(); });
}

template<Cells cells>
void BM_Accept(benchmark::State &state)
{
    measureCommand(
        state, [] { toSetup(cells, cells == Cells::Full); },
        [] { editor().form->ButtonAcceptClick(); });
}

template<Cells cells>
void BM_ClearForOpen(benchmark::State &state)
{
    measureCommand(
        state,
        [] {
            toEditing(cells, cells == Cells::Full);
            SetAllCellsEnabled(sheet(), true);
        },
        [] { ClearSheetForOpen(sheet()); });
}

template<Cells cells>
void BM_ResetAll(benchmark::State &state)
{
    measureCommand(
        state, [] { toEditing(cells, cells == Cells::Full); },
        [] { editor().form->Resetall1Click(); });
}

template<Cells cells>
void BM_Save(benchmark::State &state)
{
    measureCommand(
        state,
        [] {
            toEditing(cells, cells == Cells::Full);
            editor().dialogs.nextPath = editor().path("saved.orv");
        },
        [] { editor().form->Save1Click(); });
}

// Writes a sheet in Editing with these cells to a circuit file at path;
// false, with the benchmark skipped, when it cannot.
bool writeCircuitFile(benchmark::State &state, Cells cells, const QString &path)
{
    toEditing(cells, false);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(CircuitFileBytes(sheet())) >= 0)
        return true;
    state.SkipWithError("cannot write the circuit file");
    return false;
}

template<Cells cells>
void BM_Open(benchmark::State &state)
{
    const char *name = cells == Cells::Full ? "full.orv" : "empty.orv";
    const QString path = editor().path(name);
    if (!writeCircuitFile(state, cells, path))
        return;
    measureCommand(
        state,
        [path] {
            toEditing(cells, cells == Cells::Full);
            editor().dialogs.nextPath = path;
        },
        [] { editor().form->OpenClick(); });
}

// --- first runs ---------------------------------------------------------------

// The first Run after the gates were typed: unlike a repeated Run, every
// gate's item is still to be chosen.
void BM_RunFirst(benchmark::State &state)
{
    measureCommand(
        state,
        [] {
            toSetup(Cells::Empty, false);
            editor().form->ButtonAcceptClick();
            fillCells(Cells::Full, false);
        },
        [] { editor().form->RunClick(); });
}

// A new session's window, shown and painted, in Editing mode over a full
// sheet; with the dialogs it keeps once made, or with none made yet, as a
// user meets them.
void newSession(bool dialogsMade = true)
{
    Editor &e = editor();
    e.form = std::make_unique<MainWindow>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShowAndWaitForFirstPaint(e.form.get());
    if (dialogsMade) {
        e.form->saveDialog();
        e.form->openDialog();
    }
    toEditing(Cells::Full, false);
}

void BM_SaveFirst(benchmark::State &state)
{
    measureCommand(
        state,
        [] {
            newSession();
            editor().dialogs.nextPath = editor().path("first-saved.orv");
        },
        [] { editor().form->Save1Click(); });
}

void BM_OpenFirst(benchmark::State &state)
{
    const QString path = editor().path("first-opened.orv");
    if (!writeCircuitFile(state, Cells::Full, path))
        return;
    measureCommand(
        state,
        [path] {
            newSession();
            editor().dialogs.nextPath = path;
        },
        [] { editor().form->OpenClick(); });
}

// --- what a user waits for: the real boxes and dialogs ----------------------

// Answers the real boxes and dialogs as a user at the keyboard does, each
// once it is shown and painted: Space on the button named, or the path typed
// into a file dialog's name field and Return. A timer looks for the window
// that is modal now whenever the event loop is idle.
class KeyboardUser : public QObject
{
public:
    struct Answer
    {
        QString button; // the button's text without its "&"; empty for a file dialog
        QString path; // what a file dialog is given
    };

    explicit KeyboardUser(QList<Answer> script)
        : m_script(std::move(script))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(0);
    }

    bool answeredAll() const { return m_next == m_script.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_shown && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_next == m_script.size() || modal == m_answered)
            return;
        if (modal != m_shown) {
            if (m_shown)
                m_shown->removeEventFilter(this);
            m_shown = modal;
            m_painted = false;
            modal->installEventFilter(this);
            return;
        }
        if (!m_painted)
            return;
        m_shown->removeEventFilter(this);
        m_shown = nullptr;
        m_answered = modal;
        answer(modal, m_script[m_next++]);
    }

    static void press(QWidget *target, int key, const QString &text)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QApplication::sendEvent(target, &up);
    }

    static void answer(QWidget *modal, const Answer &step)
    {
        if (step.button.isEmpty()) {
            if (auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                name->setText(step.path);
                press(name, Qt::Key_Return, QStringLiteral("\r"));
            }
            return;
        }
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            if (button->isVisible()
                && QString(button->text()).remove(QLatin1Char('&')) == step.button) {
                button->setFocus();
                press(button, Qt::Key_Space, QStringLiteral(" "));
                return;
            }
        }
    }

    QList<Answer> m_script;
    qsizetype m_next = 0;
    QTimer m_timer;
    QPointer<QWidget> m_shown;
    QPointer<QWidget> m_answered;
    bool m_painted = false;
};

// While it lives, the editor shows its real boxes and dialogs.
struct RealBoxes
{
    RealBoxes()
        : previous(SetDialogSeam(nullptr))
    { }
    ~RealBoxes() { SetDialogSeam(previous); }
    DialogSeam *previous;
};

// Times what a user waits for from the command to its last repaint, its
// boxes and dialogs answered by a KeyboardUser with the script.
template<typename Setup, typename Timed>
void measureAsUserWaits(benchmark::State &state, Setup setup, QList<KeyboardUser::Answer> script,
                        Timed timed)
{
    Editor &e = editor();
    e.dialogs.errors.clear();
    for (auto _ : state) {
        setup();
        PaintPending();
        const RealBoxes real;
        const KeyboardUser user(script);
        const Clock::time_point start = Clock::now();
        timed();
        PaintPending();
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!user.answeredAll()) {
            state.SkipWithError("a box or dialog was not shown as expected");
            return;
        }
    }
}

KeyboardUser::Answer button(const char *text)
{
    return {QLatin1String(text), QString()};
}

KeyboardUser::Answer typed(const QString &path)
{
    return {QString(), path};
}

// The bare Qt floor of the boxes: a QMessageBox with the same text and
// buttons, over the editor's window.
void bareBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QStringLiteral("Information"), text, buttons, editor().form.get());
    box.exec();
}

void bareDialog(QFileDialog &dialog)
{
    dialog.exec();
}

// A bare QFileDialog as Open or Save uses it: Qt's own, for circuit files.
std::unique_ptr<QFileDialog> makeBareDialog(QFileDialog::AcceptMode mode)
{
    auto dialog = std::make_unique<QFileDialog>(editor().form.get());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(
        {QString::fromLatin1(kCircuitFilesFilter), QString::fromLatin1(kAllFilesFilter)});
    dialog->setDirectory(editor().dir.path());
    return dialog;
}

QString openedPath(bool largest)
{
    return editor().path(largest ? "largest-opened.orv" : "opened.orv");
}

// The circuit files the user opens: a full one and the largest valid one.
bool writeOpenedFiles(benchmark::State &state)
{
    if (QFileInfo::exists(openedPath(true)))
        return true;
    if (!writeCircuitFile(state, Cells::Full, openedPath(false)))
        return false;
    QFile file(openedPath(true));
    if (file.open(QIODevice::WriteOnly) && file.write(LargestCircuitFile()) >= 0)
        return true;
    state.SkipWithError("cannot write the largest circuit");
    return false;
}

template<bool first, bool largest>
void BM_OpenAsUserWaits(benchmark::State &state)
{
    if (!writeOpenedFiles(state))
        return;
    measureAsUserWaits(
        state,
        [] {
            if (first)
                newSession(false);
            else
                toEditing(Cells::Full, false);
        },
        {button("Yes"), typed(openedPath(largest)), button("OK")},
        [] { editor().form->OpenClick(); });
}

template<bool first>
void BM_OpenBare(benchmark::State &state)
{
    if (!writeOpenedFiles(state))
        return;
    std::unique_ptr<QFileDialog> kept;
    measureAsUserWaits(
        state, [] {}, {button("Yes"), typed(openedPath(false)), button("OK")},
        [&kept] {
            bareBox(QMessageBox::Question, QString::fromLatin1(kConfirmNewText),
                    QMessageBox::Yes | QMessageBox::No);
            if (first || !kept)
                kept = makeBareDialog(QFileDialog::AcceptOpen);
            bareDialog(*kept);
            bareBox(QMessageBox::Information, QString::fromLatin1(kLoadDoneText), QMessageBox::Ok);
        });
}

QString savedPath()
{
    return editor().path("user-saved.orv");
}

template<bool first>
void BM_SaveAsUserWaits(benchmark::State &state)
{
    measureAsUserWaits(
        state,
        [] {
            if (first)
                newSession(false);
            else
                toEditing(Cells::Full, false);
            QFile::remove(savedPath());
        },
        {typed(savedPath()), button("Yes"), button("OK")}, [] { editor().form->Save1Click(); });
}

template<bool first>
void BM_SaveBare(benchmark::State &state)
{
    toEditing(Cells::Full, false);
    const QByteArray bytes = CircuitFileBytes(sheet());
    std::unique_ptr<QFileDialog> kept;
    measureAsUserWaits(
        state, [] { QFile::remove(savedPath()); },
        {typed(savedPath()), button("Yes"), button("OK")},
        [&kept, &bytes] {
            if (first || !kept)
                kept = makeBareDialog(QFileDialog::AcceptSave);
            bareDialog(*kept);
            bareBox(QMessageBox::Question, CreatePromptText(savedPath()),
                    QMessageBox::Yes | QMessageBox::No);
            if (!safeWrite(savedPath(), bytes))
                qFatal("the floor's write failed");
            bareBox(QMessageBox::Information,
                    QStringLiteral("File ") + savedPath() + QStringLiteral(" created"),
                    QMessageBox::Ok);
        });
}

// --- the largest valid circuit in the window ---------------------------------

// The editor over the largest valid circuit, opened as Open does (its boxes
// answered at once).
void openLargest(benchmark::State &state)
{
    if (!writeOpenedFiles(state))
        return;
    if (sheet().cells[0].gate->currentText().size() == kMaxTextLength
        && sheet().cells[0].param->isEnabled())
        return;
    editor().dialogs.nextPath = openedPath(true);
    editor().form->OpenClick();
    PaintPending();
}

void BM_FullRepaintLargest(benchmark::State &state)
{
    openLargest(state);
    MainWindow &form = *editor().form;
    measureCommand(state, noSetup, [&form] { benchmark::DoNotOptimize(form.grab()); });
}

// The editor's controls in the order of a circuit file's lines, with the
// file's texts.
QList<BareControl> editorControlsWith(const QByteArray &file)
{
    QList<BareControl> controls;
    const auto add = [&controls](const QWidget *widget, bool field) {
        controls.append({field, widget->geometry(), QString()});
    };
    add(sheet().qubitCount, false);
    add(sheet().stepCount, false);
    for (const Selector *reg : sheet().registers)
        add(reg, false);
    for (const SheetCell &cell : sheet().cells) {
        add(cell.param, true);
        add(cell.gate, false);
    }
    return ReadBareControls(BareLayoutText(controls), file);
}

void BM_BareRepaintLargest(benchmark::State &state)
{
    const std::unique_ptr<QWidget> bare(CreateBareControls(
        editorControlsWith(LargestCircuitFile()),
        QSize(MainWindow::kClientWidth, editor().form->centralWidget()->height())));
    ShowAndWaitForFirstPaint(bare.get());
    measureCommand(state, noSetup, [&bare] { benchmark::DoNotOptimize(bare->grab()); });
}

// What Open of the largest needs at least beside its boxes: the same texts
// set into the bare controls, emptied before, and their repaint.
void BM_BareSetTextsLargest(benchmark::State &state)
{
    const QList<BareControl> controls = editorControlsWith(LargestCircuitFile());
    const std::unique_ptr<QWidget> bare(CreateBareControls(
        controls, QSize(MainWindow::kClientWidth, editor().form->centralWidget()->height())));
    ShowAndWaitForFirstPaint(bare.get());
    const QList<QWidget *> widgets = bare->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    const auto setTexts = [&](bool empty) {
        for (qsizetype i = 0; i < widgets.size() && i < controls.size(); ++i) {
            const QString text = empty ? QString() : controls[i].text;
            if (auto *field = qobject_cast<QLineEdit *>(widgets[i]))
                field->setText(text);
            else if (auto *list = qobject_cast<QComboBox *>(widgets[i]))
                list->setEditText(text);
        }
    };
    measureCommand(
        state, [&] { setTexts(true); },
        [&] {
            setTexts(false);
            benchmark::DoNotOptimize(bare->grab());
        });
}

void BM_RunLargest(benchmark::State &state)
{
    openLargest(state);
    measureCommand(state, noSetup, [] { editor().form->RunClick(); });
}

// The four files of a Run over the largest circuit.
void BM_SafeWriteLargestRun(benchmark::State &state)
{
    openLargest(state);
    editor().form->RunClick();
    std::vector<std::pair<QString, QByteArray>> files;
    for (const char *name : {kDimensionsFile, kRegistersFile, kPhasesFile, kGatesFile}) {
        QFile file(editor().path(name));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("Run wrote no files");
            return;
        }
        files.emplace_back(editor().path(name), file.readAll());
    }
    measureCommand(state, noSetup, [&files] {
        for (const auto &[path, bytes] : files)
            safeWrite(path, bytes);
    });
}

void BM_WindowPeakLargestValid(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString circuit = dir.filePath(QStringLiteral("largest.orv"));
    const QString layout = dir.filePath(QStringLiteral("layout.txt"));
    QList<BareControl> controls = editorControlsWith(LargestCircuitFile());
    if (!safeWrite(circuit, LargestCircuitFile()) || !safeWrite(layout, BareLayoutText(controls))) {
        state.SkipWithError("cannot write the circuit file");
        return;
    }
    const QString bare
        = QCoreApplication::applicationDirPath() + QStringLiteral("/calvex-bare-controls");
    for (auto _ : state) {
        const auto start = Clock::now();
        const qint64 editorPeak = editorPeakKiB(circuit);
        state.SetIterationTime(seconds(Clock::now() - start));
        const qint64 barePeak = idlePeakKiB(bare, {layout, circuit});
        if (editorPeak <= 0 || barePeak <= 0) {
            state.SkipWithError("a window did not open the circuit and go idle");
            return;
        }
        state.counters["editor_kib"] = double(editorPeak);
        state.counters["bare_kib"] = double(barePeak);
    }
}

// --- a huge file ---------------------------------------------------------------

// One line of 1 GB (16 MB in a quick run), made once and then read from the
// page cache like the floor's: Open looks through all of it for the line's
// end and keeps what a control holds.
QString oneLineFile()
{
    static QString made;
    if (made.isEmpty()) {
        const QString path = editor().path("one-line.orv");
        const qint64 size = g_settings.quick ? qint64(16) << 20 : qint64(1) << 30;
        const QByteArray block(8 << 20, '7');
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        for (qint64 written = 0; written < size; written += block.size()) {
            if (file.write(block) != block.size())
                return QString();
        }
        made = path;
    }
    return made;
}

// Open of the one-line file, and the most its peak memory grew over the
// process's size before it, next to the same for a full circuit file of
// 3 KB.
void BM_OpenOneLine(benchmark::State &state)
{
    const QString huge = oneLineFile();
    const QString small = editor().path("small.orv");
    if (huge.isEmpty()) {
        state.SkipWithError("cannot write the file to open");
        return;
    }
    if (!writeCircuitFile(state, Cells::Full, small))
        return;
    Editor &e = editor();
    qint64 hugeGrowth = 0;
    qint64 smallGrowth = 0;
    for (auto _ : state) {
        for (const bool measured : {false, true}) {
            toEditing(Cells::Full, false);
            e.dialogs.errors.clear();
            e.dialogs.nextPath = measured ? huge : small;
            PaintPending();
            const qint64 before = ResetPeakResident();
            const Clock::time_point start = Clock::now();
            e.form->OpenClick();
            PaintPending();
            const Clock::duration took = Clock::now() - start;
            if (before < 0) {
                state.SkipWithError("cannot reset the peak memory");
                return;
            }
            const qint64 growth = PeakResidentKiB() - before;
            // The line is the qubit count, longer than any integer.
            const bool asMeant = measured ? e.dialogs.errors.size() == 1
                    && e.dialogs.errors[0].endsWith(QLatin1String("is not a valid integer value"))
                                          : e.dialogs.errors.isEmpty();
            if (!asMeant) {
                state.SkipWithError("Open did not end as it should");
                return;
            }
            if (measured) {
                state.SetIterationTime(seconds(took));
                hugeGrowth = std::max(hugeGrowth, growth);
            } else {
                smallGrowth = std::max(smallGrowth, growth);
            }
        }
    }
    e.dialogs.errors.clear();
    state.counters["growth_kib"] = double(hugeGrowth);
    state.counters["small_growth_kib"] = double(smallGrowth);
}

// The floor: counting the same file's lines with wc -l.
void BM_CountLines(benchmark::State &state)
{
    const QString huge = oneLineFile();
    for (auto _ : state) {
        QProcess wc;
        wc.setStandardOutputFile(QProcess::nullDevice());
        const Clock::time_point start = Clock::now();
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), huge});
        if (huge.isEmpty() || !wc.waitForFinished(-1) || wc.exitStatus() != QProcess::NormalExit
            || wc.exitCode() != 0) {
            state.SkipWithError("wc -l did not count the lines");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// --- recovery copies ----------------------------------------------------------

// Writing the recovery copy of a full sheet, as the window does once typing
// pauses: is there anything unsaved, every text as typed, the copy
// replaced whole.
void BM_RecoveryCopy(benchmark::State &state)
{
    toEditing(Cells::Full, false);
    RecoveryStore store(editor().path("state/calvex"));
    if (!store.usable()) {
        state.SkipWithError(store.problem().toStdString().c_str());
        return;
    }
    const RecoveryOrigin origin {editor().path("full.orv"), QDir::currentPath()};
    EditorControls &controls = editor().form->editorControls();
    measureCommand(state, noSetup, [&] {
        if (HasUnsavedChanges(controls))
            store.write(CircuitTextBytes(sheet()), origin);
    });
    store.remove();
}

// The copy's write alone, its bytes made and its origin written before,
// against the plain safe write in C of the same bytes into the same folder.
void measureRecoveryWrite(benchmark::State &state, bool floor)
{
    toEditing(Cells::Full, false);
    RecoveryStore store(editor().path(floor ? "state-floor/calvex" : "state-write/calvex"));
    if (!store.usable()) {
        state.SkipWithError(store.problem().toStdString().c_str());
        return;
    }
    const RecoveryOrigin origin {editor().path("full.orv"), QDir::currentPath()};
    const QByteArray bytes = CircuitFileBytes(sheet());
    store.write(bytes, origin);
    const QString copy = store.copyPath();
    measureCommand(state, noSetup, [&] {
        if (!floor)
            store.write(bytes, origin);
        else if (!safeWrite(copy, bytes))
            qFatal("the floor's write failed");
    });
    store.remove();
}

void BM_RecoveryWrite(benchmark::State &state)
{
    measureRecoveryWrite(state, false);
}

void BM_RecoveryWriteFloor(benchmark::State &state)
{
    measureRecoveryWrite(state, true);
}

// What start-up adds when there is no copy to offer: the state folder
// opened and locked, the sheet's changes watched, and no copy found.
void BM_RecoveryStartNoCopy(benchmark::State &state)
{
    const QString folder = editor().path("state-empty/calvex");
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        RecoveryKeeper *keeper = KeepRecoveryCopies(*editor().form, folder);
        const bool restored = keeper->offerLeftCopies();
        state.SetIterationTime(seconds(Clock::now() - start));
        const bool usable = keeper->store().usable();
        delete keeper;
        if (restored || !usable) {
            state.SkipWithError("a copy was offered, or the state folder is unusable");
            return;
        }
    }
}

// Work a kill would lose while typing goes on: a change every 100 ms for
// 3 s, and for each the time until the copy on disk holds it. The figure is
// the longest of these.
void BM_RecoveryLag(benchmark::State &state)
{
    MainWindow &form = *editor().form;
    toEditing(Cells::Full, false);
    form.editorControls().savedCircuit = CircuitFileBytes(sheet());
    const QString folder = editor().path("state-lag/calvex");
    for (auto _ : state) {
        RecoveryKeeper *keeper = KeepRecoveryCopies(form, folder);
        QLineEdit *field = sheet().cells[0].param;
        std::vector<Clock::time_point> typed;
        std::vector<double> lag;
        const Clock::time_point start = Clock::now();
        int kept = -1; // the last change the copy holds
        while (kept + 1 < 30) {
            const Clock::time_point now = Clock::now();
            if (typed.size() < 30
                && now - start >= int(typed.size()) * std::chrono::milliseconds(100)) {
                typed.push_back(now);
                field->setText(QString::number(typed.size() - 1));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QFile copy(keeper->store().copyPath());
            if (!copy.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = copy.readAll().split('\n');
            const int holds = lines.size() > 10 ? lines[10].trimmed().toInt() : -1;
            for (; kept < holds; ++kept)
                lag.push_back(seconds(Clock::now() - typed[std::size_t(kept + 1)]));
            if (now - start > std::chrono::seconds(10))
                break; // never written: the figure shows it
        }
        state.SetIterationTime(lag.size() == 30 ? *std::max_element(lag.begin(), lag.end()) : 10);
        delete keeper;
    }
    form.Resetall1Click();
}

// --- the modes without a window -----------------------------------------------

// The programs these measures start, and the circuits they give them, in a
// folder of their own: a full 8 x 16 circuit (every cell valid, as a user
// writes it) and the largest circuit a file can hold, each of its 266 lines
// as long as a control keeps (the counts and phases valid after leading
// spaces, every gate unknown), so it loads, runs and is drawn whole.
struct Headless
{
    QString program = QStringLiteral(CALVEX_PROGRAM);
    QString emptyCore
        = QCoreApplication::applicationDirPath() + QStringLiteral("/calvex-empty-core");
    QString safeWrite
        = QCoreApplication::applicationDirPath() + QStringLiteral("/calvex-safe-write");
    QString peakMemory
        = QCoreApplication::applicationDirPath() + QStringLiteral("/calvex-peak-memory");
    QString folder;
    QString full = QStringLiteral("full.orv");
    QString largest = QStringLiteral("largest.orv");
    QStringList batch; // circuit files, each in a folder of its own
    QStringList batchFolders;
    QString model; // a folder holding the export of the full circuit
    QString largestPicture = QStringLiteral("largest-model.svg"); // the largest's picture
    bool ready = false;
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int batchSize()
{
    return g_settings.quick ? 20 : 1000;
}

Headless *headless(benchmark::State &state)
{
    static Headless made;
    if (made.ready)
        return &made;
    made.folder = editor().path("headless");
    QDir dir(made.folder);
    QByteArray full;
    if (dir.mkpath(QStringLiteral("model"))
        && writeCircuitFile(state, Cells::Full, dir.filePath(made.full))) {
        QFile file(dir.filePath(made.full));
        if (file.open(QIODevice::ReadOnly))
            full = file.readAll();
    }
    if (full.isEmpty() || !writeBytes(dir.filePath(made.largest), LargestCircuitFile())) {
        state.SkipWithError("cannot write the circuit files");
        return nullptr;
    }
    for (int k = 0; k < batchSize(); ++k) {
        const QString name = QStringLiteral("batch/%1").arg(k, 4, 10, QLatin1Char('0'));
        const QString circuit = name + QStringLiteral("/c.orv");
        if (!dir.mkpath(name) || !writeBytes(dir.filePath(circuit), full)) {
            state.SkipWithError("cannot write the batch's circuit files");
            return nullptr;
        }
        made.batch << circuit;
        made.batchFolders << name;
    }
    made.model = QStringLiteral("model");
    QString error;
    if (!dir.mkpath(QStringLiteral("one"))
        || !RunProgram(
            made.program,
            {QStringLiteral("--export"), made.full, QStringLiteral("--output"), made.model},
            made.folder, &error)
        || !RunProgram(made.program,
                       {QStringLiteral("--picture"), made.largest, QStringLiteral("--output"),
                        made.largestPicture},
                       made.folder, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    made.ready = true;
    return &made;
}

struct Invocation
{
    QString program;
    QStringList arguments;
};

// Each repetition starts the subject and its floor, one right after the
// other and each first in turn, as the cold start does; the goal is on the
// median of the pairs' ratios. The time recorded is the subject's, divided
// by per (a batch's circuits).
void measureProcessPair(benchmark::State &state, const Invocation &subject, const Invocation &floor,
                        int per = 1)
{
    const Headless *h = headless(state);
    if (!h)
        return;
    static int round = 0;
    for (auto _ : state) {
        ProgramRun runs[2];
        const int first = round++ % 2;
        for (int k = 0; k < 2; ++k) {
            const int which = (first + k) % 2;
            const Invocation &invocation = which == 0 ? subject : floor;
            QString error;
            const std::optional<ProgramRun> run
                = RunProgram(invocation.program, invocation.arguments, h->folder, &error);
            if (!run) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            runs[which] = *run;
        }
        state.SetIterationTime(double(runs[0].elapsedNs) / 1e9 / per);
        state.counters["floor_ms"] = double(runs[1].elapsedNs) / 1e6 / per;
        state.counters["ratio"] = double(runs[0].elapsedNs) / double(runs[1].elapsedNs);
    }
}

void BM_HeadlessExportOne(benchmark::State &state)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    measureProcessPair(state, {h.program, {QStringLiteral("--export"), h.full}}, {h.emptyCore, {}});
}

// The same against its floor: a plain C program writing the same four files.
void BM_HeadlessExportOneSafe(benchmark::State &state)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    measureProcessPair(
        state,
        {h.program,
         {QStringLiteral("--export"), h.full, QStringLiteral("--output"), QStringLiteral("one")}},
        {h.safeWrite, {h.model, QStringLiteral("one")}});
}

// --picture of the largest circuit against an empty QCoreApplication that
// writes the same picture's bytes.
void BM_HeadlessPictureLargestTime(benchmark::State &state)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    measureProcessPair(state,
                       {h.program,
                        {QStringLiteral("--picture"), h.largest, QStringLiteral("--output"),
                         QStringLiteral("largest.svg")}},
                       {h.emptyCore, {h.largestPicture, QStringLiteral("largest-floor.svg")}});
}

// The OpenQASM translation against the export of the same circuit.
void BM_HeadlessQasmOne(benchmark::State &state)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    measureProcessPair(state,
                       {h.program,
                        {QStringLiteral("--qasm"), h.full, QStringLiteral("--output"),
                         QStringLiteral("full.qasm")}},
                       {h.program, {QStringLiteral("--export"), h.full}});
}

template<PictureFormat format>
void BM_HeadlessPicture(benchmark::State &state)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    const QString out = format == PictureFormat::Tex ? QStringLiteral("picture.tex")
                                                     : QStringLiteral("picture.svg");
    measureProcessPair(
        state, {h.program, {QStringLiteral("--picture"), h.full, QStringLiteral("--output"), out}},
        {h.emptyCore, {}});
}

void BM_HeadlessBatch(benchmark::State &state)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    measureProcessPair(state, {h.program, QStringList {QStringLiteral("--export")} + h.batch},
                       {h.safeWrite, QStringList {h.model} + h.batchFolders}, batchSize());
}

// The peak memory of a mode over the largest circuit and over the full one,
// each the most of the repetitions.
void measureLargestPeak(benchmark::State &state, const QStringList &mode)
{
    const Headless *found = headless(state);
    if (!found)
        return;
    const Headless &h = *found;
    qint64 largest = 0;
    qint64 small = 0;
    for (auto _ : state) {
        for (const bool measured : {false, true}) {
            QString error;
            const std::optional<ProgramRun> run
                = RunProgram(h.program, mode + QStringList {measured ? h.largest : h.full},
                             h.folder, &error, h.peakMemory);
            if (!run || run->peakKiB <= 0) {
                state.SkipWithError(run ? "no peak memory told" : error.toStdString().c_str());
                return;
            }
            if (measured) {
                state.SetIterationTime(double(run->elapsedNs) / 1e9);
                largest = std::max(largest, run->peakKiB);
            } else {
                small = std::max(small, run->peakKiB);
            }
        }
    }
    state.counters["kib"] = double(largest);
    state.counters["small_kib"] = double(small);
}

void BM_HeadlessExportLargest(benchmark::State &state)
{
    measureLargestPeak(state, {QStringLiteral("--export")});
}

void BM_HeadlessPictureLargest(benchmark::State &state)
{
    measureLargestPeak(
        state,
        {QStringLiteral("--output"), QStringLiteral("largest.svg"), QStringLiteral("--picture")});
}

// --- pictures ---------------------------------------------------------------

// --picture's drawing and writing of a full 8 x 16 circuit, as PDF against as
// SVG: every cell a gate with a phase, controlled steps among them. The
// picture is made as a value, so the measure needs no sheet.
CircuitPicture fullPicture()
{
    CircuitPicture picture;
    picture.name = QStringLiteral("full.orv");
    picture.qubits = 8;
    picture.steps = 16;
    picture.states = QList<int>({1, 2, 0, 1, 2, 0, 1, 2});
    const char *gates[] = {"Cntr", "CN", "H", "Ph", "CPh", "Ft1", "Cntr", "CCN"};
    for (int q = 0; q < 8; ++q) {
        for (int s = 0; s < 16; ++s) {
            PictureCell cell;
            cell.text = QLatin1String(gates[(q + s) % 8]);
            cell.shape = cell.text == QLatin1String("Cntr") ? PictureCell::Shape::Control
                                                            : PictureCell::Shape::Box;
            cell.phase = QString::number((q * 16 + s) * 5 - 320);
            picture.cells << cell;
        }
    }
    return picture;
}

void measurePicture(benchmark::State &state, PictureFormat format, const char *name)
{
    static const CircuitPicture picture = fullPicture();
    const QString path = editor().path(name);
    measureCommand(state, noSetup, [&] { WritePicture(picture, format, path); });
}

// The drawing alone, without the file: for information.
void measurePictureBytes(benchmark::State &state, PictureFormat format)
{
    static const CircuitPicture picture = fullPicture();
    measureCommand(state, noSetup,
                   [&] { benchmark::DoNotOptimize(PictureBytes(picture, format)); });
}

void BM_PictureSvgBytes(benchmark::State &state)
{
    measurePictureBytes(state, PictureFormat::Svg);
}

void BM_PicturePdfBytes(benchmark::State &state)
{
    measurePictureBytes(state, PictureFormat::Pdf);
}

void BM_PictureSvg(benchmark::State &state)
{
    measurePicture(state, PictureFormat::Svg, "full.svg");
}

void BM_PicturePdf(benchmark::State &state)
{
    measurePicture(state, PictureFormat::Pdf, "full.pdf");
}

// --- the table --------------------------------------------------------------

// Keeps each benchmark's median (or its one run when there are no
// repetitions), in milliseconds, and its counters.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    struct Figure
    {
        double ms = 0;
        std::map<std::string, double> counters;
        bool valid = false;
    };
    std::map<std::string, Figure> figures;
    std::vector<std::string> errors; // measures that could not be taken

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                errors.push_back(run.run_name.function_name + ": " + run.error_message);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            Figure &figure = figures[run.run_name.function_name];
            figure.valid = !run.error_occurred;
            figure.ms
                = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto &[name, counter] : run.counters)
                figure.counters[name] = counter.value;
        }
    }
};

struct Row
{
    std::string measure;
    std::string floor;
    double value;
    double floorValue;
    double goal; // at most; 0 when the row is for information only
    bool valid;
    double ratio = -1; // when not value / floorValue
};

void printTable(const CollectingReporter &reporter)
{
    const auto get = [&reporter](const std::string &name) -> CollectingReporter::Figure {
        const auto it = reporter.figures.find(name);
        return it == reporter.figures.end() ? CollectingReporter::Figure {} : it->second;
    };
    std::vector<Row> rows;
    const auto ratioRow
        = [&](const std::string &measure, const std::string &subject, const std::string &floorName,
              const std::string &floorLabel, double goal) {
              const auto s = get(subject);
              const auto f = get(floorName);
              rows.push_back({measure, floorLabel, s.ms, f.ms, goal, s.valid && f.valid});
          };

    const std::string platform = QGuiApplication::platformName().toStdString();
    const bool underX = platform == "xcb";
    ratioRow("start-up, warm (" + platform + ")", "start-up/warm/editor", "start-up/warm/bare",
             "bare window, warm", 0);
    for (const char *cold : {"offscreen", "xcb"}) {
        auto c = get(std::string("start-up/cold/") + cold);
        if (!c.valid)
            continue;
        const bool x = std::strcmp(cold, "xcb") == 0;
        rows.push_back({std::string("start-up, exec to first paint (") + cold + ")",
                        "bare window, cold", c.ms, c.counters["bare_ms"], x ? 1.7 : 2.2, true,
                        c.counters["ratio"]});
        rows.push_back({std::string("peak memory, KiB (") + cold + ")", "bare window",
                        c.counters["editor_kib"], c.counters["bare_kib"], 1.2, true});
    }
    // A floor of two measures: what the command needs at least, both parts.
    const auto sumRow
        = [&](const std::string &measure, const std::string &subject, const std::string &first,
              const std::string &second, const std::string &floorLabel, double goal) {
              const auto s = get(subject);
              const auto a = get(first);
              const auto b = get(second);
              rows.push_back(
                  {measure, floorLabel, s.ms, a.ms + b.ms, goal, s.valid && a.valid && b.valid});
          };
    sumRow("Run, typical", "run/typical", "floor/safe-write", "floor/full-repaint",
           "C write + repaint", 1.5);
    ratioRow("Run, typical", "run/typical", "floor/safe-write-process", "C write, own process", 0);
    ratioRow("Run, typical", "run/typical", "floor/direct-file-write", "own 4-file writer", 6);
    ratioRow("Run, typical", "run/typical", "floor/full-repaint", "full repaint", 0);
    ratioRow("the program's own 4-file writer", "floor/direct-file-write", "floor/safe-write",
             "C write, 4 files", 0);
    ratioRow("Run, worst", "run/worst", "floor/full-repaint", "full repaint", 6);
    sumRow("Run, worst", "run/worst", "floor/safe-write", "floor/full-repaint", "C write + repaint",
           0);
    ratioRow("Accept 8 x 16", "accept/full", "floor/full-repaint", "full repaint", 2);
    ratioRow("Open's clearing", "clear-for-open/full", "floor/full-repaint", "full repaint", 2);
    ratioRow("Reset all", "reset-all/full", "floor/full-repaint", "full repaint", 2);
    ratioRow("Save, boxes answered at once", "save/full", "floor/full-repaint", "full repaint", 2);
    ratioRow("Open, boxes answered at once", "open/full", "floor/full-repaint", "full repaint", 2);
    ratioRow("Save, as a user waits", "save/as-user-waits", "floor/save-bare",
             "bare boxes+dialog+write", 1.3);
    ratioRow("Save, first of a session, user waits", "save/as-user-waits-first",
             "floor/save-bare-first", "bare boxes+new dialog+write", 1.3);
    sumRow("Open, as a user waits", "open/as-user-waits", "floor/open-bare", "floor/full-repaint",
           "bare boxes+dialog+repaint", 1.5);
    sumRow("Open, first of a session, user waits", "open/as-user-waits-first",
           "floor/open-bare-first", "floor/full-repaint", "bare boxes+new dialog+repaint", 1.5);
    sumRow("Open largest, as a user waits", "open/largest-as-user-waits", "floor/open-bare",
           "floor/bare-set-texts-largest", "bare boxes+dialog+texts+repaint", 1.5);
    ratioRow("full repaint, largest circuit", "floor/full-repaint-largest",
             "floor/bare-repaint-largest", "bare Qt controls", 1.5);
    sumRow("Run, largest circuit", "run/largest", "floor/safe-write-largest-run",
           "floor/full-repaint-largest", "C write + repaint", 1.5);
    ratioRow("Run, first after typing", "run/first-after-typing", "floor/direct-file-write",
             "own 4-file writer", 6);
    sumRow("Run, first after typing", "run/first-after-typing", "floor/safe-write",
           "floor/full-repaint", "C write + repaint", 0);
    ratioRow("Save, first of a session, at once", "save/first-of-session", "floor/full-repaint",
             "full repaint", 2);
    ratioRow("Open, first of a session, at once", "open/first-of-session", "floor/full-repaint",
             "full repaint", 2);
    ratioRow("Open, 1 GB first line: refused", "open/one-line", "floor/wc-l", "wc -l, same file",
             3);
    ratioRow("recovery copy, full circuit", "recovery/copy", "floor/full-repaint", "full repaint",
             0.5);
    ratioRow("recovery copy's write", "recovery/write", "floor/recovery-write",
             "C write, same bytes", 1.5);
    ratioRow("start-up, recovery with no copy", "recovery/start-no-copy", "start-up/warm/editor",
             "editor start, warm", 0.1);
    {
        auto lag = get("recovery/lag");
        rows.push_back({"work lost on a kill, typing on", "2 s", lag.ms, 2000, 1, lag.valid});
    }
    for (const auto &[measure, name, goal] :
         std::vector<std::tuple<std::string, std::string, double>> {
             {"--export one circuit", "headless/export-one", 2},
             {"--export one circuit", "headless/export-one-safe", 1.3},
             {"--picture as SVG", "headless/picture-svg", 2},
             {"--picture as TeX", "headless/picture-tex", 2},
             {"--picture as SVG, largest circuit", "headless/picture-largest-time", 2},
             {"--export batch, per circuit", "headless/export-batch", 1.2}}) {
        auto c = get(name);
        const bool safe = name == "headless/export-batch" || name == "headless/export-one-safe";
        const bool bytes = name == "headless/picture-largest-time";
        rows.push_back({measure,
                        safe        ? "C write, 4 files, process"
                            : bytes ? "empty QCoreApp + its bytes"
                                    : "empty QCoreApplication",
                        c.ms, c.counters["floor_ms"], goal, c.valid, c.counters["ratio"]});
    }
    {
        auto c = get("headless/qasm-one");
        rows.push_back({"--qasm one circuit", "--export, same circuit", c.ms,
                        c.counters["floor_ms"], 1.2, c.valid, c.counters["ratio"]});
    }
    for (const auto &[measure, name] : std::vector<std::pair<std::string, std::string>> {
             {"peak memory, --export largest above full, KiB", "headless/export-largest"},
             {"peak memory, --picture largest above full, KiB", "headless/picture-largest"}}) {
        auto c = get(name);
        rows.push_back(
            {measure, "16 MiB", c.counters["kib"] - c.counters["small_kib"], 16384, 1, c.valid});
    }
    ratioRow("--picture as PDF, full circuit", "picture/pdf", "picture/svg", "the same as SVG",
             1.5);
    ratioRow("the PDF's bytes alone, no file", "picture/pdf-bytes", "picture/svg-bytes",
             "the SVG's bytes", 0);
    {
        auto open = get("open/one-line");
        rows.push_back({"peak memory above Open of 3 KB, KiB", "16 MiB",
                        open.counters["growth_kib"] - open.counters["small_growth_kib"], 16384, 1,
                        open.valid});
    }

    {
        auto largest = get("memory/window/largest-valid");
        rows.push_back({"peak memory, window, largest circuit, KiB", "bare Qt controls",
                        largest.counters["editor_kib"], largest.counters["bare_kib"], 1.5,
                        largest.valid});
    }
    {
        auto largest = get("memory/window/largest");
        auto small = get("memory/window/small");
        // For information: what long texts cost at all; the goal is held
        // against bare Qt controls with the same texts, above.
        rows.push_back({"peak memory, window, 266 x 32,767 chars, KiB", "small circuit",
                        largest.counters["peak_kib"], small.counters["peak_kib"], 0,
                        largest.valid && small.valid});
    }

    // Flat: over a full sheet a command costs no more than over an empty one
    // plus the marks; the ratio is the difference over the marks' cost.
    const auto marks = get("floor/marks");
    ratioRow("the marks alone, no repaint", "floor/marks-alone", "floor/marks", "the marks", 0);
    for (const auto &[label, name] :
         std::vector<std::pair<std::string, std::string>> {{"Accept 8 x 16", "accept"},
                                                           {"Open's clearing", "clear-for-open"},
                                                           {"Reset all", "reset-all"},
                                                           {"Save", "save"},
                                                           {"Open", "open"}}) {
        const auto full = get(name + "/full");
        const auto empty = get(name + "/empty");
        rows.push_back({"flat: " + label + ", full - empty", "the marks", full.ms - empty.ms,
                        marks.ms, 1, full.valid && empty.valid && marks.valid});
    }

    std::printf("\n%-40s %10s  %-30s %10s %8s %6s  %s\n", "measure", "value", "floor", "floor",
                "ratio", "goal", g_settings.quick ? "(quick run: not judged)" : "");
    int met = 0;
    int judged = 0;
    for (const Row &row : rows) {
        if (!row.valid) {
            std::printf("%-40s %10s  %-30s %10s %8s %6s  %s\n", row.measure.c_str(), "-",
                        row.floor.c_str(), "-", "-", "-", "not measured");
            continue;
        }
        const double ratio = row.ratio >= 0 ? row.ratio
            : row.floorValue > 0            ? row.value / row.floorValue
                                            : 0;
        const bool memory = row.measure.rfind("peak memory", 0) == 0;
        const char *unit = memory ? "" : " ms";
        char value[32];
        char floorValue[32];
        std::snprintf(value, sizeof value, memory ? "%.0f%s" : "%.3f%s", row.value, unit);
        std::snprintf(floorValue, sizeof floorValue, memory ? "%.0f%s" : "%.3f%s", row.floorValue,
                      unit);
        std::string verdict = "info";
        char goal[16] = "-";
        if (row.goal > 0) {
            std::snprintf(goal, sizeof goal, "%.1fx", row.goal);
            if (g_settings.quick) {
                verdict = "-";
            } else {
                ++judged;
                const bool ok = ratio <= row.goal;
                met += ok ? 1 : 0;
                verdict = ok ? "met" : "NOT MET";
            }
        }
        std::printf("%-40s %10s  %-30s %10s %7.2fx %6s  %s\n", row.measure.c_str(), value,
                    row.floor.c_str(), floorValue, ratio, goal, verdict.c_str());
    }
    if (!g_settings.quick)
        std::printf("\n%d of %d goals met (platform %s%s).\n", met, judged, platform.c_str(),
                    underX ? ", under X" : "");
}

void registerBenchmarks()
{
    const int reps = g_settings.repetitions;
    const int iters = g_settings.iterations;
    const auto inProcess = [&](const char *name, void (*fn)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iters)
            ->Repetitions(reps)
            ->ReportAggregatesOnly(reps > 1);
    };
    const auto cold = [&](const std::string &name, const char *platform) {
        benchmark::RegisterBenchmark(
            name.c_str(),
            [platform](benchmark::State &state) { measureColdStart(state, platform); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(g_settings.coldRepetitions)
            ->ReportAggregatesOnly(g_settings.coldRepetitions > 1);
    };

    const auto single = [&](const char *name, void (*fn)(benchmark::State &), int repetitions) {
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(repetitions > 1);
    };

    inProcess("start-up/warm/bare", BM_WarmStartBare);
    inProcess("start-up/warm/editor", BM_WarmStartEditor);
    std::vector<const char *> platforms = {"offscreen"};
    if (g_settings.display)
        platforms.push_back("xcb");
    for (const char *platform : platforms) {
        cold(std::string("start-up/cold/") + platform, platform);
    }
    inProcess("floor/full-repaint", BM_FullRepaint);
    inProcess("floor/direct-file-write", BM_DirectFileWrite);
    inProcess("floor/safe-write", BM_SafeWriteRun);
    single("floor/safe-write-process", BM_SafeWriteRunProcess, reps);
    inProcess("open/as-user-waits", BM_OpenAsUserWaits<false, false>);
    inProcess("open/as-user-waits-first", BM_OpenAsUserWaits<true, false>);
    inProcess("floor/open-bare", BM_OpenBare<false>);
    inProcess("floor/open-bare-first", BM_OpenBare<true>);
    inProcess("save/as-user-waits", BM_SaveAsUserWaits<false>);
    inProcess("save/as-user-waits-first", BM_SaveAsUserWaits<true>);
    inProcess("floor/save-bare", BM_SaveBare<false>);
    inProcess("floor/save-bare-first", BM_SaveBare<true>);
    inProcess("recovery/write", BM_RecoveryWrite);
    inProcess("floor/recovery-write", BM_RecoveryWriteFloor);
    // Each paints 266 texts of 32,767 characters: fewer, single runs.
    const int largestReps = std::min(reps, 7);
    single("open/largest-as-user-waits", BM_OpenAsUserWaits<false, true>, largestReps);
    single("floor/full-repaint-largest", BM_FullRepaintLargest, largestReps);
    single("floor/bare-repaint-largest", BM_BareRepaintLargest, largestReps);
    single("floor/bare-set-texts-largest", BM_BareSetTextsLargest, largestReps);
    single("run/largest", BM_RunLargest, largestReps);
    single("floor/safe-write-largest-run", BM_SafeWriteLargestRun, largestReps);
    inProcess("floor/marks", BM_Marks);
    inProcess("floor/marks-alone", BM_MarksAlone);
    inProcess("run/typical", BM_RunTypical);
    inProcess("run/worst", BM_RunWorst);
    inProcess("accept/full", BM_Accept<Cells::Full>);
    inProcess("accept/empty", BM_Accept<Cells::Empty>);
    inProcess("clear-for-open/full", BM_ClearForOpen<Cells::Full>);
    inProcess("clear-for-open/empty", BM_ClearForOpen<Cells::Empty>);
    inProcess("reset-all/full", BM_ResetAll<Cells::Full>);
    inProcess("reset-all/empty", BM_ResetAll<Cells::Empty>);
    inProcess("save/full", BM_Save<Cells::Full>);
    inProcess("save/empty", BM_Save<Cells::Empty>);
    inProcess("open/full", BM_Open<Cells::Full>);
    inProcess("open/empty", BM_Open<Cells::Empty>);
    inProcess("run/first-after-typing", BM_RunFirst);
    inProcess("save/first-of-session", BM_SaveFirst);
    inProcess("open/first-of-session", BM_OpenFirst);
    inProcess("recovery/copy", BM_RecoveryCopy);
    inProcess("recovery/start-no-copy", BM_RecoveryStartNoCopy);
    // Each types for 3 s: fewer, single runs.
    benchmark::RegisterBenchmark("recovery/lag", BM_RecoveryLag)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(std::min(reps, 5))
        ->ReportAggregatesOnly(reps > 1);
    single("headless/export-one", BM_HeadlessExportOne, reps);
    single("headless/export-one-safe", BM_HeadlessExportOneSafe, reps);
    single("headless/qasm-one", BM_HeadlessQasmOne, reps);
    single("headless/picture-largest-time", BM_HeadlessPictureLargestTime, std::min(reps, 9));
    single("headless/picture-svg", BM_HeadlessPicture<PictureFormat::Svg>, reps);
    single("headless/picture-tex", BM_HeadlessPicture<PictureFormat::Tex>, reps);
    // A thousand circuits a run: fewer runs.
    single("headless/export-batch", BM_HeadlessBatch, std::min(reps, 5));
    single("headless/export-largest", BM_HeadlessExportLargest, std::min(reps, 3));
    single("headless/picture-largest", BM_HeadlessPictureLargest, std::min(reps, 3));
    inProcess("picture/svg", BM_PictureSvg);
    inProcess("picture/pdf", BM_PicturePdf);
    inProcess("picture/svg-bytes", BM_PictureSvgBytes);
    inProcess("picture/pdf-bytes", BM_PicturePdfBytes);
    single("memory/window/largest-valid", BM_WindowPeakLargestValid, std::min(reps, 3));
    for (const bool largest : {true, false}) {
        benchmark::RegisterBenchmark(
            largest ? "memory/window/largest" : "memory/window/small",
            [largest](benchmark::State &state) { BM_WindowPeak(state, largest); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(std::min(reps, 3))
            ->ReportAggregatesOnly(reps > 1);
    }
    // Each reads 1 GB: fewer, single runs.
    for (const auto &[name, fn] :
         {std::pair {"open/one-line", BM_OpenOneLine}, std::pair {"floor/wc-l", BM_CountLines}}) {
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(std::min(reps, 9))
            ->ReportAggregatesOnly(reps > 1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Our own flags go before Google Benchmark sees the rest.
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            g_settings.quick = true;
        else
            args.push_back(argv[i]);
    }
    const QByteArray quickEnv = qgetenv("CALVEX_BENCH_QUICK");
    if (!quickEnv.isEmpty() && quickEnv != "0")
        g_settings.quick = true;
    if (g_settings.quick) {
        g_settings.repetitions = 1;
        g_settings.iterations = 1;
        g_settings.coldRepetitions = 1;
    }
    g_settings.display = !qEnvironmentVariableIsEmpty("DISPLAY");

    // Side by side: the repetitions of all measures are run in a shuffled
    // order, so a slow spell of the machine does not fall on one side only.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool userInterleave = false;
    for (char *arg : args)
        userInterleave |= std::strncmp(arg, "--benchmark_enable_random_interleaving", 38) == 0;
    if (!userInterleave && !g_settings.quick)
        args.insert(args.begin() + 1, interleave.data());
    int benchArgc = int(args.size());
    args.push_back(nullptr);

    // Without a display, the offscreen platform rather than no window at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !g_settings.display
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", offscreenPlatform());
    QuietPlatformNotices();
    QApplication app(argc, argv);
    SetUpApplication();

    registerBenchmarks();
    benchmark::Initialize(&benchArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data()))
        return 2;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable(reporter);
    g_editor.reset();
    // Slow figures never fail a run; a measure that could not be taken does.
    for (const std::string &error : reporter.errors)
        std::fprintf(stderr, "failed: %s\n", error.c_str());
    return reporter.errors.empty() ? 0 : 1;
}
