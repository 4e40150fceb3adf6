/*
 * Builds a small fixed-size window from labels at set pixel positions and one button. The button
 * runs Button1Click, which calls the callback given at construction and then closes the window;
 * the other ways to close it never reach that callback. The first show also places the window on
 * the screen, and plain Escape is stopped before QDialog sees it.
 */
#include "ui/AboutWindow.h"

#include "text/Version.h"
#include "ui/ProgramIcon.h"
#include "ui/WindowPlacement.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The label belongs to parent, which deletes it. A boldPixelSize of 0 keeps the inherited font; a
// larger value copies that font and changes its weight and size.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &place,
                  int boldPixelSize = 0)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    if (boldPixelSize > 0) {
        QFont font = label->font();
        font.setBold(true);
        font.setPixelSize(boldPixelSize);
        label->setFont(font);
    }
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget *mainWindow, std::function<void()> enableAboutCommand)
    : QDialog(mainWindow,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_enableAboutCommand(std::move(enableAboutCommand))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About ORV"));
    // Closing deletes the object, so it must be created with new, and no pointer to it may be used
    // after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Set before the labels are made, so that the font makeLabel starts from is already the main
    // window's; mainWindow must not be null.
    setFont(mainWindow->font());
    setFixedSize(kClientWidth, kClientHeight);
    setSizeGripEnabled(false);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(8, 8, 33, 33);
    image->setPixmap(ProgramIcon().pixmap(32, 32));
    image->setAlignment(Qt::AlignCenter);

    makeLabel(this, "Label1", QStringLiteral("Calvex"), {48, 8, 271, 24}, 19);
    makeLabel(this, "Label2", QStringLiteral("Version " CALVEX_VERSION), {48, 32, 102, 16}, 13);
    makeLabel(this, "Label4", QStringLiteral("\u00A9 2026 The Calvex developers"),
              {48, 56, 154, 13});
    makeLabel(this, "Label5", QStringLiteral("web site:"), {48, 88, 42, 13});
    makeLabel(this, "Label7", QStringLiteral("https://calvex.example.org/"), {96, 88, 178, 13});
    makeLabel(this, "Label6", QStringLiteral("e-mail:"), {48, 104, 30, 13});
    makeLabel(this, "Label8", QStringLiteral("calvex@example.org"), {96, 104, 102, 13});

    // A bevel that shows only its bottom line.
    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setGeometry(48, 160, 273, 25);
    auto *line = new QFrame(bevel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 23, 273, 2);

    makeLabel(this, "Label3", QStringLiteral("Free to use and share, without warranty."),
              {48, 192, 181, 13});

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(240, 216, 75, 25);
    // Enter presses OK as well.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AboutWindow::Button1Click);
}

void AboutWindow::Button1Click()
{
    // An empty callback is allowed; calling an empty std::function would throw.
    if (m_enableAboutCommand)
        m_enableAboutCommand();
    close();
}

void AboutWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown again, after being hidden for example; only the first time may move
    // it, so that it stays where the user put it.
    if (!m_placed) {
        m_placed = true;
        PlaceOnScreen(this);
    }
}

void AboutWindow::keyPressEvent(QKeyEvent *event)
{
    // It has no Cancel button: Escape does not close it. The close box, the
    // system menu and Alt+F4 do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Escape with reject(), which hides the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
