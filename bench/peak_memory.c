/* Runs a program and prints its peak resident size in KiB. The benchmark
 * cannot read it from a child it spawns itself: the kernel counts in a
 * child's peak the size of the process it was started from, so the program
 * is started from this small one instead.
 *
 *   calvex-peak-memory PROGRAM [ARGUMENT...]
 *
 * PROGRAM's output is thrown away; the exit status is PROGRAM's, or 127 when
 * it could not be run.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: calvex-peak-memory PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
        }
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0)
        return 127;
    printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
