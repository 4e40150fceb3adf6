#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Everything a folder holds, hidden entries and subfolders included: names,
// kinds and the bytes of every file. A command must leave what it did not
// mean to change exactly as it was, and leave nothing behind (no temporary
// file).
class FolderSnapshot
{
public:
    explicit FolderSnapshot(const QString &folder);

    // The entries that differ from other, by relative path, each with why.
    QStringList differences(const FolderSnapshot &other) const;
    // As differences, leaving out the given relative paths.
    QStringList differencesBesides(const FolderSnapshot &other, const QStringList &changed) const;
    QByteArray bytes(const QString &relativePath) const { return m_entries.value(relativePath); }
    bool contains(const QString &relativePath) const { return m_entries.contains(relativePath); }

private:
    QMap<QString, QByteArray> m_entries; // a folder holds "<folder>", a link "<link> target"
};

// The files this process holds open inside folder (or the file itself), by
// path: after a command, none of those it used may still be open.
QStringList OpenFilesUnder(const QString &folder);
