#include "ui/RecoveryKeeper.h"

#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"
#include "commandline/Terminal.h"
#include "commands/Commands.h"
#include "commands/RunCommand.h"
#include "files/CircuitFile.h"
#include "filesystem/Paths.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "text/Errors.h"
#include "text/FileNames.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <optional>

QString RestoreQuestionText(const QString &circuitFile, const QDateTime &written)
{
    const QString circuit = circuitFile.isEmpty()
        ? QString::fromLatin1(kUnnamedCircuit)
        : ShownFileName(QFileInfo(circuitFile).fileName());
    return QString::fromLatin1(kRestoreQuestionText)
        .arg(circuit, written.toLocalTime().toString(QString::fromLatin1(kRestoreTimeFormat)));
}

RecoveryKeeper::RecoveryKeeper(MainWindow &window, std::unique_ptr<RecoveryStore> store)
    : QObject(&window)
    , m_window(window)
    , m_store(std::move(store))
{
    if (!m_store->usable()) {
        PrintOnStandardError(QStringLiteral("calvex: recovery copies are off: ") + m_store->folder()
                             + QLatin1Char(' ') + m_store->problem() + QLatin1Char('\n'));
        return;
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::timeUp);

    // Every text Save writes is a control's; each change says so.
    CircuitSheet &sheet = window.sheet();
    QList<Selector *> selectors {sheet.qubitCount, sheet.stepCount};
    for (Selector *reg : sheet.registers)
        selectors << reg;
    for (SheetCell &cell : sheet.cells) {
        selectors << cell.gate;
        connect(cell.param, &QLineEdit::textChanged, this, &RecoveryKeeper::changed);
    }
    for (Selector *selector : std::as_const(selectors))
        connect(selector, &QComboBox::editTextChanged, this, &RecoveryKeeper::changed);

    // The keeper may go before the window does.
    window.editorControls().circuitSaved
        = [keeper = QPointer<RecoveryKeeper>(this)](const QString &file) {
              if (keeper)
                  keeper->discard(file);
          };
    // What was typed before a command is complete: kept before the command
    // can show a box over a half-done change.
    connect(&window, &MainWindow::commandStarting, this, &RecoveryKeeper::writeWhenIdle);
    connect(&window, &MainWindow::sessionEndsUnasked, this, &RecoveryKeeper::writeWhenIdle);
    connect(&window, &MainWindow::closingAnswered, this, [this] { discard(m_circuitFile); });
}

// The controls' callback is left alone: when the window goes, its controls are gone
// before its children are, and a keeper that goes first is guarded against.
RecoveryKeeper::~RecoveryKeeper() = default;

void RecoveryKeeper::changed()
{
    m_sinceChange.start();
    if (!m_pending) {
        m_pending = true;
        m_sinceUnwritten.start();
    }
    // Not restarted on every key: timeUp() waits on while typing goes on.
    if (!m_timer.isActive())
        m_timer.start(kQuietMs);
}

void RecoveryKeeper::timeUp()
{
    if (!m_pending)
        return;
    const qint64 quietLeft = kQuietMs - m_sinceChange.elapsed();
    const qint64 waitLeft = kLongestWaitMs - m_sinceUnwritten.elapsed();
    if (quietLeft > 0 && waitLeft > 0) {
        m_timer.start(int(std::min(quietLeft, waitLeft)));
        return;
    }
    writeWhenIdle();
}

void RecoveryKeeper::writeWhenIdle()
{
    if (!m_pending)
        return;
    // A box or dialog may stand in the middle of a command (Open's grid
    // cleared, a load half done): the sheet is then nothing to keep.
    if (QApplication::activeModalWidget()) {
        m_timer.start(kRetryMs);
        return;
    }
    writeNow();
}

