#include "filesystem/ExportFile.h"

#include "filesystem/WholeFile.h"

void WriteExportFile(const QString &path, const QByteArray &bytes)
{
    // Swept each time, as Save is: a folder told by its device and inode
    // alone may be a new one that reuses a removed folder's inode.
    WriteWholeFile(path, bytes, TemporaryFile::Unnamed, StaleTemporaries::RemoveEachTime);
}
