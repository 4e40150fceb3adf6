/*
 * Puts itself in place of the current dialog seam while it lives, so boxes and file dialogs opened
 * through the seam get scripted answers. The box overrides go through record, which stores the
 * text and runs onShow before an answer is returned. File dialogs are not recorded; they use up
 * the queued paths instead.
 */
#include "support/ScriptedDialogs.h"

#include <QFileDialog>

ScriptedDialogs::ScriptedDialogs()
    : m_previous(SetDialogSeam(this))
{ }

ScriptedDialogs::~ScriptedDialogs()
{
    // Nested instances unwind correctly only when destroyed in the reverse order of their
    // construction.
    SetDialogSeam(m_previous);
}

QStringList ScriptedDialogs::texts(const QString &kind) const
{
    QStringList result;
    for (const Shown &box : shown) {
        if (box.kind == kind)
            result << box.text;
    }
    return result;
}

void ScriptedDialogs::record(const QString &kind, const QString &text)
{
    shown.append({kind, text});
    // Runs before the answer is read, so the callback can still change confirmAnswer or
    // questionAnswer for this very box.
    if (onShow)
        onShow(shown.back());
}

void ScriptedDialogs::information(QWidget *, const QString &text)
{
    record(QStringLiteral("information"), text);
}

bool ScriptedDialogs::confirmation(QWidget *, const QString &text)
{
    record(QStringLiteral("confirmation"), text);
    return confirmAnswer;
}

DialogSeam::Answer ScriptedDialogs::question(QWidget *, const QString &text)
{
    record(QStringLiteral("question"), text);
    return questionAnswer;
}

void ScriptedDialogs::errorReport(QWidget *, const QString &text)
{
    record(QStringLiteral("error"), text);
}

bool ScriptedDialogs::runFileDialog(QFileDialog &dialog)
{
    // The queue moves on even when this dialog is cancelled: with nextFilePath "a" and
    // laterFilePaths {"", "b"}, three dialogs choose a, cancel, and choose b.
    const QString path = std::exchange(
        nextFilePath, laterFilePaths.isEmpty() ? QString() : laterFilePaths.takeFirst());
    if (path.isEmpty())
        return false;
    dialog.selectFile(path);
    return true;
}
