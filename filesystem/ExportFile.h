#pragma once

#include <QByteArray>
#include <QString>

// Writes one of Run's export files (a fixed name, in a folder others may
// share) with bytes as its whole contents, as WriteWholeFile writes it: a
// reader or a second export at the same time sees the earlier file or this
// one, never a torn or mixed one, and a failure to write keeps the earlier
// file. What Run and the command line's export call with each file's bytes.
// The folder's stale temporaries are removed before its first file; once a
// command where the command holds a OneSweepPerFolder (Temporaries.h).
void WriteExportFile(const QString &path, const QByteArray &bytes);
