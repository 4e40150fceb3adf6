#pragma once

#include <QString>

class QFileDialog;
class QMessageBox;
class QWidget;

// Every modal box and file dialog of the program goes through one seam, so
// tests can answer them without a user. Without a seam installed, the real
// boxes are shown.
class DialogSeam
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~DialogSeam() = default;
    virtual void information(QWidget *parent, const QString &text) = 0;
    virtual bool confirmation(QWidget *parent, const QString &text) = 0;
    virtual Answer question(QWidget *parent, const QString &text) = 0;
    virtual void errorReport(QWidget *parent, const QString &text) = 0;
    // True when the user accepted; the choice is then in selectedFiles().
    virtual bool runFileDialog(QFileDialog &dialog) = 0;
};

// Installs a seam (nullptr restores the real boxes); returns the previous one.
DialogSeam *SetDialogSeam(DialogSeam *seam);

// Information box: caption "Information", one OK.
void ShowInformation(QWidget *parent, const QString &text);
// Confirmation box: "&Yes" (default) and "&No"; only Yes counts as consent.
bool ShowConfirmation(QWidget *parent, const QString &text);
// Question box: the confirmation box with "Cancel" added, which Escape and
// the close box press.
DialogSeam::Answer ShowQuestion(QWidget *parent, const QString &text);
// Error report: caption is the application's title, stop icon, one OK.
void ShowErrorReport(QWidget *parent, const QString &message);
bool RunFileDialog(QFileDialog &dialog);

// The real boxes, built but not shown, so tests can drive them too. Each is
// at least as wide as BoxWidthForCaption asks for its caption.
QMessageBox *MakeInformationBox(QWidget *parent, const QString &text);
QMessageBox *MakeConfirmationBox(QWidget *parent, const QString &text);
QMessageBox *MakeQuestionBox(QWidget *parent, const QString &text);
QMessageBox *MakeErrorReportBox(QWidget *parent, const QString &message);

// The width a box needs to show its caption whole in a title bar: the
// caption in the desktop's title font, bold as most title bars draw it,
// beside the window's icon and up to three buttons. Qt leaves room for the
// caption in a small font only, and "Information" over "Load  done" showed
// as "In...n".
int BoxWidthForCaption(const QString &caption);
