// The style: Fusion unless the user names one. Run by CTest with -style,
// QT_STYLE_OVERRIDE or neither; CALVEX_EXPECTED_STYLE says which style that
// run must end up with. The program's own start-up code chooses it.
#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "ui/UserStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <vector>

class TestStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestedStyle_data();
    void requestedStyle();
    void styleInUse();
    void windowKeepsItsLayout();
};

// Arguments leave out the program name, an empty environment means the variable is unset, and an
// empty name means that no style was asked for.
void TestStyle::requestedStyle_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QByteArray>("named");

    QTest::newRow("none") << QByteArrayList() << QByteArray() << QByteArray();
    QTest::newRow("-style NAME") << QByteArrayList {"-style", "windows"} << QByteArray()
                                 << QByteArray("windows");
    // The capital must survive: the comparison is exact, so the name has to come back as it was
    // typed.
    QTest::newRow("-style=NAME") << QByteArrayList {"-style=Windows"} << QByteArray()
                                 << QByteArray("Windows");
    QTest::newRow("--style NAME") << QByteArrayList {"--style", "windows"} << QByteArray()
                                  << QByteArray("windows");
    QTest::newRow("--style=NAME") << QByteArrayList {"--style=windows"} << QByteArray()
                                  << QByteArray("windows");
    QTest::newRow("among other arguments")
        << QByteArrayList {"road.orv", "-style", "windows", "-reverse"} << QByteArray()
        << QByteArray("windows");
    QTest::newRow("the last one wins") << QByteArrayList {"-style", "windows", "-style=fusion"}
                                       << QByteArray() << QByteArray("fusion");
    QTest::newRow("environment") << QByteArrayList() << QByteArray("Windows")
                                 << QByteArray("Windows");
    QTest::newRow("command line beats environment")
        << QByteArrayList {"-style", "fusion"} << QByteArray("windows") << QByteArray("fusion");
    // What follows -style here is only the null pointer that ends argv, and the result must be
    // empty.
    QTest::newRow("-style with no name after it")
        << QByteArrayList {"-style"} << QByteArray() << QByteArray();
    QTest::newRow("-stylesheet is not -style")
        << QByteArrayList {"-stylesheet", "look.qss"} << QByteArray() << QByteArray();
    QTest::newRow("a file named like a style")
        << QByteArrayList {"windows"} << QByteArray() << QByteArray();
}

void TestStyle::requestedStyle()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, environment);
    QFETCH(QByteArray, named);

    QByteArrayList bytes {QByteArrayLiteral("calvex")};
    bytes += arguments;
    // These pointers lead into the arrays held by bytes, so bytes must stay alive and unchanged
    // until RequestedStyle has returned.
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const QByteArray saved = qgetenv("QT_STYLE_OVERRIDE");
    // qgetenv gives an empty array both for an unset variable and for an empty one; this flag
    // tells them apart when the old state is put back.
    const bool wasSet = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    if (environment.isEmpty())
        qunsetenv("QT_STYLE_OVERRIDE");
    else
        qputenv("QT_STYLE_OVERRIDE", environment);
    const QString got = RequestedStyle(int(bytes.size()), argv.data());
    // Restored before the comparison, since a failing QCOMPARE returns from the method at once and
    // would leave the row's value behind.
    if (wasSet)
        qputenv("QT_STYLE_OVERRIDE", saved);
    else
        qunsetenv("QT_STYLE_OVERRIDE");
    QCOMPARE(got, QString::fromLatin1(named));
}

void TestStyle::styleInUse()
{
    // The value is compared letter for letter with QStyle::name(), so it has to be in that
    // spelling; without the variable, the run must end up with fusion.
    const QString expected
        = qEnvironmentVariable("CALVEX_EXPECTED_STYLE", QStringLiteral("fusion"));
    QCOMPARE(QApplication::style()->name(), expected);
    MainWindow window;
    // A widget can carry a style of its own, so the application's style alone does not prove what
    // the controls are drawn with.
    for (const char *name : {"ComboBoxNQB", "ButtonAccept", "ToolButton1", "Edit1"}) {
        auto *control = window.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(control, name);
        QCOMPARE(control->style()->name(), expected);
    }
}

namespace {

struct Place
{
    QString name;
    QRect geometry;
    // Taken relative to the window: false for a control hidden itself or through a parent inside
    // the window.
    bool shown;
};

// Where every named control of a new window sits, in the order they were made.
std::vector<Place> placesOfANewWindow(QSize *client)
{
    MainWindow window;
    window.show();
    // On failure client keeps the caller's value and the list is empty, which the size checks in
    // windowKeepsItsLayout turn into a failure.
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    *client = window.clientArea()->size();
    std::vector<Place> places;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->objectName().isEmpty() && !control->objectName().startsWith(u"qt_"))
            places.push_back(
                {control->objectName(), control->geometry(), control->isVisibleTo(&window)});
    }
    return places;
}

} // namespace

void TestStyle::windowKeepsItsLayout()
{
    QSize client;
    const std::vector<Place> here = placesOfANewWindow(&client);
    QVERIFY(here.size() > 266); // the grid, the selectors and the window's own controls
    QCOMPARE(client, QSize(986, 593));

    // Only the name is kept: setStyle deletes the application style it replaces, so the old one
    // has to be made again from its name.
    const QString inUse = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QSize fusionClient;
    const std::vector<Place> fusion = placesOfANewWindow(&fusionClient);
    // Put back before the comparisons, since a failing one leaves the method early.
    QApplication::setStyle(QStyleFactory::create(inUse));

    QCOMPARE(fusionClient, client);
    QCOMPARE(here.size(), fusion.size());
    for (std::size_t i = 0; i < here.size(); ++i) {
        QCOMPARE(here[i].name, fusion[i].name);
        QVERIFY2(here[i].geometry == fusion[i].geometry && here[i].shown == fusion[i].shown,
                 qPrintable(here[i].name));
    }
}

int main(int argc, char *argv[])
{
    // As the program starts: the user's style is read before QApplication
    // takes -style out of the arguments.
    const QString requested = RequestedStyle(argc, argv);
    // Takes argc by reference and removes the options Qt knows, so qExec below gets a list without
    // -style, which it would reject as unknown.
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    SetUpApplication(requested);
    TestStyle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_style.moc"
