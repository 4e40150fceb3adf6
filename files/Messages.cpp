/*
 * Shows message boxes, runs file dialogs, and runs commands so that whatever they throw ends as an
 * error report. The Show functions and RunFileDialog first look at g_seam: when one is set, it
 * answers and no box or dialog is run here. Otherwise a Make function builds the box and execBox
 * runs it modally. RunCommand reports through ShowErrorReport, so its failures reach the seam too.
 */
#include "files/Messages.h"

#include "files/Errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <new>

namespace {

// Null means real boxes. It is not deleted here, so whoever sets a seam must keep it alive until
// it is replaced.
DialogSeam *g_seam = nullptr;

QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                     const QString &text)
{
    auto *box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, parent);
    // Left to detect the format, Qt could take a path or message containing tags for rich text.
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
    // The earlier seam is handed back so the caller can restore it later.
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
    // ShowConfirmation finds the Yes button by asking for the default, so moving the default would
    // change which answer counts as agreement.
    box->setDefaultButton(yes);
    box->setEscapeButton(no); // Escape and the close box
    return box;
}

QMessageBox *MakeErrorReportBox(QWidget *parent, const QString &message)
{
    // ErrorReportText may add a full stop: "File not found" is shown as "File not found."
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

void RunCommand(QWidget *parent, const std::function<void()> &command)
{
    QString failure;
    try {
        command();
        return;
    } catch (const CalvexError &error) {
        failure = error.message();
    } catch (const std::bad_alloc &) {
        // bad_alloc is itself a std::exception, so this handler must stay ahead of the general one
        // or its fixed text would never be used.
        failure = QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("Unexpected failure");
    }
    // Shown outside the handlers, so a box never runs while an exception is live.
    try {
        ShowErrorReport(parent, failure);
    } catch (...) {
        // A failure to report cannot be reported; the program goes on.
    }
}
