#include "sheet/Messages.h"

#include "text/Errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

DialogSeam *g_seam = nullptr;

QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                     const QString &text)
{
    auto *box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

// Shows a box modally and disposes of it, even if the parent dies meanwhile.
QAbstractButton *execBox(QMessageBox *box)
{
    std::unique_ptr<QMessageBox> owner(box);
    owner->exec();
    return owner->clickedButton();
}

} // namespace

DialogSeam *SetDialogSeam(DialogSeam *seam)
{
    return std::exchange(g_seam, seam);
}

QMessageBox *MakeInformationBox(QWidget *parent, const QString &text)
{
    QMessageBox *box
        = makeBox(parent, QMessageBox::Information, QStringLiteral("Information"), text);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    return box;
}

QMessageBox *MakeConfirmationBox(QWidget *parent, const QString &text)
{
    QMessageBox *box = makeBox(parent, QMessageBox::Question, QStringLiteral("Confirm"), text);
    QPushButton *yes = box->addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(no); // Escape and the close box
    return box;
}

QMessageBox *MakeErrorReportBox(QWidget *parent, const QString &message)
{
    QMessageBox *box = makeBox(parent, QMessageBox::Critical,
                               QGuiApplication::applicationDisplayName(), ErrorReportText(message));
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    return box;
}

void ShowInformation(QWidget *parent, const QString &text)
{
    if (g_seam)
        return g_seam->information(parent, text);
    execBox(MakeInformationBox(parent, text));
}

bool ShowConfirmation(QWidget *parent, const QString &text)
{
    if (g_seam)
        return g_seam->confirmation(parent, text);
    QMessageBox *box = MakeConfirmationBox(parent, text);
    const QAbstractButton *yes = box->defaultButton();
    return execBox(box) == yes;
}

void ShowErrorReport(QWidget *parent, const QString &message)
{
    if (g_seam)
        return g_seam->errorReport(parent, message);
    execBox(MakeErrorReportBox(parent, message));
}

bool RunFileDialog(QFileDialog &dialog)
{
    if (g_seam)
        return g_seam->runFileDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}
