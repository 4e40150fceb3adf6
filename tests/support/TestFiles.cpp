/*
 * Reads, writes and counts files for tests, and holds the process in a temporary folder while an
 * object lives.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

ScopedWorkingDirectory::ScopedWorkingDirectory()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    // Runs before m_dir is destroyed, so the folder is no longer the current one when it is
    // removed.
    QDir::setCurrent(m_previous);
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

int OpenDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}
