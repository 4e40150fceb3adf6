#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The steps every file of the layer shares: byte-exact I/O over POSIX
// descriptors, with errno kept for the I/O error's message. Only regular
// files, or links to them, are read or written: a pipe, socket or device at
// the path is refused at once with "File access denied", before anything
// could wait on it.

// Raises InOutError for path from errno.
[[noreturn]] void RaiseInOutError(const QString &path);

// Closes fd unless it is -1, and sets it to -1; close's result.
int CloseDescriptor(int &fd);

// The error for a path that is there but no regular file.
int NotRegularError(mode_t mode);

// Writes bytes to a descriptor, riding out short writes and EINTR; raises
// InOutError naming path.
void WriteAll(int fd, const char *data, qsizetype size, const QString &path);

// A process limit on file sizes (ulimit -f) kills a process that writes past
// it unless the signal is ignored; ignored, the write fails like a full disk.
// Called at start-up.
void IgnoreFileSizeSignal();
