#include "filesystem/SaveWatcher.h"

#include "filesystem/Temporaries.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kStackSize = 64 * 1024;
constexpr char kReady = 'r';
constexpr char kComplete = 'c';
constexpr char kOver = 'k';

} // namespace

SaveWatcher::SaveWatcher(int dir, const QByteArray &temporary, const QByteArray &target,
                         int temporaryFd)
    : m_watch {-1, -1, temporaryFd, dir, unsigned(::geteuid()), temporary, target}
    , m_stack(MAP_FAILED)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return; // without one, as before: the window is two system calls
    m_watch.socket = ends[1];
    m_watch.other = ends[0];
    m_stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (m_stack != MAP_FAILED) {
        sigset_t all;
        sigset_t previous;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        m_pid = ::clone(watch, static_cast<char *>(m_stack) + kStackSize, CLONE_VM | SIGCHLD,
                        &m_watch);
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ::close(ends[1]);
    m_socket = ends[0];
    char said = 0;
    // Once it says it is ready it has left the process group; a name made
    // before could be left by a kill of the group.
    while (m_pid > 0 && ::recv(m_socket, &said, 1, 0) < 0 && errno == EINTR) { }
    if (m_pid < 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

SaveWatcher::~SaveWatcher()
{
    if (m_pid > 0) {
        tell(kOver);
        ::close(m_socket);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    } else if (m_socket >= 0) {
        ::close(m_socket);
    }
    if (m_stack != MAP_FAILED)
        ::munmap(m_stack, kStackSize);
}

void SaveWatcher::complete()
{
    tell(kComplete);
}

CALVEX_RAW_SYSTEM_CALLS int SaveWatcher::watch(void *data)
{
    const Watch &w = *static_cast<const Watch *>(data);
    ::syscall(SYS_close, w.other);
    if (w.temporaryFd >= 0)
        ::syscall(SYS_close, w.temporaryFd);
    ::syscall(SYS_setsid);
    const char ready = kReady;
    ::syscall(SYS_sendto, w.socket, &ready, 1, MSG_NOSIGNAL, nullptr, 0);
    bool complete = false;
    for (;;) {
        char said = 0;
        if (::syscall(SYS_recvfrom, w.socket, &said, 1, 0, nullptr, nullptr) != 1)
            break; // the program is gone
        if (said == kOver)
            ::syscall(SYS_exit, 0);
        complete = complete || said == kComplete;
    }
    if (!complete
        || ::syscall(SYS_renameat2, w.dir, w.temporary.constData(), w.dir, w.target.constData(), 0)
            != 0)
        // The program's descriptors close one by one as it dies, its lock
        // perhaps after their socket: waited for. A name that is another
        // running program's is left to it once that one has done.
        RemoveTemporaryIfStale(w.dir, w.temporary.constData(), w.user, Wait::ForHolder);
    ::syscall(SYS_exit, 0);
    return 0;
}

void SaveWatcher::tell(char what)
{
    (void)!::send(m_socket, &what, 1, MSG_NOSIGNAL);
}
