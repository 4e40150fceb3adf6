#include "ui/MainWindow.h"

#include "commands/RunCommand.h"
#include "files/CircuitDialogs.h"
#include "files/CircuitFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"
#include "text/Errors.h"
#include "ui/AboutWindow.h"
#include "ui/InterfaceFont.h"
#include "ui/ProgramIcon.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSessionManager>
#include <QToolBar>
#include <QToolButton>

namespace {

// A tool bar with an edge line along its top and its bottom.
class EdgedToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &pal = palette();
        painter.fillRect(rect(), pal.color(QPalette::Window));
        const int right = width() - 1;
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(0, 0, right, 0);
        painter.drawLine(0, height() - 2, right, height() - 2);
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(0, 1, right, 1);
        painter.drawLine(0, height() - 1, right, height() - 1);
    }
};

// Tool-bar dividers: an etched vertical line in the middle of its width.
class Divider : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int x = width() / 2 - 1;
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(x, 1, x, height() - 2);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(x + 1, 1, x + 1, height() - 2);
    }
};

struct ToolButtonDesign
{
    const char *name;
    const char *hint;
    int picture;
};

// ToolButton4 is a divider between Save and Run.
constexpr std::array<ToolButtonDesign, 4> kToolButtons = {{
    {"ToolButton1", "New", 0},
    {"ToolButton2", "Open", 1},
    {"ToolButton3", "Save", 2},
    {"ToolButton5", "Run (Export to txt)", 4},
}};
constexpr int kToolButtonWidth = 23;
constexpr int kToolButtonHeight = 22;
constexpr int kDividerWidth = 8;

// Captions that must fit their controls in whatever font stands in.
QList<CaptionRoom> windowCaptions()
{
    return {
        {QStringLiteral("Number of Qbits"), 76, 13},
        {QStringLiteral("Computation Steps"), 89, 13},
        {QStringLiteral("Accept"), 57 - 12, 25},
        {QStringLiteral("Run"), 57 - 12, 25},
        {QStringLiteral("QuantumGates"), 905 - 16, 20},
        {QStringLiteral("Export to text files done"), StatusPanels::kPanelWidths[0] - 8, 17},
        {QStringLiteral("128 EDB and 128 CBB set to default"), StatusPanels::kPanelWidths[1] - 8,
         17},
        {QStringLiteral("Cntr"), 49 - 20, 21}, // widest gate name beside the arrow
        {QStringLiteral("-360"), 33 - 6, 21},
    };
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                        const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &place)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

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

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Calvex (ORV)"));
    setWindowIcon(ProgramIcon());
    // One font for the window, inherited by every control: cheaper than a font
    // per control, which would also build every drop-down list.
    setFont(ChooseInterfaceFont(windowCaptions()));

    for (const char *name : {"new", "open", "save", "arrow", "run", "run_blue"})
        m_imageList1.append(ToolBarPicture(QLatin1String(name)));

    // The client area lies below the menu bar and has the designed size.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(m_client);

    createActions();
    createMenus();
    createToolBar();
    createControls();
    createStatusBar();
    createTabOrder();

    // Fixed size: the menu bar plus the client area, and no resizing.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_shell.sheet = &m_sheet;
    m_shell.buttonAccept = m_buttonAccept;
    m_shell.buttonExport = m_buttonExport;
    m_shell.saveToolButton = m_toolButtons[2];
    m_shell.runToolButton = m_toolButtons[3];
    m_shell.saveAs = m_save1;
    m_shell.run = m_run;
    m_shell.status = m_statusBar1;
    m_shell.progress = m_progressBar1;
    m_shell.defaultButton = &m_defaultButton;
    m_shell.window = this;
    m_defaultButton.set(m_buttonAccept);

    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!SessionCommitData([&manager] { return manager.allowsInteraction(); }))
            manager.cancel();
        manager.release();
    });
    FormCreate();
    m_sheet.qubitCount->setFocus();
}

MainWindow::~MainWindow()
{
    if (m_about)
        delete m_about.data();
}

void MainWindow::createActions()
{
    auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_new1 = action("New1", QStringLiteral("&New"));
    m_save1 = action("Save1", QStringLiteral("&Save As..."));
    m_save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_open = action("Open", QStringLiteral("&Open..."));
    m_run = action("Run", QStringLiteral("&Run"));
    m_exit1 = action("Exit1", QStringLiteral("E&xit"));
    m_exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    // The main menu's shortcuts work from the About window too; a modal box
    // still blocks them.
    m_save1->setShortcutContext(Qt::ApplicationShortcut);
    m_exit1->setShortcutContext(Qt::ApplicationShortcut);
    m_resetall1 = action("Resetall1", QStringLiteral("Reset all..."));
    m_about1 = action("About1", QStringLiteral("&About"));

    connect(m_new1, &QAction::triggered, this, &MainWindow::New1Click);
    connect(m_save1, &QAction::triggered, this, &MainWindow::Save1Click);
    connect(m_open, &QAction::triggered, this, &MainWindow::OpenClick);
    connect(m_run, &QAction::triggered, this, &MainWindow::RunClick);
    connect(m_exit1, &QAction::triggered, this, &MainWindow::Exit1Click);
    connect(m_resetall1, &QAction::triggered, this, &MainWindow::Resetall1Click);
    connect(m_about1, &QAction::triggered, this, &MainWindow::About1Click);
}

