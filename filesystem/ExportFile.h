#pragma once

#include "filesystem/WholeFile.h"

#include <QByteArray>
#include <QString>

// Run's export files: fixed names, in a folder others may share, each
// written whole as WriteWholeFile writes it, so a reader or a second export
// at the same time sees the earlier file or this one, never a torn or mixed
// one, and a failure to write keeps the earlier file. The folder's stale
// temporaries are removed at its first export file of the run.

// Writes one export file with bytes as its whole contents.
void WriteExportFile(const QString &path, const QByteArray &bytes);

// The same, for a file built piece by piece: opening it raises what stops
// the export before anything was computed (a refused name, say); close()
// writes it. Gone without close(), as when a text stops Run, it writes what
// it was given, best effort.
class ExportFileWriter
{
public:
    explicit ExportFileWriter(const QString &path);
    ~ExportFileWriter();
    ExportFileWriter(const ExportFileWriter &) = delete;
    ExportFileWriter &operator=(const ExportFileWriter &) = delete;

    void write(const QString &text); // Windows-1252 bytes
    void writeBytes(const QByteArray &bytes) { m_bytes += bytes; }
    void close();

private:
    WholeFileWriter m_file;
    QByteArray m_bytes;
    bool m_closed = false;
};
