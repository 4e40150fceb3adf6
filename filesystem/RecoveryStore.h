#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

struct stat;

// Recovery copies: what a running editor would lose if it died now, kept in
// the user's state folder until nothing would be lost. Each running editor
// has at most one copy, under a name of its own, and holds a lock on a file
// of that name for as long as it runs; the system lets the lock go however
// the editor ends, a kill included. A copy whose lock nobody holds was left
// by an editor that is no longer running.
//
// The folder is looked at once, from the root down, and then held open:
// every later read, write, rename and removal is made from that descriptor,
// so whatever happens to its path afterwards (a folder swapped in, a link
// planted on the way) reaches nothing. Only the user's own regular files are
// read, written or moved there; anything else in a copy's place is left
// alone and said (strangers()).
//
// The store knows files, not circuits: the window decides what a copy holds
// and when it is written. It lives on this floor because everything it does
// is file work (a private folder, locks, whole-file replacement through
// WriteWholeFileAt), and nothing above Qt Core.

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

// A copy left by an editor that is no longer running. It holds nothing
// until the store claims it: then it holds that editor's lock, so no other
// editor starting meanwhile offers the same copy, until the store discards,
// sets aside, adopts or keeps it (or the object goes).
class LeftCopy
{
public:
    LeftCopy(LeftCopy &&other) noexcept;
    LeftCopy &operator=(LeftCopy &&other) noexcept;
    LeftCopy(const LeftCopy &) = delete;
    LeftCopy &operator=(const LeftCopy &) = delete;
    ~LeftCopy();

    QString path; // the copy, a circuit file; for messages only
    RecoveryOrigin origin; // read when listed, and again when claimed
    QDateTime written;

private:
    friend class RecoveryStore;
    LeftCopy() = default;
    void release();

    QByteArray m_name; // the left editor's name, as in its files' names
    int m_lock = -1;
    // The copy as it was read, held open so its inode cannot be another
    // file's meanwhile: only that file is ever moved.
    int m_read = -1;
};

class RecoveryStore
{
public:
    // $XDG_STATE_HOME/calvex, or ~/.local/state/calvex where that is unset
    // or not an absolute path.
    static QString DefaultFolder();

    // Opens folder, making it (and missing folders above it) for the user
    // alone, and takes a lock of this editor's own there. Every folder on
    // the way must be root's or the user's and writable by nobody else,
    // unless it is a sticky folder of root's (as the one for temporary files
    // is) and the next folder is the user's. A folder that fails that, and
    // a store that is not the user's own, is open to others, is a link or no
    // folder, or cannot be made or written, leaves the store unusable,
    // problem() saying why; nothing in it is then read or written.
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

    // The copies of editors that were not running when looked at, newest
    // first; none is held, so any number of them costs no descriptor. Left
    // overs of editors that ended without a copy (a lock file, say) are
    // cleared away on the way.
    std::vector<LeftCopy> leftCopies();
    // What leftCopies() found where an editor's files belong that is no
    // regular file of the user's (a link, a pipe, another user's file): left
    // alone, one line each, naming it.
    const QStringList &strangers() const { return m_strangers; }

    // Takes the copy's lock and reads where it came from. False, holding
    // nothing, where its editor runs again, another start has it, or it is
    // gone.
    bool claim(LeftCopy &copy);
    // The claimed copy's bytes. Raises InOutError naming copy.path where it
    // cannot be read, or is no regular file of the user's any more.
    QByteArray read(LeftCopy &copy);
    // Lets the claimed copy go, kept for a later start.
    void keep(LeftCopy &copy);
    // Deletes the copy (what of it is the user's regular files).
    void discard(LeftCopy &copy);
    // Renames the copy (and what belongs to it) out of the way, so no start
    // offers it again but the user can still look at it; returns its new
    // path. Raises InOutError when the copy cannot be renamed.
    QString setAside(LeftCopy &copy);
    // Makes the copy that was read this editor's own: written again, or
    // removed, as this editor's work changes. Raises InOutError naming
    // copy.path when it cannot be moved, or is no longer the file read;
    // nothing has changed then.
    void adopt(LeftCopy &copy);

private:
    bool openFolder();
    bool takeLock();
    void writeOrigin(const RecoveryOrigin &origin);
    RecoveryOrigin readOrigin(const QByteArray &name);
    QString pathOf(const QByteArray &file) const;
    // What the file called name is; a stranger is said, once.
    enum class Found { Nothing, UsersFile, Stranger };
    Found look(const QByteArray &name, struct stat *info = nullptr);
    // The editor's lock file, opened (made where missing) only where it is
    // the user's regular file; -1 otherwise.
    int openLock(const QByteArray &editor);
    // Removes name where it is the user's regular file.
    void removeUsersFile(const QByteArray &name);

    QString m_folder;
    QString m_problem;
    int m_folderFd = -1;
    int m_lockFd = -1;
    QByteArray m_name; // this editor's
    bool m_hasCopy = false;
    std::optional<RecoveryOrigin> m_writtenOrigin; // what the .info file holds, once written
    QStringList m_strangers;
};
