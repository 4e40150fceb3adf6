#pragma once

// The window's recovery copy. While the circuit has changes that are not
// saved (as the closing question sees them), the circuit file Save would
// write is kept in the state folder's store a moment after the last change,
// and removed once nothing would be lost: after a save, an open, New, Reset
// all, and a close the user agreed to. At start, the copies left by editors
// that ended without saving are offered back, one question each.

#include "circuit/CircuitLines.h"
#include "filesystem/RecoveryStore.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class InOutError;
class MainWindow;
class QDateTime;

// The question asked for a copy of circuitFile (empty for a circuit never
// saved) written at the time given. The file is named with its folder, as
// two circuits of one name in different folders are common.
inline constexpr char kRestoreQuestionText[]
    = "Calvex ended without saving changes to %1 (at %2). Restore them?";
inline constexpr char kUnnamedCircuit[] = "a new circuit";
inline constexpr char kFileInFolder[] = "%1 in %2";
// A folder named in the question is cut in its middle to about this many
// characters; the home folder is "~".
inline constexpr int kQuestionFolderLength = 60;
// Local time, the same in every language.
inline constexpr char kRestoreTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
QString RestoreQuestionText(const QString &circuitFile, const QDateTime &written);

// Told in the status bar: a FILE of the command line that restored work
// took the place of, and a store that cannot be used.
inline constexpr char kFileNotOpenedText[] = "%1 was not opened: the recovered work took its place";
inline constexpr char kCopiesOffText[] = "Recovery copies are off: %1 %2";
// Told in a box at start: a copy that cannot be read at all, set aside.
inline constexpr char kCopySetAsideText[]
    = "A recovery copy cannot be read (%1). It is kept as %2.";
inline constexpr char kCopyNotSetAsideText[]
    = "A recovery copy cannot be read (%1), nor set aside (%2). It is still %3.";

class RecoveryKeeper : public QObject
{
public:
    // A copy is written once typing has paused this long, and never later
    // than this after the first change it holds; while a box or dialog
    // shows, it is tried again this often.
    static constexpr int kQuietMs = 500;
    static constexpr int kLongestWaitMs = 1500;
    static constexpr int kRetryMs = 250;

    // Owned by window, as its child. A store that cannot be used is said
    // once on standard error; the window then works as without one.
    RecoveryKeeper(MainWindow &window, std::unique_ptr<RecoveryStore> store);
    ~RecoveryKeeper() override;

    // Offers each copy left by an editor no longer running, newest first,
    // until one is restored: Yes loads it as unsaved work (as Open would,
    // counts it refuses included), No deletes it, Cancel keeps it for a
    // later start. A copy that cannot be read at all is set aside instead,
    // said in a box and on standard error; what is no copy of the user's is
    // left alone, said on standard error. True when a copy was restored.
    // beforeAsking runs once, before the first box.
    bool offerLeftCopies(const std::function<void()> &beforeAsking = {});

    // Says in the status bar that file (a whole path), named on the command
    // line, was not opened because restored work took its place.
    void tellFileNotOpened(const QString &file);

    RecoveryStore &store() { return *m_store; }

private:
    void changed();
    void timeUp();
    // Writes the copy now, unless a box or dialog shows; then it waits.
    void writeWhenIdle();
    void writeNow();
    void discard(const QString &circuitFile);
    bool restore(LeftCopy &copy, const OpenedCircuit &opened);
    void setAside(LeftCopy &copy, const InOutError &why);

    MainWindow &m_window;
    std::unique_ptr<RecoveryStore> m_store;
    QTimer m_timer;
    QElapsedTimer m_sinceChange; // the last change
    QElapsedTimer m_sinceUnwritten; // the first change the copy lacks
    bool m_pending = false;
    QString m_circuitFile; // as last saved or opened
    QByteArray m_written; // the copy's bytes
    RecoveryOrigin m_writtenOrigin;
    bool m_writeFailed = false; // said once
};

// The keeper for the program's window, with its store in the state folder.
RecoveryKeeper *KeepRecoveryCopies(MainWindow &window,
                                   const QString &folder = RecoveryStore::DefaultFolder());
