#pragma once

#include <QByteArray>
#include <QString>

// Reads a file's lines: LF ends a line and every CR is dropped. A line keeps
// at most what its caller can hold; the rest is skipped without being held,
// so a file of any size reads in little memory. Only a regular file, or a
// link to one, is read: anything else is refused with "File access denied"
// before it could make the reader wait. Failures raise InOutError. The same
// reader also reads bytes already in memory, so a file and its bytes read to
// the same lines.
//
// A file (or bytes) of at most wholeUpTo bytes is read in one read into one
// buffer of its size, and its lines share that buffer instead of each being
// copied out of it: the caller bounds what a few short lines can keep alive.
// Such a line, grown in place, is copied with the buffer's room before it
// (Qt keeps a block's room at the side that does not grow): append it to
// another array, not another to it.
class LineReader
{
public:
    explicit LineReader(const QString &path, qsizetype wholeUpTo = 0);
    // The lines of bytes, shared, not copied; no file is opened.
    explicit LineReader(const QByteArray &bytes, qsizetype wholeUpTo = 0);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // False once the file is exhausted; a last line without LF still counts.
    // Keeps the first keep bytes of the line; cut tells whether it had more.
    bool readLine(QByteArray &line, qsizetype keep, bool &cut);
    void close();

private:
    bool fill();
    QByteArray sharedLine(qsizetype from, qsizetype size);

    QString m_path;
    int m_fd = -1;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    qsizetype m_wholeSize = 0; // the first read's size, when it takes the whole file
    bool m_whole = false; // m_chunk holds the whole input, and lines share it
    bool m_eof = false;
};
