#include "ui/MainWindow.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// A key held with Alt or Meta that no shortcut took would type its letter
// into the control (X11 delivers Alt+F as the text "f"), and the next Run
// would stop on it. Such a key types nothing, in any window of the program.
// Ctrl+Alt too: X11 and Wayland give AltGr a level shift of its own, so its
// characters come without Alt, and Ctrl+Alt+7 would type "7". On Windows,
// where AltGr arrives as Ctrl+Alt, that still types. Qt keeps Ctrl alone from
// typing. Menus take Alt+letter for their items' mnemonics.
bool altWouldType(const QObject *target, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (!(modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
#ifdef Q_OS_WIN
    if (modifiers & Qt::ControlModifier)
        return false;
#endif
    if (qobject_cast<const QMenu *>(target) || qobject_cast<const QMenuBar *>(target))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint();
}

} // namespace

bool MainWindow::handleEnter(QWidget *target)
{
    if (qobject_cast<QMenuBar *>(target))
        return false;
    // A focused push button takes Enter itself; anywhere else Enter presses
    // the default button, and only while that is enabled.
    QPushButton *button = qobject_cast<QPushButton *>(target);
    if (!button)
        button = m_defaultButton.button();
    if (button && button->isEnabled())
        button->click();
    return true;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)
        m_closeAnswered = false;
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
        && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this)
        return handleDrag(event);
    if (type == QEvent::Wheel && m_scroller)
        return scrollInsteadOfChoosing(watched, event);
    // Tab, or a command, that moves the focus to a control out of view
    // brings the whole control into view (Qt's scroll area shows only a text
    // field's cursor); a click goes to a control in view already.
    if (type == QEvent::FocusIn && m_scroller
        && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason
        && watched->isWidgetType() && m_client->isAncestorOf(static_cast<QWidget *>(watched))) {
        showFocusedControl();
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyPress && altWouldType(watched, *key))
        return true;
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != this)
        return false;

    if (type == QEvent::ShortcutOverride) {
        // Line edits claim Ctrl+X for cut; the menu's shortcuts come first.
        const QKeySequence pressed(key->keyCombination());
        if (pressed == m_exitAction->shortcut() || pressed == m_saveAsAction->shortcut()) {
            event->ignore();
            return true;
        }
        return false;
    }

    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier)
        return handleEnter(target);
    return false;
}
