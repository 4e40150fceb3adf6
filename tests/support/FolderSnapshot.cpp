/*
 * Records a folder tree as a map from relative path to file bytes or a marker for the kind of
 * entry, and compares two such maps. OpenFilesUnder works apart from the snapshots, reading the
 * process's descriptor links under /proc.
 */
#include "support/FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

FolderSnapshot::FolderSnapshot(const QString &folder)
{
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content;
        // Links are tested first because isDir() and isFile() follow them: a link to a folder
        // would be recorded as a folder.
        if (info.isSymLink()) {
            content = "<link> " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            content = "<folder>";
        } else if (!info.isFile()) {
            content = "<special>"; // a pipe, socket or device: never opened, it could wait
        } else {
            QFile file(path);
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        // Relative keys let snapshots of two different folders be compared.
        m_entries.insert(root.relativeFilePath(path), content);
    }
}

QStringList FolderSnapshot::differences(const FolderSnapshot &other) const
{
    return differencesBesides(other, {});
}

QStringList FolderSnapshot::differencesBesides(const FolderSnapshot &other,
                                               const QStringList &changed) const
{
    QStringList result;
    // The union of both key sets, so entries found on one side alone are reported too. This
    // snapshot counts as the earlier one: a name missing from other "is gone".
    QStringList names = m_entries.keys() + other.m_entries.keys();
    names.removeDuplicates();
    names.sort();
    for (const QString &name : names) {
        if (changed.contains(name))
            continue;
        if (!other.m_entries.contains(name))
            result << name + QStringLiteral(" is gone");
        else if (!m_entries.contains(name))
            result << name + QStringLiteral(" is new");
        else if (m_entries.value(name) != other.m_entries.value(name))
            result << name + QStringLiteral(" changed");
    }
    return result;
}

QStringList OpenFilesUnder(const QString &folder)
{
    // The descriptor links hold resolved paths, so the folder's own links must be resolved to
    // match. The slash added below keeps "/tmp/ab" from counting as inside "/tmp/a".
    const QString root = QFileInfo(folder).canonicalFilePath();
    QStringList open;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::System)) {
        const QString target = QFileInfo(descriptors.filePath(fd)).symLinkTarget();
        if (target == root || target.startsWith(root + QLatin1Char('/')))
            open << target;
    }
    return open;
}
