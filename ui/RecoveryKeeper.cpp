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
#include "sheet/StatusWidgets.h"
#include "text/Errors.h"
#include "text/FileNames.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace {

// The folder as the question shows it: the home folder as "~", and a long
// one cut in its middle at a slash, so both ends stay.
QString shownFolder(const QString &folder)
{
    QString shown = folder;
    const QString home = QDir::homePath();
    if (home != QLatin1String("/") && (shown == home || shown.startsWith(home + QLatin1Char('/'))))
        shown = QLatin1Char('~') + shown.mid(home.size());
    if (shown.size() <= kQuestionFolderLength)
        return shown;
    const QStringList parts = shown.split(QLatin1Char('/'));
    if (parts.size() < 4)
        return shown;
    const QString head = parts[0] + QLatin1Char('/') + parts[1];
    QString tail;
    for (qsizetype i = parts.size() - 1; i > 1; --i) {
        const QString longer = QLatin1Char('/') + parts[i] + tail;
        if (!tail.isEmpty() && head.size() + 2 + longer.size() > kQuestionFolderLength)
            break;
        tail = longer;
    }
    return head + QStringLiteral("/\u2026") + tail;
}

} // namespace

QString RestoreQuestionText(const QString &circuitFile, const QDateTime &written)
{
    const QFileInfo file(circuitFile);
    const QString circuit = circuitFile.isEmpty()
        ? QString::fromLatin1(kUnnamedCircuit)
        : QString::fromLatin1(kFileInFolder)
              .arg(ShownFileName(file.fileName()), ShownFileName(shownFolder(file.absolutePath())));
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
        // A user started from a menu sees no standard error: the window
        // says it too, where Run's counts go, whole in the panel's tip.
        const QString off = QString::fromLatin1(kCopiesOffText)
                                .arg(ShownFileName(m_store->folder()), m_store->problem());
        window.editorControls().status->setPanelText(1, off);
        window.editorControls().status->panel(1)->setToolTip(off);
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
    // Every text as typed, counts that Save could not write included.
    const QByteArray bytes = CircuitTextBytes(m_window.sheet());
    const RecoveryOrigin origin {m_circuitFile, CurrentFolder()};
    if (m_store->hasCopy() && bytes == m_written && origin == m_writtenOrigin)
        return;
    try {
        m_store->write(bytes, origin);
        m_written = bytes;
        m_writtenOrigin = origin;
    } catch (const InOutError &error) {
        if (!m_writeFailed) {
            // A copy replaced whole or not at all: the one before stays.
            PrintOnStandardError(QStringLiteral("calvex: ") + m_store->copyPath()
                                 + QStringLiteral(": ") + error.messageWithSystemWords()
                                 + (m_store->hasCopy()
                                        ? QStringLiteral("; the earlier recovery copy is kept\n")
                                        : QStringLiteral("; no recovery copy is kept\n")));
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
    // Made this editor's first: a copy that cannot be moved (or is no longer
    // the file read) leaves the sheet, the folder and the copy as they were.
    bool adopted = false;
    RunCommand(&m_window, [this, &copy, &adopted] {
        try {
            m_store->adopt(copy);
        } catch (const InOutError &error) {
            // The window's own boxes name no file; this one has to.
            throw CalvexError(ShownFileName(copy.path) + QStringLiteral(": ") + error.message());
        }
        adopted = true;
    });
    if (!adopted)
        return false;
    m_circuitFile = copy.origin.circuitFile;
    m_writtenOrigin = copy.origin;
    if (!m_circuitFile.isEmpty())
        m_window.saveDialog()->selectFile(m_circuitFile);
    // The folder it was in; one that is gone leaves the one started in.
    if (!copy.origin.workingDirectory.isEmpty())
        EnterFolder(copy.origin.workingDirectory);
    // Counts Open refuses end this as they end Open, with its message; the
    // texts are set and kept all the same.
    RunCommand(&m_window,
               [this, &opened] { OpenUnsavedCircuit(m_window.editorControls(), opened); });
    // Kept as this editor's from now on, as the sheet and folder stand.
    m_pending = true;
    writeNow();
    return true;
}

void RecoveryKeeper::setAside(LeftCopy &copy, const InOutError &why)
{
    QString line = QStringLiteral("calvex: ") + copy.path + QStringLiteral(": ") + why.message();
    QString box;
    try {
        const QString aside = m_store->setAside(copy);
        line += QStringLiteral("; the recovery copy is kept as ") + aside;
        box = QString::fromLatin1(kCopySetAsideText).arg(why.message(), ShownFileName(aside));
    } catch (const InOutError &error) {
        line += QStringLiteral("; the recovery copy cannot be set aside: ") + error.message();
        box = QString::fromLatin1(kCopyNotSetAsideText)
                  .arg(why.message(), error.message(), ShownFileName(copy.path));
    }
    PrintOnStandardError(line + QLatin1Char('\n'));
    ShowInformation(&m_window, box);
}

bool RecoveryKeeper::offerLeftCopies(const std::function<void()> &beforeAsking)
{
    // Looked at one at a time, each held only while it is asked about: any
    // number of copies costs one descriptor.
    std::vector<LeftCopy> copies = m_store->leftCopies();
    bool restored = false;
    bool shown = false;
    const auto beforeBox = [&] {
        if (!shown && beforeAsking)
            beforeAsking();
        shown = true;
    };
    for (LeftCopy &copy : copies) {
        // One circuit a window: the others wait for the next start.
        if (restored)
            break;
        if (!m_store->claim(copy))
            continue;
        // Read once, as Open reads a file; a restore loads what was read.
        std::optional<OpenedCircuit> opened;
        try {
            opened = ReadOpenedCircuit(m_store->read(copy));
        } catch (const InOutError &error) {
            beforeBox();
            setAside(copy, error);
            continue;
        }
        beforeBox();
        switch (
            ShowQuestion(&m_window, RestoreQuestionText(copy.origin.circuitFile, copy.written))) {
        case DialogSeam::Answer::Yes:
            restored = restore(copy, *opened);
            break;
        case DialogSeam::Answer::No:
            m_store->discard(copy);
            break;
        case DialogSeam::Answer::Cancel:
            m_store->keep(copy);
            break;
        }
    }
    for (const QString &stranger : m_store->strangers())
        PrintOnStandardError(QStringLiteral("calvex: ") + stranger + QLatin1Char('\n'));
    return restored;
}

void RecoveryKeeper::tellFileNotOpened(const QString &file)
{
    const QString text
        = QString::fromLatin1(kFileNotOpenedText).arg(ShownFileName(QFileInfo(file).fileName()));
    m_window.editorControls().status->setPanelText(1, text);
    m_window.editorControls().status->panel(1)->setToolTip(
        QString::fromLatin1(kFileNotOpenedText).arg(ShownFileName(file)));
}

RecoveryKeeper *KeepRecoveryCopies(MainWindow &window, const QString &folder)
{
    return new RecoveryKeeper(window, std::make_unique<RecoveryStore>(folder));
}
