#pragma once

// The main window. It lays out every control at its designed place, binds the
// grid to the sheet, and forwards each event to a command of commands/Commands.h
// through RunCommand, which reports what fails. Keyboard rules that Qt lacks
// (a default button for Enter, menu shortcuts before the focused control, no
// typing with Alt) are kept in its event filter.
//
// One job a file: MainWindow.cpp builds the window, MainWindowHandlers.cpp
// forwards its events to the commands, MainWindowKeys.cpp keeps the key
// rules, MainWindowDrops.cpp takes circuit files dropped on it,
// MainWindowClosing.cpp asks before closing and answers the desktop
// session, MainWindowPlacement.cpp puts the window on its screen.

#include "commands/Commands.h"
#include "sheet/CircuitSheet.h"
#include "ui/AboutWindow.h" // QPointer<AboutWindow> needs the whole class

#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>

class ProgressIndicator;
class QAction;
class QFileDialog;
class QPushButton;
class QScrollArea;
class QToolBar;
class QToolButton;
class StatusPanels;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 986;
    static constexpr int kClientHeight = 593;
    // The client area's tool bar takes its top, its status bar its bottom.
    static constexpr int kToolBarHeight = 29;
    static constexpr int kStatusBarTop = 574;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    CircuitSheet &sheet() { return m_sheet; }
    EditorControls &editorControls() { return m_editorControls; }
    QWidget *clientArea() const { return m_client; }
    QPushButton *defaultButton() const { return m_defaultButton.button(); }
    QFileDialog *saveDialog();
    QFileDialog *openDialog();
    AboutWindow *aboutWindow() const { return m_about; }

    // Event handlers, named after their control and event. Each forwards to
    // its command.
    void FormCreate();
    void New1Click();
    void ToolButton1Click();
    void OpenClick();
    void ToolButton2Click();
    void Save1Click();
    void ToolButton3Click();
    void RunClick();
    void ToolButton5Click();
    void ButtonExportClick();
    void Exit1Click();
    void Resetall1Click();
    void ButtonAcceptClick();
    void About1Click();
    // A circuit file dropped on the window: Open with that file.
    void FormDropFile(const QString &path);
    // Asked before the window closes (Exit, Ctrl+X, the close box, Alt+F4):
    // true when it may.
    bool FormCloseQuery();
    // The desktop session is ending: asks as closing does, where the session
    // lets the program ask (allowsInteraction, called only when there is
    // something to lose). False keeps the session going.
    bool SessionCommitData(const std::function<bool()> &allowsInteraction);

    void setVisible(bool visible) override; // placed on screen when first shown

    // A file named on the command line: opened as Open opens the file its
    // dialog confirmed, without asking first (the sheet is new).
    void OpenCommandLineFile(const QString &path);

Q_SIGNALS:
    // For the recovery copy: a command is about to run; the window closes
    // with nothing lost that the user did not give up (nothing unsaved, or
    // the closing question answered); the session ends with nobody asked.
    void commandStarting();
    void closingAnswered();
    void sessionEndsUnasked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createControls();
    void createStatusBar();
    void createTabOrder();
    void connectSession();
    // A command that moves the focus can move it out of view in a window
    // that scrolls: it is then brought back into view.
    enum class Focus { Stays, Moves };
    void command(const std::function<void()> &run, Focus focus = Focus::Stays);
    bool handleEnter(QWidget *target);
    bool handleDrag(QEvent *event);
    // Where the window with its frame does not fit its screen's area, the
    // client area scrolls inside it (MainWindowPlacement.cpp).
    QSize roomOnScreen() const;
    QSize designedSize() const;
    bool fitsOnScreen() const;
    void scrollClientArea(bool scroll);
    void placeBars();
    void showFocusedControl();
    void fitOnScreen();
    bool scrollInsteadOfChoosing(QObject *watched, QEvent *event);

    QWidget *m_client = nullptr;
    // Holds the client area where the window does not fit its screen.
    // The tool bar and the status bar then stay above and below it, in
    // strips of their own, and the scroll area shows the band between them.
    QScrollArea *m_scroller = nullptr;
    QWidget *m_sheetBand = nullptr;
    QWidget *m_toolBarStrip = nullptr;
    QWidget *m_statusBarStrip = nullptr;
    QToolBar *m_toolBar = nullptr;

    QAction *m_newAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_runAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_resetAllAction = nullptr;
    QAction *m_aboutAction = nullptr;

    std::array<QToolButton *, 4> m_toolButtons {}; // New, Open, Save, Run
    QPushButton *m_runButton = nullptr;
    QPushButton *m_acceptButton = nullptr;
    StatusPanels *m_statusPanels = nullptr;
    ProgressIndicator *m_runProgress = nullptr; // over panel 2

    SheetResources m_resources;
    SheetControls m_controls;
    CircuitSheet m_sheet;
    DefaultButton m_defaultButton;
    EditorControls m_editorControls;

    QFileDialog *m_saveDialog = nullptr;
    QFileDialog *m_openDialog = nullptr;
    QPointer<AboutWindow> m_about;
    bool m_asking = false; // the close question or its save dialog shows
    // Answered at the end of the session: the close that follows asks no
    // more, unless the user went on working (the session's end cancelled):
    // pressed a key or button, or changed the circuit from what it was then.
    bool m_closeAnswered = false;
    bool m_closeUnasked = false; // ... by a session that let nobody ask
    QByteArray m_answeredCircuit;
    bool m_placed = false;
    bool m_placedBeforeFramed = false;
    bool m_fittedToFrame = false; // a window that scrolls, to its real frame
};
