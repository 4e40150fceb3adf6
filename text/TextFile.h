#pragma once

#include <QByteArray>
#include <QString>

// Byte-exact text files over POSIX descriptors: no locale, no line-end
// translation, and errno kept for the I/O error's message. Every failure
// raises InOutError; a descriptor never outlives its object.

// Creates or truncates a file and writes it as the texts stand.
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

// Reads lines: LF ends a line, every CR is dropped, lines of any length are
// read whole.
class TextFileReader
{
public:
    explicit TextFileReader(const QString &path);
    ~TextFileReader();
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    // False once the file is exhausted; a last line without LF still counts.
    bool readLine(QByteArray &line);
    void close();

private:
    bool fill();

    QString m_path;
    int m_fd = -1;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    bool m_eof = false;
};

// Replaces a file only once its new contents are completely on disk: the
// bytes go to a temporary file in the same folder, which is renamed over the
// target on commit. Without commit the target is left as it was.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString &path);
    ~SafeFileWriter(); // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    void writeBytes(const QByteArray &bytes);
    void commit();

private:
    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
};

// Writes bytes to a descriptor, riding out short writes and EINTR; raises
// InOutError naming path.
void WriteAll(int fd, const char *data, qsizetype size, const QString &path);
