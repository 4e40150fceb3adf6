#include "filesystem/SaveWatcher.h"

#include "filesystem/Temporaries.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t kStackSize = 64 * 1024;
constexpr int kSlots = 32; // saves under way at once; more wait for one to end
constexpr std::size_t kTemporarySize = 16;
constexpr std::size_t kTargetSize = NAME_MAX + 1;
constexpr char kReady = 'r';
constexpr char kWatch = 'w';
constexpr char kComplete = 'c';
constexpr char kOver = 'k';

// One message on the socket; a watch carries the folder's descriptor.
struct Message
{
    char what;
    unsigned char slot;
    char temporary[kTemporarySize];
    char target[kTargetSize];
};

// What the watcher is given as it starts, read before it says it is ready.
struct Start
{
    int socket; // the watcher's end
    int other; // the program's end, which the watcher closes
    unsigned user;
};

struct linux_dirent64
{
    unsigned long long d_ino;
    long long d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Closes the watcher's copies of the program's descriptors that are marked
// close-on-exec, all but keep; where /proc is missing it keeps them all.
CALVEX_RAW_SYSTEM_CALLS void closeProgramsDescriptors(int keep)
{
    const long listed
        = ::syscall(SYS_openat, AT_FDCWD, "/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    alignas(linux_dirent64) char entries[2048];
    for (;;) {
        const long size = ::syscall(SYS_getdents64, listed, entries, sizeof entries);
        if (size <= 0)
            break;
        for (long at = 0; at < size;) {
            const auto *entry = reinterpret_cast<const linux_dirent64 *>(entries + at);
            at += entry->d_reclen;
            long fd = 0;
            const char *digit = entry->d_name;
            for (; *digit >= '0' && *digit <= '9'; ++digit)
                fd = fd * 10 + (*digit - '0');
            if (*digit != '\0' || digit == entry->d_name || fd == keep || fd == listed)
                continue;
            const long flags = ::syscall(SYS_fcntl, fd, F_GETFD);
            if (flags >= 0 && (flags & FD_CLOEXEC))
                ::syscall(SYS_close, fd);
        }
    }
    ::syscall(SYS_close, listed);
}

struct Watched
{
    int dir = -1; // -1 for a free slot
    bool complete = false;
    Message names; // as the watch said them
};

CALVEX_RAW_SYSTEM_CALLS int watch(void *data)
{
    const int socket = static_cast<const Start *>(data)->socket;
    const unsigned user = static_cast<const Start *>(data)->user;
    ::syscall(SYS_close, static_cast<const Start *>(data)->other);
    closeProgramsDescriptors(socket);
    ::syscall(SYS_setsid);
    const char ready = kReady;
    ::syscall(SYS_sendto, socket, &ready, 1, MSG_NOSIGNAL, nullptr, 0);

    Watched saves[kSlots];
    Message scratch;
    for (;;) {
        // A look at what and for which slot first, so a watch is read
        // straight into its slot: no copying, which would call out of here.
        char head[2];
        if (::syscall(SYS_recvfrom, socket, head, sizeof head, MSG_PEEK, nullptr, nullptr) <= 0)
            break; // the program is gone
        const unsigned slot = static_cast<unsigned char>(head[1]);
        Watched *save = slot < unsigned(kSlots) ? &saves[slot] : nullptr;
        iovec part {save && head[0] == kWatch ? &save->names : &scratch, sizeof scratch};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const long size = ::syscall(SYS_recvmsg, socket, &message, MSG_CMSG_CLOEXEC);
        if (size <= 0)
            break;
        int passed = -1;
        const cmsghdr *header = CMSG_FIRSTHDR(&message);
        if (header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            passed = *reinterpret_cast<const int *>(CMSG_DATA(header));
        if (save && size == long(sizeof scratch) && (head[0] == kWatch || head[0] == kOver)) {
            if (save->dir >= 0)
                ::syscall(SYS_close, save->dir);
            save->dir = head[0] == kWatch ? passed : -1;
            save->complete = false;
            passed = -1;
        } else if (save && head[0] == kComplete) {
            save->complete = true;
        }
        if (passed >= 0)
            ::syscall(SYS_close, passed);
    }
    for (const Watched &save : saves) {
        if (save.dir < 0)
            continue;
        if (!save.complete
            || ::syscall(SYS_renameat2, save.dir, save.names.temporary, save.dir, save.names.target,
                         0)
                != 0)
            // The program's descriptors close one by one as it dies, its lock
            // perhaps after their socket: waited for. A name that is another
            // running program's is left to it once that one has done.
            RemoveTemporaryIfStale(save.dir, save.names.temporary, user, Wait::ForHolder);
    }
    ::syscall(SYS_exit, 0);
    return 0;
}

// The program's side: the socket to its watcher and the slots in use, with
// the lock that keeps the messages of its threads in order.
std::mutex g_mutex;
std::condition_variable g_slotFreed;
int g_socket = -1;
unsigned long g_used = 0;
Start g_start;
std::once_flag g_forkHandlers;

// A child made by fork has no watcher of its own yet, and must not tell
// its parent's of its saves: it starts its own.
void forkChild()
{
    if (g_socket >= 0)
        ::close(g_socket);
    g_socket = -1;
    g_used = 0;
    g_mutex.unlock();
}

// Starts the watcher; false when it cannot be had now.
bool startWatcher()
{
    std::call_once(g_forkHandlers, [] {
        ::pthread_atfork([] { g_mutex.lock(); }, [] { g_mutex.unlock(); }, forkChild);
    });
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // Its stack is never given back: the watcher may outlive the program.
    void *stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    pid_t pid = -1;
    if (stack != MAP_FAILED) {
        g_start = {ends[1], ends[0], unsigned(::geteuid())};
        sigset_t all;
        sigset_t previous;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        pid = ::clone(watch, static_cast<char *>(stack) + kStackSize, CLONE_VM | SIGCHLD, &g_start);
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ::close(ends[1]);
    char said = 0;
    ssize_t got = -1;
    // Once it says it is ready it has left the process group; a name made
    // before could be left by a kill of the group.
    while (pid > 0 && (got = ::recv(ends[0], &said, 1, 0)) < 0 && errno == EINTR) { }
    if (pid < 0 || got != 1) {
        ::close(ends[0]);
        if (pid < 0 && stack != MAP_FAILED)
            ::munmap(stack, kStackSize);
        return false;
    }
    g_socket = ends[0];
    return true;
}

// Sends one message, under the lock; false when the watcher is gone.
bool tell(char what, int slot, int dir = -1, const QByteArray &temporary = QByteArray(),
          const QByteArray &target = QByteArray())
{
    Message said {};
    said.what = what;
    said.slot = static_cast<unsigned char>(slot);
    std::memcpy(said.temporary, temporary.constData(), std::size_t(temporary.size()));
    std::memcpy(said.target, target.constData(), std::size_t(target.size()));
    iovec part {&said, sizeof said};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (dir >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &dir, sizeof dir);
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(g_socket, &message, MSG_NOSIGNAL);
        if (sent == ssize_t(sizeof said))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        // Gone: the next save starts another.
        ::close(g_socket);
        g_socket = -1;
        return false;
    }
}

} // namespace

SaveWatcher::SaveWatcher(int dir, const QByteArray &temporary, const QByteArray &target)
{
    if (temporary.size() >= qsizetype(kTemporarySize) || target.size() >= qsizetype(kTargetSize))
        return; // no such name can be made
    const int error = errno;
    std::unique_lock<std::mutex> lock(g_mutex);
    g_slotFreed.wait(lock, [] { return g_used != (1UL << kSlots) - 1; });
    if (g_socket >= 0 || startWatcher()) {
        int slot = 0;
        while (g_used & (1UL << slot))
            ++slot;
        if (tell(kWatch, slot, dir, temporary, target)) {
            g_used |= 1UL << slot;
            m_slot = slot;
        }
    }
    errno = error;
}

SaveWatcher::~SaveWatcher()
{
    if (m_slot < 0)
        return;
    const int error = errno;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (g_socket >= 0)
            tell(kOver, m_slot);
        g_used &= ~(1UL << m_slot);
    }
    g_slotFreed.notify_one();
    errno = error;
}

void SaveWatcher::complete()
{
    if (m_slot < 0)
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_socket >= 0)
        tell(kComplete, m_slot);
}