void MainWindow::createMenus()
{
    // The order is fixed: Save As... is item 1 and Run item 4 of File.
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    file->addAction(m_new1);
    file->addAction(m_save1);
    file->addAction(m_open);
    file->addSeparator();
    file->addAction(m_run);
    file->addSeparator();
    file->addAction(m_exit1);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->addAction(m_resetall1);
    // Its last item is a separator, which Qt would otherwise leave out.
    edit->setSeparatorsCollapsible(false);
    edit->addSeparator();

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addAction(m_about1);
}

void MainWindow::createToolBar()
{
    m_toolBar1 = new EdgedToolBar(m_client);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setGeometry(0, 0, kClientWidth, 29);
    m_toolBar1->setMovable(false);
    m_toolBar1->setFloatable(false);
    // A tool button in a tool bar is drawn at the bar's icon size, whatever its
    // own says; the style's default would shrink a larger rendering to fit.
    m_toolBar1->setIconSize(QSize(16, 16));

    // The buttons are placed by hand, as designed, rather than by the tool
    // bar's layout.
    const std::array<void (MainWindow::*)(), 4> handlers
        = {&MainWindow::ToolButton1Click, &MainWindow::ToolButton2Click,
           &MainWindow::ToolButton3Click, &MainWindow::ToolButton5Click};
    int left = 0;
    for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
        if (i == 3) {
            m_toolButton4 = new Divider(m_toolBar1);
            m_toolButton4->setObjectName(QStringLiteral("ToolButton4"));
            m_toolButton4->setGeometry(left, 3, kDividerWidth, kToolButtonHeight);
            left += kDividerWidth;
        }
        const ToolButtonDesign &design = kToolButtons[i];
        auto *button = new QToolButton(m_toolBar1);
        button->setObjectName(QLatin1String(design.name));
        button->setToolTip(QLatin1String(design.hint));
        button->setAccessibleName(QLatin1String(design.hint));
        button->setIcon(m_imageList1.at(design.picture));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(left, 3, kToolButtonWidth, kToolButtonHeight);
        connect(button, &QToolButton::clicked, this, handlers[i]);
        m_toolButtons[i] = button;
        left += kToolButtonWidth;
    }
}

void MainWindow::createControls()
{
    m_buttonExport = makeButton(m_client, QStringLiteral("ButtonExport"), QStringLiteral("Run"),
                                {120, 48, 57, 25});
    m_label1 = makeLabel(m_client, QStringLiteral("Label1"), QStringLiteral("Number of Qbits"),
                         {200, 40, 76, 13});
    m_label2 = makeLabel(m_client, QStringLiteral("Label2"), QStringLiteral("Computation Steps"),
                         {288, 40, 89, 13});
    m_buttonAccept = makeButton(m_client, QStringLiteral("ButtonAccept"), QStringLiteral("Accept"),
                                {392, 48, 57, 25});
    connect(m_buttonExport, &QPushButton::clicked, this, &MainWindow::ButtonExportClick);
    connect(m_buttonAccept, &QPushButton::clicked, this, &MainWindow::ButtonAcceptClick);

    m_progressBar2 = new QProgressBar(m_client);
    m_progressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    m_progressBar2->setGeometry(544, 80, 150, 16);
    m_progressBar2->setRange(0, 100);
    m_progressBar2->setValue(0);
    m_progressBar2->setTextVisible(false);

    // Made before the grid so the grid is drawn over it; the grid's controls
    // belong to the window, not to the group box.
    m_groupBox1 = new QGroupBox(QStringLiteral("QuantumGates"), m_client);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_groupBox1->setGeometry(80, 104, 905, 465);

    m_resources = CreateSheetResources(this);
    m_controls = CreateSheetControls(m_client, m_resources);
}

void MainWindow::createStatusBar()
{
    m_statusBar1 = new StatusPanels(m_client);
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setGeometry(0, 574, kClientWidth, 19);

    // Drawn over panel 2.
    m_progressBar1 = new ProgressIndicator(m_client);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setGeometry(448, 576, 105, 18);
}

