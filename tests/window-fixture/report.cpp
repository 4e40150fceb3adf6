// Stands in for the window's part of the program in the tests: writes into
// report.txt, in the folder it runs in, its process id, which of the
// standard streams it was given open, and its arguments.
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Before the report's own descriptor takes a closed stream's number.
    bool open[3];
    for (int fd = 0; fd < 3; ++fd)
        open[fd] = ::fcntl(fd, F_GETFD) >= 0;
    std::FILE *report = std::fopen("report.txt", "w");
    if (!report)
        return 1;
    std::fprintf(report, "pid %ld\nopen", long(::getpid()));
    for (int fd = 0; fd < 3; ++fd) {
        if (open[fd])
            std::fprintf(report, " %d", fd);
    }
    std::fprintf(report, "\nargs");
    for (int i = 1; i < argc; ++i)
        std::fprintf(report, " %s", argv[i]);
    std::fprintf(report, "\n");
    return std::fclose(report) == 0 ? 0 : 1;
}
