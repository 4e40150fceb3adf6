#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The temporary names a save writes under before it renames the file over
// its target: ".cvx" and six letters, a fixed length whatever the target's
// name, so every name and path the system accepts can be saved.
//
// A program that saves holds an exclusive lock (flock) on its temporary from
// before the name can be seen (an unnamed file is locked before it is named)
// or, for a name made at once, from right after it is made, checking then
// that the name is still its file. So a temporary nobody holds locked is a
// stale one, of a program that was killed, and may be removed; another
// running program's never is.

QByteArray TemporaryName();

// True for a name TemporaryName() could give.
bool IsTemporaryName(const char *name);

// Locks the temporary open as fd; false with errno when that fails.
bool LockTemporary(int fd);

// Code that runs in the save's watcher (which shares the program's memory
// and makes raw system calls only) is built without sanitizers: they would
// use the state of the thread whose memory it shares.
#if defined(__clang__)
#define CALVEX_RAW_SYSTEM_CALLS __attribute__((no_sanitize("address", "undefined")))
#else
#define CALVEX_RAW_SYSTEM_CALLS __attribute__((no_sanitize_address, no_sanitize_undefined))
#endif

// Removes the temporary called name in the folder open as dir when it is a
// regular file of user that nobody holds locked; raw system calls only. With
// Wait::ForHolder, a lock still held is waited for: a program that has just
// died may not have let go of its own yet.
enum class Wait { No, ForHolder };
CALVEX_RAW_SYSTEM_CALLS void RemoveTemporaryIfStale(int dir, const char *name, unsigned user,
                                                    Wait wait);

// Removes the stale temporaries of the user running the program in the
// folder open as dir (an O_PATH descriptor will do), best effort.
void RemoveStaleTemporaries(int dir);
// ...unless a OneSweepPerFolder of this thread has seen that folder swept:
// what a save calls before it writes.
void RemoveStaleTemporariesOnce(int dir);
// ...in the named folder, as at start-up in the working directory.
void RemoveStaleTemporaries(const QString &folder);

// While one lives, the saves of its thread sweep a folder's stale
// temporaries at their first file there only: one sweep a command, however
// many files it writes into a folder. The folders swept stay open
// meanwhile, so a new one is never taken for a removed one whose inode it
// reuses. Within another, it adds nothing.
class OneSweepPerFolder
{
public:
    OneSweepPerFolder();
    ~OneSweepPerFolder();
    OneSweepPerFolder(const OneSweepPerFolder &) = delete;
    OneSweepPerFolder &operator=(const OneSweepPerFolder &) = delete;

private:
    friend void RemoveStaleTemporariesOnce(int dir);
    struct Folder
    {
        int fd;
        unsigned long long device;
        unsigned long long inode;
    };
    std::vector<Folder> m_swept;
    OneSweepPerFolder *m_outer;
};
