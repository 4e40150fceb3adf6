/*
 * Sets the sheet's texts through its controls, moves the process into a temporary folder for an
 * object's lifetime, and reads or writes whole files for the tests. The current directory belongs
 * to the whole process, so a relative path used while a ScopedWorkingDirectory lives lands in its
 * folder.
 */
#include "support/SheetFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

void SheetFixture::setDimensions(const QString &qubits, const QString &steps)
{
    sheet.qubitCount->setEditText(qubits);
    sheet.stepCount->setEditText(steps);
}

void SheetFixture::setRow(int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        const QString &pair = cells.at(c);
        // Splits at the first colon: "45:H" gives phase 45 and gate H, and ":" clears both texts.
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        sheet.cell(row, c).param->setText(pair.left(colon));
        sheet.cell(row, c).gate->setEditText(pair.mid(colon + 1));
    }
}

ScopedWorkingDirectory::ScopedWorkingDirectory()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    // Leaves the temporary folder before m_dir's destructor, which runs after this body, removes
    // it.
    QDir::setCurrent(m_previous);
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened compares differently from an empty one, which gives no bytes.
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
