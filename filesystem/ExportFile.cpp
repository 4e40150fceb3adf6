#include "filesystem/ExportFile.h"

#include "filesystem/WholeFile.h"

void WriteExportFile(const QString &path, const QByteArray &bytes)
{
    // A batch writes four files a circuit into one folder: it is swept once.
    WriteWholeFile(path, bytes, TemporaryFile::Unnamed, StaleTemporaries::RemoveOncePerFolder);
}
