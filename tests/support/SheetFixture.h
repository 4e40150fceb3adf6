#pragma once

#include "files/Export.h"
#include "sheet/CircuitSheet.h"
#include "support/DetachedSheet.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// The sheet's controls on a plain widget, with a status bar and progress
// indicator, for testing the sheet operations and the export without the
// whole window.
struct SheetFixture
{
    DetachedSheet detached;
    QWidget &window = detached.host;
    SheetControls &controls = detached.controls;
    CircuitSheet &sheet = detached.sheet;
    StatusPanels *status = detached.status;
    ProgressIndicator *progress = detached.progress;

    RunControls runControls() { return {sheet, *status, *progress}; }

    // Sets the dimension texts, and the texts of the cells of row r from a
    // list of "phase:gate" pairs.
    void setDimensions(const QString &qubits, const QString &steps);
    void setRow(int row, const QStringList &cells);
};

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
