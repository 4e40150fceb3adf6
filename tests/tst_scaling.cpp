// Pictures on screens of 1, 1.5 and 2 device pixels per pixel: CTest runs this
// under each QT_SCALE_FACTOR. Every picture must be drawn from a rendering of
// its own device size, never an enlarged smaller one.
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <optional>

namespace {

// An unset or unparsable variable leaves ok false and the factor falls back to 1.0, so a run
// started by hand without QT_SCALE_FACTOR is checked as a plain screen.
qreal scaleFactor()
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

// Rounds to the nearest whole pixel: 16 at 1.5 gives 24, and a bar 33 wide gives 49.5, so 50.
int devicePixels(int size)
{
    return qRound(size * scaleFactor());
}

// Where in `shot` every opaque pixel of `picture` shows with its own colour,
// searched within `area`; nothing when it shows nowhere.
std::optional<QPoint> findOpaquePixels(const QImage &shot, const QImage &picture, const QRect &area)
{
    // A picture without opaque pixels, or a null one, would match at the first place tried, so
    // callers must first make sure it has some.
    const QImage want = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage have = shot.convertToFormat(QImage::Format_ARGB32);
    // QRect::bottom() is the last row inside, hence the + 1: a picture 16 high in rows 0 to 23 is
    // tried with its top at 0 to 8. The area must lie within the shot.
    for (int top = area.top(); top + want.height() <= area.bottom() + 1; ++top) {
        for (int left = area.left(); left + want.width() <= area.right() + 1; ++left) {
            bool same = true;
            for (int y = 0; same && y < want.height(); ++y) {
                for (int x = 0; same && x < want.width(); ++x) {
                    const QRgb pixel = want.pixel(x, y);
                    // Partly transparent pixels are blended with the button behind them and cannot
                    // be predicted, so they are skipped. The mask drops alpha and compares only
                    // the colour.
                    if (qAlpha(pixel) == 255)
                        same = (have.pixel(left + x, top + y) & 0xFFFFFF) == (pixel & 0xFFFFFF);
                }
            }
            if (same)
                return QPoint(left, top);
        }
    }
    return std::nullopt;
}

int opaquePixels(const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += qAlpha(picture.pixel(x, y)) == 255;
    }
    return count;
}

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void toolBarShowsItsRenderings_data();
    void toolBarShowsItsRenderings();
    void picturesHaveEveryRendering_data();
    void picturesHaveEveryRendering();
    void aboutShowsTheIconAtTheScreensSize();
};

void TestScaling::initTestCase()
{
    // The expected sizes below rest on this ratio. QTest runs no test function once initTestCase()
    // has failed, so a screen with another ratio stops here.
    QCOMPARE(qApp->devicePixelRatio(), scaleFactor());
}

void TestScaling::toolBarShowsItsRenderings_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");

    QTest::newRow("New") << "ToolButton1"
                         << "new";
    QTest::newRow("Open") << "ToolButton2"
                          << "open";
    QTest::newRow("Save") << "ToolButton3"
                          << "save";
    QTest::newRow("Run") << "ToolButton5"
                         << "run";
}

