/*
 * Shows the main window in a temporary working folder with scripted dialogs, brings it to an
 * edited 2 x 3 circuit, and checks its state or that saving still works. A test calls setUpWindow
 * first and tearDownWindow last, because the other methods use the objects that setUpWindow makes.
 */
#include "support/WindowFaults.h"

#include "sheet/Selector.h"
#include "support/FileFaults.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

using namespace FileFaults;

void WindowFaultsFixture::setUpWindow()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ChoosingDialogs>();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void WindowFaultsFixture::tearDownWindow()
{
    m_form.reset();
    m_dialogs.reset();
    // Whatever a case locked, its folder must still be removable.
    setMode(m_dir->path(), 0700);
    QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Links are passed over, so that the mode of what they point to is not touched.
        if (!it.fileInfo().isSymLink())
            setMode(entry, it.fileInfo().isDir() ? 0700 : 0600);
    }
    m_dir.reset();
}

void WindowFaultsFixture::startEditing()
{
    sheet().qubitCount->setEditText(QStringLiteral("2"));
    sheet().stepCount->setEditText(QStringLiteral("3"));
    m_form->ButtonAcceptClick();
    QVERIFY(isEditing());
    sheet().registers[0]->setEditText(QStringLiteral("|1>"));
    const std::array<std::pair<const char *, const char *>, 6> texts = {{
        {"+7", "h"},
        {"$10", "Cntr"},
        {"0", "X"},
        {"45", "H"},
        {"", "Ph"},
        {"-360", "CN"},
    }};
    // Row by row: k = 4 is cell (1, 1), with an empty phase and gate "Ph".
    for (int k = 0; k < 6; ++k) {
        SheetCell &cell = sheet().cell(k / 3, k % 3);
        cell.param->setText(QString::fromLatin1(texts[std::size_t(k)].first));
        cell.gate->setEditText(QString::fromLatin1(texts[std::size_t(k)].second));
    }
}

bool WindowFaultsFixture::isEditing()
{
    // Editing shows as locked dimensions together with Export and Save enabled.
    return !sheet().qubitCount->isEnabled()
        && m_form->findChild<QPushButton *>(QStringLiteral("ButtonExport"))->isEnabled()
        && m_form->findChild<QAction *>(QStringLiteral("Save1"))->isEnabled();
}

bool WindowFaultsFixture::cellsEnabled(bool enabled)
{
    return std::all_of(sheet().cells.begin(), sheet().cells.end(), [enabled](SheetCell &cell) {
        return cell.param->isEnabled() == enabled && cell.gate->isEnabled() == enabled;
    });
}

// The program goes on: the same sheet saves to a good place.
void WindowFaultsFixture::checkSaveWorks(const QString &target)
{
    // Boxes from the fault before must not count in the checks below.
    m_dialogs->shown.clear();
    m_dialogs->nextFilePath = target;
    m_form->Save1Click();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(),
             QStringList {QStringLiteral("File %1 created").arg(target)});
    QCOMPARE(ReadFileBytes(target).count("\r\n"), kCircuitFileLines);
}
