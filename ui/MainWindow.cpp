#include "ui/MainWindow.h"

#include "files/CircuitDialogs.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "ui/InterfaceFont.h"
#include "ui/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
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

    // The client area lies below the menu bar and has the designed size.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(m_client);

    createActions();
    createMenus();
    // Decided before the controls are made: moving the client area with all
    // of them into a scroll area later costs some 30 ms.
    scrollClientArea(!fitsOnScreen());
    createToolBar();
    createControls();
    createStatusBar();
    createTabOrder();
    placeBars();

    // Circuit files dropped anywhere on it are opened (MainWindowDrops.cpp).
    setAcceptDrops(true);

    // Fixed size: the menu bar plus the client area, and no resizing (a
    // window that scrolls is given its size when shown).
    if (!m_scroller)
        layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_editorControls.sheet = &m_sheet;
    m_editorControls.buttonAccept = m_acceptButton;
    m_editorControls.buttonExport = m_runButton;
    m_editorControls.saveToolButton = m_toolButtons[2];
    m_editorControls.runToolButton = m_toolButtons[3];
    m_editorControls.saveAs = m_saveAsAction;
    m_editorControls.run = m_runAction;
    m_editorControls.status = m_statusPanels;
    m_editorControls.progress = m_runProgress;
    m_editorControls.defaultButton = &m_defaultButton;
    m_editorControls.window = this;
    m_defaultButton.set(m_acceptButton);

    qApp->installEventFilter(this);
    connectSession();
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
    m_newAction = action("New1", QStringLiteral("&New"));
    m_saveAsAction = action("Save1", QStringLiteral("&Save As..."));
    m_saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_openAction = action("Open", QStringLiteral("&Open..."));
    m_runAction = action("Run", QStringLiteral("&Run"));
    m_exitAction = action("Exit1", QStringLiteral("E&xit"));
    m_exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    // The main menu's shortcuts work from the About window too; a modal box
    // still blocks them.
    m_saveAsAction->setShortcutContext(Qt::ApplicationShortcut);
    m_exitAction->setShortcutContext(Qt::ApplicationShortcut);
    m_resetAllAction = action("Resetall1", QStringLiteral("Reset all..."));
    m_aboutAction = action("About1", QStringLiteral("&About"));

    connect(m_newAction, &QAction::triggered, this, &MainWindow::New1Click);
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::Save1Click);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::OpenClick);
    connect(m_runAction, &QAction::triggered, this, &MainWindow::RunClick);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::Exit1Click);
    connect(m_resetAllAction, &QAction::triggered, this, &MainWindow::Resetall1Click);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::About1Click);
}

void MainWindow::createMenus()
{
    // The order is fixed: Save As... is item 1 and Run item 4 of File.
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    file->addAction(m_newAction);
    file->addAction(m_saveAsAction);
    file->addAction(m_openAction);
    file->addSeparator();
    file->addAction(m_runAction);
    file->addSeparator();
    file->addAction(m_exitAction);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->addAction(m_resetAllAction);
    // Its last item is a separator, which Qt would otherwise leave out.
    edit->setSeparatorsCollapsible(false);
    edit->addSeparator();

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addAction(m_aboutAction);
}

void MainWindow::createToolBar()
{
    // The design's image list, in its order: the buttons name their picture
    // by its index.
    QList<QIcon> pictures;
    for (const char *name : {"new", "open", "save", "arrow", "run", "run_blue"})
        pictures.append(ToolBarPicture(QLatin1String(name)));

    auto *toolBar = new EdgedToolBar(m_client);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setGeometry(0, 0, kClientWidth, kToolBarHeight);
    m_toolBar = toolBar;
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // A tool button in a tool bar is drawn at the bar's icon size, whatever its
    // own says; the style's default would shrink a larger rendering to fit.
    toolBar->setIconSize(QSize(16, 16));

    // The buttons are placed by hand, as designed, rather than by the tool
    // bar's layout.
    const std::array<void (MainWindow::*)(), 4> handlers
        = {&MainWindow::ToolButton1Click, &MainWindow::ToolButton2Click,
           &MainWindow::ToolButton3Click, &MainWindow::ToolButton5Click};
    int left = 0;
    for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
        if (i == 3) {
            auto *divider = new Divider(toolBar);
            divider->setObjectName(QStringLiteral("ToolButton4"));
            divider->setGeometry(left, 3, kDividerWidth, kToolButtonHeight);
            left += kDividerWidth;
        }
        const ToolButtonDesign &design = kToolButtons[i];
        auto *button = new QToolButton(toolBar);
        button->setObjectName(QLatin1String(design.name));
        button->setToolTip(QLatin1String(design.hint));
        button->setAccessibleName(QLatin1String(design.hint));
        button->setIcon(pictures.at(design.picture));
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
    m_runButton = makeButton(m_client, QStringLiteral("ButtonExport"), QStringLiteral("Run"),
                             {120, 48, 57, 25});
    makeLabel(m_client, QStringLiteral("Label1"), QStringLiteral("Number of Qbits"),
              {200, 40, 76, 13});
    makeLabel(m_client, QStringLiteral("Label2"), QStringLiteral("Computation Steps"),
              {288, 40, 89, 13});
    m_acceptButton = makeButton(m_client, QStringLiteral("ButtonAccept"), QStringLiteral("Accept"),
                                {392, 48, 57, 25});
    connect(m_runButton, &QPushButton::clicked, this, &MainWindow::ButtonExportClick);
    connect(m_acceptButton, &QPushButton::clicked, this, &MainWindow::ButtonAcceptClick);

    // Stays at 0: no command moves it.
    auto *idleProgress = new QProgressBar(m_client);
    idleProgress->setObjectName(QStringLiteral("ProgressBar2"));
    idleProgress->setGeometry(544, 80, 150, 16);
    idleProgress->setRange(0, 100);
    idleProgress->setValue(0);
    idleProgress->setTextVisible(false);

    // Made before the grid so the grid is drawn over it; the grid's controls
    // belong to the window, not to the group box.
    auto *gateArea = new QGroupBox(QStringLiteral("QuantumGates"), m_client);
    gateArea->setObjectName(QStringLiteral("GroupBox1"));
    gateArea->setGeometry(80, 104, 905, 465);

    m_resources = CreateSheetResources(this);
    m_controls = CreateSheetControls(m_client, m_resources);
}

void MainWindow::createStatusBar()
{
    m_statusPanels = new StatusPanels(m_client);
    m_statusPanels->setObjectName(QStringLiteral("StatusBar1"));
    m_statusPanels->setGeometry(0, kStatusBarTop, kClientWidth, kClientHeight - kStatusBarTop);

    // Drawn over panel 2.
    m_runProgress = new ProgressIndicator(m_client);
    m_runProgress->setObjectName(QStringLiteral("ProgressBar1"));
    m_runProgress->setGeometry(448, 576, 105, 18);
}

void MainWindow::createTabOrder()
{
    // The counts and buttons first, then the grid row by row from the top,
    // each row's initial state before its cells, each gate before its phase.
    QList<QWidget *> order
        = {m_controls.comboBoxNQB, m_controls.comboBoxCS, m_acceptButton, m_runButton};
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
    if (!m_saveDialog)
        m_saveDialog = CreateSaveDialog(this);
    return m_saveDialog;
}

QFileDialog *MainWindow::openDialog()
{
    if (!m_openDialog)
        m_openDialog = CreateOpenDialog(this);
    return m_openDialog;
}
