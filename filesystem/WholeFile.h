#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Gives path the bytes as its whole contents, so that a failure (InOutError)
// or the program being killed leaves the earlier file whole and no temporary
// file behind, and no reader ever sees a file cut short. The bytes go to an
// unnamed file in the same folder that is named only once complete, or,
// where the filesystem has no unnamed files, to a temporary name of fixed
// length beside the target (Temporaries.h); the stale temporaries of killed
// runs in that folder are removed first. Where renaming a new file over the
// target would change what it is (more hard links, another owner, a folder
// the user may not write), the file is rewritten in place once its new size
// is reserved. A symbolic link is written through to its target, dangling or
// not, where the link rule lets it (SymbolicLinks.h).
enum class TemporaryFile {
    Unnamed, // where the filesystem has them
    Named, // as where it has none; for tests of that road
};
enum class StaleTemporaries {
    RemoveEachTime,
    RemoveOncePerFolder, // for many files into one folder in one run
};
void WriteWholeFile(const QString &path, const QByteArray &bytes,
                    TemporaryFile temporary = TemporaryFile::Unnamed,
                    StaleTemporaries stale = StaleTemporaries::RemoveEachTime);

// The same in two steps, for a file whose bytes are worked out after its
// name must be known to be writable: the constructor raises whatever stops
// the write before the bytes matter (a refused name, a missing folder, a
// folder that takes no new file) and makes the file that will take the
// target's place; commit() writes the bytes and names the file. Gone
// without a commit, it leaves the target as it was and no temporary.
class WholeFileWriter
{
public:
    WholeFileWriter(const QString &path, TemporaryFile temporary = TemporaryFile::Unnamed,
                    StaleTemporaries stale = StaleTemporaries::RemoveEachTime);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Once only; later calls do nothing.
    void commit(const QByteArray &bytes);

private:
    class Save;
    std::unique_ptr<Save> m_save;
};
