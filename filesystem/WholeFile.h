#pragma once

#include <QByteArray>
#include <QString>

// Gives path the bytes as its whole contents, so that a failure (InOutError)
// or the program being killed leaves the earlier file whole and no temporary
// file behind, and no reader ever sees a file cut short. The bytes go to an
// unnamed file in the same folder that is named only once complete, or,
// where the filesystem has no unnamed files, to a temporary name of fixed
// length beside the target (Temporaries.h); the stale temporaries of killed
// runs in that folder are removed first (once a command, with a
// OneSweepPerFolder). Where renaming a new file over the target would change
// what it is (more hard links, another owner, a folder the user may not
// write), the file is rewritten in place once its new size is reserved.
// A symbolic link is written through to its target, dangling or not, where
// the link rule lets it (SymbolicLinks.h).
enum class TemporaryFile {
    Unnamed, // where the filesystem has them
    Named, // as where it has none; for tests of that road
};
void WriteWholeFile(const QString &path, const QByteArray &bytes,
                    TemporaryFile temporary = TemporaryFile::Unnamed);

// The same for the file called name in the folder open as dir, which stays
// open and is all that is used to reach it: never a link, neither at name
// (refused as no regular file) nor on the way, and never a file of another
// user's. A new file is for the user alone. For a folder the program holds
// open as its own, as the recovery store does.
void WriteWholeFileAt(int dir, const QByteArray &name, const QByteArray &bytes,
                      const QString &shown);
