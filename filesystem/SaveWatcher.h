#pragma once

#include <QByteArray>

#include <sys/types.h>

// Should the program be killed while a save's temporary name exists, a
// process of its own ends the save from where it stood: a complete file is
// renamed over the target, anything else at the temporary name is removed
// when nobody holds it locked (see Temporaries.h), so a name that turned out
// to be another program's is never touched. It is told when the file is
// complete and when the save is over, and learns of the program's end from
// their socket.
//
// It shares the program's memory (a fork would copy the page tables of the
// whole program for every save) and so makes nothing but raw system calls,
// none of which fails while the program lives. It runs in a session of its
// own, set up before the constructor returns, and every signal stays
// blocked in it: Ctrl+C, a closed terminal or a kill of the whole process
// group leave it to finish.
class SaveWatcher
{
public:
    // temporaryFd is the program's descriptor of the file, or -1: the
    // watcher closes its own copy, so it never holds the file's lock.
    SaveWatcher(int dir, const QByteArray &temporary, const QByteArray &target, int temporaryFd);
    ~SaveWatcher(); // the save is over: the watcher goes, touching nothing
    SaveWatcher(const SaveWatcher &) = delete;
    SaveWatcher &operator=(const SaveWatcher &) = delete;

    // The file at the temporary name is the program's and complete.
    void complete();

private:
    struct Watch
    {
        int socket; // the watcher's end
        int other; // the program's end, which the watcher closes
        int temporaryFd;
        int dir;
        unsigned user;
        QByteArray temporary;
        QByteArray target;
    };
    static int watch(void *data);
    void tell(char what);

    Watch m_watch;
    void *m_stack;
    pid_t m_pid = -1;
    int m_socket = -1;
};