void TestScaling::toolBarShowsItsRenderings()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);

    MainWindow window;
    window.ButtonAcceptClick(); // Save and Run enabled: their pictures in colour
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    auto *tool = window.findChild<QToolButton *>(button);
    QVERIFY(bar && tool);
    QVERIFY(tool->isEnabled());

    const QPixmap grabbed = bar->grab();
    QCOMPARE(grabbed.devicePixelRatio(), scaleFactor());
    const QImage shot = grabbed.toImage();
    QCOMPARE(shot.size(), QSize(devicePixels(bar->width()), devicePixels(bar->height())));

    const int size = devicePixels(16);
    // The 16-pixel file has no size in its name; the others do, so "new" at 1.5 is read from
    // new-24.png.
    const QString file = size == 16 ? QStringLiteral(":/icons/%1.png").arg(picture)
                                    : QStringLiteral(":/icons/%1-%2.png").arg(picture).arg(size);
    const QImage rendering(file);
    // A file that is not there loads as a null image of size 0 x 0 and fails here, before the
    // search could match it anywhere.
    QCOMPARE(rendering.size(), QSize(size, size));
    // More than an eighth must be opaque, 32 pixels of a 16-pixel picture or 72 of a 24-pixel one,
    // so that a match means something.
    QVERIFY(opaquePixels(rendering) > size * size / 8);

    const QRect g = tool->geometry();
    // The button's rectangle in device pixels, widened to whole ones. With left 5 and right 27 at
    // 1.5, the left edge is floor(7.5) = 7 and the right one ceil(42) - 1 = 41.
    const QRect area(QPoint(qFloor(g.left() * scaleFactor()), qFloor(g.top() * scaleFactor())),
                     QPoint(qCeil((g.right() + 1) * scaleFactor()) - 1,
                            qCeil((g.bottom() + 1) * scaleFactor()) - 1));
    QVERIFY2(findOpaquePixels(shot, rendering, area).has_value(),
             qPrintable(file + QStringLiteral(" does not show on ") + button));

    // The check tells a rendering from the 16-pixel picture enlarged.
    if (size > 16) {
        // Same size and same area as the search above, so only the pixels differ. At 16 pixels the
        // scaled picture would be the rendering itself, hence the condition.
        const QImage enlarged
            = QImage(QStringLiteral(":/icons/%1.png").arg(picture))
                  .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(!findOpaquePixels(shot, enlarged, area).has_value());
    }
}

void TestScaling::picturesHaveEveryRendering_data()
{
    QTest::addColumn<QIcon>("icon");
    QTest::addColumn<QList<int>>("sizes");

    const QList<int> toolBar {16};
    for (const char *name : {"new", "open", "save", "arrow", "run", "run_blue"})
        QTest::newRow(name) << ToolBarPicture(QLatin1String(name)) << toolBar;
    QTest::newRow("program icon") << ProgramIcon() << QList<int> {16, 24, 32, 48, 64};
}

void TestScaling::picturesHaveEveryRendering()
{
    QFETCH(QIcon, icon);
    QFETCH(QList<int>, sizes);

    // Each size, and for it a rendering of the screen's own device size.
    const QList<QSize> available = icon.availableSizes();
    for (int size : sizes) {
        // At 1.5 a size of 16 asks for 16 and 24; at 1 both values are the same.
        for (int pixels : {size, devicePixels(size)}) {
            QVERIFY2(available.contains(QSize(pixels, pixels)),
                     qPrintable(QStringLiteral("%1 px for %2").arg(pixels).arg(size)));
        }
        // QIcon does not enlarge, so without a large enough rendering the pixmap would come out
        // smaller than the size compared next.
        const QPixmap drawn = icon.pixmap(QSize(size, size));
        QCOMPARE(drawn.size(), QSize(devicePixels(size), devicePixels(size)));
        QCOMPARE(drawn.devicePixelRatio(), scaleFactor());
    }
}

void TestScaling::aboutShowsTheIconAtTheScreensSize()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QAction *>(QStringLiteral("About1"))->trigger();
    AboutWindow *about = window.aboutWindow();
    QVERIFY(about);
    auto *image = about->findChild<QLabel *>(QStringLiteral("Image1"));
    QVERIFY(image);
    const QPixmap shown = image->pixmap();
    QCOMPARE(shown.size(), QSize(devicePixels(32), devicePixels(32)));
    QCOMPARE(shown.devicePixelRatio(), scaleFactor());
    QImage rendering(QStringLiteral(":/icons/calvex-%1.png").arg(devicePixels(32)));
    // An image loaded from this file has ratio 1, and comparing images with QCOMPARE takes the
    // ratio into account.
    rendering.setDevicePixelRatio(scaleFactor());
    // Both sides need one format to compare equal; premultiplied also drops whatever colour fully
    // transparent pixels carry.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             rendering.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    about->close();
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