void RecoveryKeeper::writeNow()
{
    m_timer.stop();
    m_pending = false;
    if (!HasUnsavedChanges(m_window.editorControls())) {
        m_store->remove(); // typed back to what was saved
        m_written.clear();
        return;
    }
    const std::optional<QByteArray> bytes = BytesSaveWouldWrite(m_window.sheet());
    if (!bytes)
        return; // counts that are no integers: Save could not either; the last copy stays
    const RecoveryOrigin origin {m_circuitFile, CurrentFolder()};
    if (m_store->hasCopy() && *bytes == m_written && origin == m_writtenOrigin)
        return;
    try {
        m_store->write(*bytes, origin);
        m_written = *bytes;
        m_writtenOrigin = origin;
    } catch (const CalvexError &error) {
        if (!m_writeFailed) {
            PrintOnStandardError(QStringLiteral("calvex: ") + m_store->copyPath()
                                 + QStringLiteral(": ") + error.message()
                                 + QStringLiteral("; no recovery copy is kept\n"));
        }
        m_writeFailed = true;
    }
}

void RecoveryKeeper::discard(const QString &circuitFile)
{
    m_circuitFile = circuitFile;
    m_timer.stop();
    m_pending = false;
    if (m_store->hasCopy())
        m_store->remove();
    m_written.clear();
}

bool RecoveryKeeper::restore(LeftCopy &copy, const OpenedCircuit &opened)
{
    bool restored = false;
    RunCommand(&m_window, [this, &copy, &opened, &restored] {
        // The folder it was in; one that is gone leaves the one started in.
        if (!copy.origin.workingDirectory.isEmpty())
            EnterFolder(copy.origin.workingDirectory);
        OpenUnsavedCircuit(m_window.editorControls(), copy.path, opened);
        m_store->adopt(copy);
        restored = true;
    });
    if (!restored)
        return false;
    m_circuitFile = copy.origin.circuitFile;
    m_writtenOrigin = copy.origin;
    if (!m_circuitFile.isEmpty())
        m_window.saveDialog()->selectFile(m_circuitFile);
    // Kept as this editor's from now on, as the sheet and folder stand.
    m_pending = true;
    writeNow();
    return true;
}

bool RecoveryKeeper::offerLeftCopies(const std::function<void()> &beforeAsking)
{
    std::vector<LeftCopy> copies = m_store->leftCopies();
    bool restored = false;
    bool asked = false;
    for (LeftCopy &copy : copies) {
        // Read once, as Open reads a file, and judged as Open judges it: the
        // window's sheet changes only for a copy that opens, and a restore
        // loads what was judged.
        std::optional<OpenedCircuit> opened;
        QString refused;
        try {
            opened = ReadOpenedCircuit(copy.path);
            opened->raiseRefusal();
        } catch (const CalvexError &error) {
            opened.reset();
            refused = error.message();
        }
        if (!opened) {
            QString line = QStringLiteral("calvex: ") + copy.path + QStringLiteral(": ") + refused;
            try {
                line += QStringLiteral("; the recovery copy is kept as ") + m_store->setAside(copy);
            } catch (const CalvexError &error) {
                line += QStringLiteral("; the recovery copy cannot be set aside: ")
                    + error.message();
            }
            PrintOnStandardError(line + QLatin1Char('\n'));
            continue;
        }
        // One circuit a window: the others wait for the next start.
        if (restored)
            continue;
        if (!asked && beforeAsking)
            beforeAsking();
        asked = true;
        switch (
            ShowQuestion(&m_window, RestoreQuestionText(copy.origin.circuitFile, copy.written))) {
        case DialogSeam::Answer::Yes:
            restored = restore(copy, *opened);
            break;
        case DialogSeam::Answer::No:
            m_store->discard(copy);
            break;
        case DialogSeam::Answer::Cancel:
            break; // its lock goes with it below
        }
    }
    return restored;
}

RecoveryKeeper *KeepRecoveryCopies(MainWindow &window, const QString &folder)
{
    return new RecoveryKeeper(window, std::make_unique<RecoveryStore>(folder));
}
