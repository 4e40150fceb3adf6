#pragma once

// What the fuzz targets share: a failed check that libFuzzer keeps as a
// crash, a user who answers every box, the application, and a working
// directory of their own for each input.

#include "sheet/CircuitSheet.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <utility>

[[noreturn]] inline void FuzzFail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Says yes to every question, chooses the file it was told (or cancels), and
// keeps what the boxes said.
class AnsweringSeam : public DialogSeam
{
public:
    QStringList informations;
    QStringList errors;
    QString nextFile;

    void clear()
    {
        informations.clear();
        errors.clear();
    }
    void information(QWidget *, const QString &text) override { informations << text; }
    bool confirmation(QWidget *, const QString &) override { return true; }
    Answer question(QWidget *, const QString &) override { return Answer::Cancel; }
    void errorReport(QWidget *, const QString &text) override { errors << text; }
    bool runFileDialog(QFileDialog &dialog) override
    {
        const QString path = std::exchange(nextFile, QString());
        if (path.isEmpty())
            return false;
        dialog.selectFile(path);
        return true;
    }
};

// On Qt's offscreen platform, for the life of the process.
inline void StartFuzzApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "calvex-fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: widgets of the targets live until the process ends.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    QApplication::setApplicationName(QStringLiteral("Calvex"));
}

// Each input runs in the target's temporary folder; libFuzzer's own paths,
// which may be relative, are used outside of it.
class FuzzWorkingDirectory
{
public:
    explicit FuzzWorkingDirectory(const QString &path)
        : m_previous(QDir::currentPath())
    {
        if (!QDir::setCurrent(path))
            FuzzFail("cannot enter the temporary folder");
    }
    ~FuzzWorkingDirectory() { QDir::setCurrent(m_previous); }
    FuzzWorkingDirectory(const FuzzWorkingDirectory &) = delete;
    FuzzWorkingDirectory &operator=(const FuzzWorkingDirectory &) = delete;

private:
    QString m_previous;
};

// Every text of the sheet, in circuit-file order.
inline QStringList SheetTexts(const CircuitSheet &sheet)
{
    QStringList texts {sheet.qubitCount->currentText(), sheet.stepCount->currentText()};
    for (const Selector *reg : sheet.registers)
        texts << reg->currentText();
    for (const SheetCell &cell : sheet.cells)
        texts << cell.param->text() << cell.gate->currentText();
    return texts;
}

// Starts the application and a target's harness, which has a temporary
// folder (dir) and a seam that answers its boxes (seam), for the process.
template<typename Harness>
Harness *StartHarness()
{
    StartFuzzApplication();
    auto *harness = new Harness;
    if (!harness->dir.isValid())
        FuzzFail("no temporary folder");
    SetDialogSeam(&harness->seam);
    return harness;
}
