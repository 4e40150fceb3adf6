#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Recovery copies: what a running editor would lose if it died now, kept in
// the user's state folder until nothing would be lost. Each running editor
// has at most one copy, under a name of its own, and holds a lock on a file
// of that name for as long as it runs; the system lets the lock go however
// the editor ends, a kill included. A copy whose lock nobody holds was left
// by an editor that is no longer running.
//
// The store knows files, not circuits: the window decides what a copy holds
// and when it is written. It lives on this floor because everything it does
// is file work (a private folder, locks, whole-file replacement through
// WriteWholeFile), and nothing above Qt Core.

// What a copy needs besides its bytes to give the work back as it was.
struct RecoveryOrigin
{
    QString circuitFile; // the file last saved or opened; empty for a new circuit
    QString workingDirectory;

    bool operator==(const RecoveryOrigin &other) const
    {
        return circuitFile == other.circuitFile && workingDirectory == other.workingDirectory;
    }
    bool operator!=(const RecoveryOrigin &other) const { return !(*this == other); }
};

// A copy left by an editor that is no longer running. While this object
// lives it holds that editor's lock, so no other editor starting meanwhile
// offers the same copy; letting it go (destroying it) keeps the copy for a
// later start.
class LeftCopy
{
public:
    LeftCopy(LeftCopy &&other) noexcept;
    LeftCopy &operator=(LeftCopy &&other) noexcept;
    LeftCopy(const LeftCopy &) = delete;
    LeftCopy &operator=(const LeftCopy &) = delete;
    ~LeftCopy();

    QString path; // the copy, a circuit file
    RecoveryOrigin origin;
    QDateTime written;

private:
    friend class RecoveryStore;
    LeftCopy() = default;
    void release();

    QByteArray m_name; // the left editor's name, as in its files' names
    int m_lock = -1;
};

class RecoveryStore
{
public:
    // $XDG_STATE_HOME/calvex, or ~/.local/state/calvex where that is unset
    // or not an absolute path.
    static QString DefaultFolder();

    // Opens folder, making it (and missing folders above it) for the user
    // alone, and takes a lock of this editor's own there. A folder that is
    // not the user's own, is open to others, is no folder or cannot be made
    // or written leaves the store unusable, problem() saying why; nothing in
    // it is then read or written.
    explicit RecoveryStore(const QString &folder = DefaultFolder());
    // Lets the lock go. This editor's copy stays, as after a kill, for the
    // next start to offer; without one, nothing of this editor is left.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    bool usable() const { return m_folderFd >= 0; }
    const QString &problem() const { return m_problem; }
    const QString &folder() const { return m_folder; }

    // This editor's copy: replaced whole or not at all, readable by the user
    // alone. Raises InOutError.
    void write(const QByteArray &bytes, const RecoveryOrigin &origin);
    // Removes this editor's copy, if it has one; quietly, best effort.
    void remove();
    bool hasCopy() const { return m_hasCopy; }
    QString copyPath() const;

    // The copies of editors no longer running, newest first, each with its
    // lock held. Leftovers of editors that ended without a copy (a lock
    // file, say) are cleared away on the way.
    std::vector<LeftCopy> leftCopies();
    // Deletes the copy.
    void discard(LeftCopy &copy);
    // Renames the copy (and what belongs to it) out of the way, so no start
    // offers it again but the user can still look at it; returns its new
    // path. Raises InOutError when the copy cannot be renamed.
    QString setAside(LeftCopy &copy);
    // Makes the copy this editor's own: written again, or removed, as this
    // editor's work changes. Raises InOutError when it cannot be moved.
    void adopt(LeftCopy &copy);

private:
    bool openFolder();
    bool takeLock();
    void writeOrigin(const RecoveryOrigin &origin);
    RecoveryOrigin readOrigin(const QByteArray &name) const;
    QString pathOf(const QByteArray &file) const;

    QString m_folder;
    QString m_problem;
    int m_folderFd = -1;
    int m_lockFd = -1;
    QByteArray m_name; // this editor's
    bool m_hasCopy = false;
    std::optional<RecoveryOrigin> m_writtenOrigin; // what the .info file holds, once written
};
