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
    virtual ~DialogSeam() = default;
    virtual void information(QWidget *parent, const QString &text) = 0;
    virtual bool confirmation(QWidget *parent, const QString &text) = 0;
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
// Error report: caption is the application's title, stop icon, one OK.
void ShowErrorReport(QWidget *parent, const QString &message);
bool RunFileDialog(QFileDialog &dialog);

// The real boxes, built but not shown, so tests can drive them too.
QMessageBox *MakeInformationBox(QWidget *parent, const QString &text);
QMessageBox *MakeConfirmationBox(QWidget *parent, const QString &text);
QMessageBox *MakeErrorReportBox(QWidget *parent, const QString &message);
