#pragma once

#include "sheet/Messages.h"

#include <QString>
#include <QStringList>

#include <functional>

// Stands in for the user at every box and file dialog while it lives: records
// what was shown and gives the answers it was told.
class ScriptedDialogs : public DialogSeam
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    struct Shown
    {
        QString kind; // "information", "confirmation", "question" or "error"
        QString text;
    };

    QList<Shown> shown;
    bool confirmAnswer = true;
    Answer questionAnswer = Answer::Cancel;
    // The path chosen in the next file dialog; empty cancels it.
    QString nextFilePath;
    // Paths for the dialogs after that one, in turn.
    QStringList laterFilePaths;
    // Runs while a box is "open", to look at the window in that moment.
    std::function<void(const Shown &)> onShow;

    QStringList texts(const QString &kind) const;
    QStringList errors() const { return texts(QStringLiteral("error")); }
    QStringList informations() const { return texts(QStringLiteral("information")); }

    void information(QWidget *parent, const QString &text) override;
    bool confirmation(QWidget *parent, const QString &text) override;
    Answer question(QWidget *parent, const QString &text) override;
    void errorReport(QWidget *parent, const QString &text) override;
    bool runFileDialog(QFileDialog &dialog) override;

private:
    void record(const QString &kind, const QString &text);
    DialogSeam *m_previous;
};
