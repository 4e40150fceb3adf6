#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Files and folders for tests, on Qt Core alone.

// Runs the test in a fresh temporary working directory and goes back after.
class ScopedWorkingDirectory
{
public:
    ScopedWorkingDirectory();
    ~ScopedWorkingDirectory();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

QByteArray ReadFileBytes(const QString &path);
void WriteFileBytes(const QString &path, const QByteArray &bytes);
// How many descriptors this process holds open now.
int OpenDescriptorCount();
