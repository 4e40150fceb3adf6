#pragma once

#include <QByteArray>

// Should the program be killed while a save's temporary name exists, a
// process of its own ends the save from where it stood: a complete file is
// renamed over the target, anything else at the temporary name is removed
// when nobody holds it locked (see Temporaries.h), so a name that turned out
// to be another program's is never touched.
//
// One such process serves the whole run: started at the first save that
// needs it, it is told of each save on their socket (the folder's
// descriptor passed along), when its file is complete and when it is over,
// without waiting for it, and learns of the program's end from the socket.
// A message sent is the watcher's even if the program dies right after.
//
// It shares the program's memory (a fork would copy the page tables of the
// whole program) and so makes nothing but raw system calls, none of which
// fails while the program lives. It runs in a session of its own, set up
// before the first save goes on, and every signal stays blocked in it:
// Ctrl+C, a closed terminal or a kill of the whole process group leave it to
// finish. It keeps no descriptor of the program's but those a program
// started from it would inherit (none marked close-on-exec), so it never
// holds a lock or a file the program lets go of.
class SaveWatcher
{
public:
    // The save of the file to be named temporary, then renamed over target,
    // both in the folder open as dir, begins.
    SaveWatcher(int dir, const QByteArray &temporary, const QByteArray &target);
    ~SaveWatcher(); // the save is over: the watcher forgets it, touching nothing
    SaveWatcher(const SaveWatcher &) = delete;
    SaveWatcher &operator=(const SaveWatcher &) = delete;

    // The file at the temporary name is the program's and complete.
    void complete();

private:
    int m_slot = -1; // -1 where no watcher could be had: the window is two system calls
};
