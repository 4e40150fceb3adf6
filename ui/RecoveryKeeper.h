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

class MainWindow;
class QDateTime;

// The question asked for a copy of circuitFile (empty for a circuit never
// saved) written at the time given.
inline constexpr char kRestoreQuestionText[]
    = "Calvex ended without saving changes to %1 (at %2). Restore them?";
inline constexpr char kUnnamedCircuit[] = "a new circuit";
// Local time, the same in every language.
inline constexpr char kRestoreTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
QString RestoreQuestionText(const QString &circuitFile, const QDateTime &written);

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
    // until one is restored: Yes loads it as unsaved work, No deletes it,
    // Cancel keeps it for a later start. A copy that cannot be read or that
    // Open would refuse is set aside instead, with a line on standard error.
    // True when a copy was restored. beforeAsking runs once, before the
    // first question.
    bool offerLeftCopies(const std::function<void()> &beforeAsking = {});

    RecoveryStore &store() { return *m_store; }

private:
    void changed();
    void timeUp();
    // Writes the copy now, unless a box or dialog shows; then it waits.
    void writeWhenIdle();
    void writeNow();
    void discard(const QString &circuitFile);
    bool restore(LeftCopy &copy, const OpenedCircuit &opened);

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
