/*
 * Passes each export file's path and bytes straight to WriteWholeFile.
 */
#include "filesystem/ExportFile.h"

#include "filesystem/WholeFile.h"

void WriteExportFile(const QString &path, const QByteArray &bytes)
{
    WriteWholeFile(path, bytes);
}