void MainWindow::createTabOrder()
{
    // The counts and buttons first, then the grid row by row from the top,
    // each row's initial state before its cells, each gate before its phase.
    QList<QWidget *> order
        = {m_controls.comboBoxNQB, m_controls.comboBoxCS, m_buttonAccept, m_buttonExport};
    for (int r = kRows - 1; r >= 0; --r) {
        order << m_controls.comboBoxReg[std::size_t(r)];
        for (int c = 0; c < kColumns; ++c) {
            const std::size_t k = std::size_t(r * kColumns + c);
            order << m_controls.comboBox[k] << m_controls.edit[k];
        }
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

QFileDialog *MainWindow::saveDialog()
{
    // Kept once made, so it opens where the user last left it.
    if (!m_saveDialog1)
        m_saveDialog1 = CreateSaveDialog(this);
    return m_saveDialog1;
}

QFileDialog *MainWindow::openDialog()
{
    if (!m_openDialog1)
        m_openDialog1 = CreateOpenDialog(this);
    return m_openDialog1;
}

void MainWindow::command(const std::function<void()> &run)
{
    RunCommand(this, run);
}

void MainWindow::FormCreate()
{
    BindCellControls(m_sheet, m_controls);
    StartInSetup(m_shell);
}

void MainWindow::New1Click()
{
    command([this] { ConfirmNew(m_shell); });
}

void MainWindow::ToolButton1Click()
{
    command([this] { ConfirmNew(m_shell); });
}

void MainWindow::OpenClick()
{
    command([this] { OpenCircuit(m_shell, *openDialog()); });
}

void MainWindow::ToolButton2Click()
{
    command([this] { OpenCircuit(m_shell, *openDialog()); });
}

void MainWindow::OpenCommandLineFile(const QString &path)
{
    command([this, &path] { OpenCircuitFile(m_shell, path); });
}

void MainWindow::Save1Click()
{
    command([this] { SaveCircuit(m_shell, *saveDialog()); });
}

void MainWindow::ToolButton3Click()
{
    command([this] { SaveCircuit(m_shell, *saveDialog()); });
}

void MainWindow::RunClick()
{
    command([this] { ExportCircuit(m_shell); });
}

void MainWindow::ToolButton5Click()
{
    command([this] { ExportCircuit(m_shell); });
}

void MainWindow::ButtonExportClick()
{
    command([this] { ExportCircuit(m_shell); });
}

void MainWindow::Exit1Click()
{
    close();
}

bool MainWindow::FormCloseQuery()
{
    // One question at a time: a second request while it or its save dialog
    // shows (the session ending, say) waits for that answer.
    if (m_asking)
        return false;
    m_asking = true;
    bool canClose = false;
    command([this, &canClose] {
        canClose = ConfirmClose(m_shell, [this]() -> QFileDialog & { return *saveDialog(); });
    });
    m_asking = false;
    return canClose;
}

bool MainWindow::SessionCommitData(const std::function<bool()> &allowsInteraction)
{
    if (!HasUnsavedChanges(m_shell))
        return true;
    // Where the session lets nobody ask, the program cannot keep it going.
    m_closeAnswered = !allowsInteraction() || FormCloseQuery();
    m_answeredCircuit = BytesSaveWouldWrite(m_sheet).value_or(QByteArray());
    return m_closeAnswered;
}

void MainWindow::Resetall1Click()
{
    command([this] { ResetSheet(m_shell); });
}

void MainWindow::ButtonAcceptClick()
{
    command([this] { AcceptDimensions(m_shell); });
}

void MainWindow::About1Click()
{
    command([this] {
        m_about = new AboutWindow(this, [this] { m_about1->setEnabled(true); });
        m_about->show();
        m_about1->setEnabled(false);
    });
}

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
        if (pressed == m_exit1->shortcut() || pressed == m_save1->shortcut()) {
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

void MainWindow::closeEvent(QCloseEvent *event)
{
    const bool answered = m_closeAnswered && BytesSaveWouldWrite(m_sheet).value_or(QByteArray()) == m_answeredCircuit;
    if (!answered && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The program ends with this window, About window or not.
    if (m_about)
        m_about->close();
    event->accept();
}

void MainWindow::setVisible(bool visible)
{
    // Placed first before the window system has the window, so the position
    // is taken for the frame: a move after that, while the frame is not yet
    // known, puts the client area there and the title bar above the screen.
    if (visible && !m_placed && !testAttribute(Qt::WA_WState_Created)) {
        ensurePolished();
        layout()->activate();
        m_placedBeforeFramed = true;
        PlaceOnScreen(this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once the whole size is known, frame included, which is only when it is
    // first shown, and where the frame is known by then.
    if (!m_placed) {
        m_placed = true;
        if (!m_placedBeforeFramed || frameGeometry() != geometry())
            PlaceOnScreen(this);
    }
}
