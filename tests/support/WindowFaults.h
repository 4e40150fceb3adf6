#pragma once

#include "sheet/CircuitSheet.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "ui/MainWindow.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

// Answers the file dialog, then makes a fault between the user's choice and
// the command's use of it (the chosen file vanishes, say).
class ChoosingDialogs : public ScriptedDialogs
{
public:
    std::function<void()> afterChoice;

    bool runFileDialog(QFileDialog &dialog) override
    {
        const bool chosen = ScriptedDialogs::runFileDialog(dialog);
        if (afterChoice)
            std::exchange(afterChoice, nullptr)();
        return chosen;
    }
};

// The main window shown in a working folder of its own, for the file faults
// met through its commands.
class WindowFaultsFixture
{
protected:
    // A fresh window and folder for each test, and the folder made removable
    // again after it, whatever a case locked.
    void setUpWindow();
    void tearDownWindow();

    QString path(const QString &name) const { return m_dir->filePath(name); }
    CircuitSheet &sheet() { return m_form->sheet(); }
    // Accept 2 x 3, and texts that Run fills and normalises.
    void startEditing();
    bool isEditing();
    bool cellsEnabled(bool enabled);
    void checkSaveWorks(const QString &target);

    std::unique_ptr<ScopedWorkingDirectory> m_dir;
    std::unique_ptr<ChoosingDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};
