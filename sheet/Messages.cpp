#include "sheet/Messages.h"

#include "text/Errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

DialogSeam *g_seam = nullptr;

QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                     const QString &text)
{
    auto *box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    // QMessageBox fixes its size to its layout's minimum whenever it lays
    // out, so the width goes into the layout: a row of its own across every
    // column. The layout is final once the icon is set; buttons go into a
    // box already in it.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const QMargins margins = grid->contentsMargins() + box->contentsMargins();
        const int width = BoxWidthForCaption(caption) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

// A window of the program that stays on top (the About window) would cover
// a modal box or dialog shown for another window, and the box blocks it: a
// user pressing Ctrl+X in it would see nothing but a window that no longer
// answers. While such a window shows, the box stays on top as well.
void keepAboveStayOnTopWindows(QWidget *dialog)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool onTopShown = std::any_of(windows.begin(), windows.end(), [dialog](QWidget *w) {
        return w != dialog && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, onTopShown);
}

// Shows a box modally and disposes of it, even if the parent dies meanwhile;
// returns the role of the button pressed, InvalidRole for none.
QMessageBox::ButtonRole execBox(QMessageBox *box)
{
    // The parent owns the box too: should it be destroyed during exec(), the
    // box goes with it and must not be deleted again.
    const QPointer<QMessageBox> guard(box);
    keepAboveStayOnTopWindows(box);
    box->exec();
    if (!guard)
        return QMessageBox::InvalidRole;
    const QMessageBox::ButtonRole role = box->buttonRole(box->clickedButton());
    delete box;
    return role;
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

QMessageBox *MakeQuestionBox(QWidget *parent, const QString &text)
{
    QMessageBox *box = MakeConfirmationBox(parent, text);
    box->setEscapeButton(box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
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
    return execBox(MakeConfirmationBox(parent, text)) == QMessageBox::YesRole;
}

DialogSeam::Answer ShowQuestion(QWidget *parent, const QString &text)
{
    if (g_seam)
        return g_seam->question(parent, text);
    // Closed without a button, it counts as Cancel, as Escape does.
    switch (execBox(MakeQuestionBox(parent, text))) {
    case QMessageBox::YesRole:
        return DialogSeam::Answer::Yes;
    case QMessageBox::NoRole:
        return DialogSeam::Answer::No;
    default:
        return DialogSeam::Answer::Cancel;
    }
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
    keepAboveStayOnTopWindows(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

int BoxWidthForCaption(const QString &caption)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Title-bar buttons and the icon are about as wide as the bar is high.
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * button + 2 * metrics.averageCharWidth();
}
