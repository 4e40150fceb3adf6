#include "commandline/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool g_closed[3] = {false, false, false};

} // namespace

void OpenClosedStandardStreams()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number: this one, the lower ones being open.
        // Closed on exec: a program this one becomes finds the stream closed,
        // as this one did.
        const int opened = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        g_closed[fd] = true;
        if (opened >= 0 && opened != fd) {
            ::dup3(opened, fd, O_CLOEXEC);
            ::close(opened);
        }
    }
}

bool StandardStreamWasClosed(int fd)
{
    return fd >= 0 && fd < 3 && g_closed[fd];
}
