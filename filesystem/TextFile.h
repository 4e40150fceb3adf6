#pragma once

#include <QByteArray>
#include <QString>

// Byte-exact text files over POSIX descriptors: no locale, no line-end
// translation, and errno kept for the I/O error's message. Every failure
// raises InOutError; a descriptor never outlives its object.

// Only regular files, or links to them, are read or written: a pipe, socket
// or device at the path is refused at once with "File access denied", before
// anything could wait on it.

// Creates or truncates a file and writes it as the texts stand. Meant for the
// export's fixed names in a folder others may share: a symbolic link there is
// followed only when it belongs to the user running the program.
class TextFileWriter
{
public:
    explicit TextFileWriter(const QString &path);
    ~TextFileWriter(); // writes what is buffered, best effort, and closes
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

    void write(const QString &text); // Windows-1252 bytes
    void writeBytes(const QByteArray &bytes);
    void close();

private:
    void flush();

    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
};

// Writes one export file (a fixed name in a folder others may share) with
// bytes as its whole contents; what Run and the command line's export call.
void WriteExportFile(const QString &path, const QByteArray &bytes);

// Reads lines: LF ends a line and every CR is dropped. A line keeps at most
// what its caller can hold; the rest is skipped without being held, so a
// file of any size reads in little memory.
class TextFileReader
{
public:
    explicit TextFileReader(const QString &path);
    ~TextFileReader();
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    // False once the file is exhausted; a last line without LF still counts.
    // Keeps the first keep bytes of the line; cut tells whether it had more.
    bool readLine(QByteArray &line, qsizetype keep, bool &cut);
    void close();

private:
    bool fill();

    QString m_path;
    int m_fd = -1;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    bool m_eof = false;
};

// Gives path the bytes as its whole contents, so that a failure (InOutError)
// or the program being killed leaves the earlier file whole and no temporary
// file behind. The bytes go to an unnamed file in the same folder that is
// named only once complete, or, where the filesystem has no unnamed files, to
// a temporary name of fixed length beside the target. Where renaming a new
// file over the target would change what it is (more hard links, another
// owner, a folder the user may not write), the file is rewritten in place
// once its new size is reserved. A symbolic link is written through to its
// target, dangling or not.
enum class TemporaryFile {
    Unnamed, // where the filesystem has them
    Named, // as where it has none; for tests of that road
};
void WriteWholeFile(const QString &path, const QByteArray &bytes,
                    TemporaryFile temporary = TemporaryFile::Unnamed);

// A process limit on file sizes (ulimit -f) kills a process that writes past
// it unless the signal is ignored; ignored, the write fails like a full disk.
// Called at start-up.
void IgnoreFileSizeSignal();

// Writes bytes to a descriptor, riding out short writes and EINTR; raises
// InOutError naming path.
void WriteAll(int fd, const char *data, qsizetype size, const QString &path);
