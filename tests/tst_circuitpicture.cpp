/*
 * Tests how a quantum circuit becomes a picture. Most tests open a circuit file from the pictures
 * folder into a detached sheet, read it into a CircuitPicture, then compare what PictureDrawing,
 * PictureLayout and the SVG, PNG, TeX and PDF writers make of it with tables, stored goldens or
 * rendered pixels. A slot whose name ends in _data fills the table that the slot without that
 * ending fetches by column name. The goldens are shared state: in update mode the goldens slot
 * rewrites them, and the TeX compile and command line slots, declared later, read the new ones.
 * The last tests run the program itself in a temporary folder.
 */
#include "circuit/CircuitAsPicture.h"
#include "circuit/PictureLayout.h"
#include "circuit/PictureRules.h"
#include "files/CircuitFile.h"
#include "files/CircuitPicture.h"
#include "sheet/SheetOperations.h"
#include "support/DetachedSheet.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "support/SheetPicture.h"
#include "text/Errors.h"
#include "text/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

#include <unistd.h>

// The circuits drawn here and their golden pictures live in tests/pictures.
// CALVEX_UPDATE_GOLDENS=1 rewrites the goldens from what the code draws now.

Q_DECLARE_METATYPE(PictureOptions)
Q_DECLARE_METATYPE(CircuitPicture)

namespace {

using Shape = PictureCell::Shape;

// CALVEX_PROGRAM and CALVEX_PICTURES_DIR must reach the compiler as quoted strings, since
// QStringLiteral takes nothing but a literal.
const QString kProgram = QStringLiteral(CALVEX_PROGRAM);

// The folder comes without a trailing slash, so callers put one before the file's name.
QString picturesDir()
{
    return QStringLiteral(CALVEX_PICTURES_DIR);
}

// Takes the bare name, without folder or extension: "rules" gives the folder's rules.orv.
QString circuitPath(const QString &circuit)
{
    return picturesDir() + QLatin1Char('/') + circuit + QStringLiteral(".orv");
}

// Several data tables loop over this list, so a name added here gains rows for goldens, SVG
// structure, ink, PDF and TeX lines at once. It needs its .orv in the pictures folder, and its
// .svg and .tex goldens, which a run in update mode writes.
const QStringList kCircuits = {
    QStringLiteral("two-by-three"), QStringLiteral("one-by-one"), QStringLiteral("full"),
    QStringLiteral("controls"),     QStringLiteral("typos"),      QStringLiteral("refused"),
    QStringLiteral("states"),       QStringLiteral("rules"),      QStringLiteral("no-steps"),
};

using Mark = PictureMark;
using Place = PicturePhasePlace;

// The picture of a circuit file as an Open in the editor leaves the sheet.
CircuitPicture openPicture(const QString &path)
{
    // Loading tells "Load  done" through an information box, as leavesTheSheetAsItWas shows, so
    // the object that takes such boxes has to exist before the load.
    ScriptedDialogs dialogs;
    DetachedSheet detached;
    ClearSheetForOpen(detached.sheet);
    LoadCircuitFile(detached.sheet, path, &detached.host);
    // The name goes in without its folder and comes back as the SVG's title, so a path here would
    // make the titles depend on where the tests are kept.
    return ReadCircuitPicture(detached.sheet, QFileInfo(path).fileName());
}

// Stretches the drawing over the whole image, so a size of twice the layout's gives two pixels to
// each unit of the picture. What nothing is drawn on stays transparent, and the ink checks rest on
// that: a pixel with alpha above 0 is ink.
QImage render(const QByteArray &svg, QSize size)
{
    QSvgRenderer renderer(svg);
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds whatever was in memory; without this fill, leftover values would count as
    // ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The target rectangle is given in full, so the result fills the image whatever size the SVG
    // states for itself.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Counts the solid part of a red stroke and leaves out its blended edge. On the white page of a
// PDF a half covered edge pixel is about (255, 128, 128), and its green of 128 is over the limit
// of 80.
bool isRed(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qRed(pixel) > 160 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Where drawn ink may lie, with the room anti-aliasing takes.
class InkRegions
{
public:
    // Widens the rectangle by 2 on each side in image pixels, so callers scale first and add
    // afterwards. A wire passed as a line of height 0 at y = 20 becomes the band from 18 to 22.
    // With mustHaveInk false, a region permits ink without asking for it.
    void add(const QString &what, const QRectF &rect, bool mustHaveInk = true)
    {
        m_regions.append({what, rect.adjusted(-2, -2, 2, 2), mustHaveInk});
    }
    // One region that holds the pixel is enough, and regions may overlap. With no region added, no
    // pixel is allowed, which is how a picture without refused phases forbids red.
    bool allows(QPoint p) const
    {
        for (const Region &region : m_regions) {
            // Tests the middle of the pixel, not its corner: pixel (10, 7) is looked up at (10.5,
            // 7.5).
            if (region.rect.contains(QPointF(p) + QPointF(0.5, 0.5)))
                return true;
        }
        return false;
    }
    // The first region that must show ink but shows none; empty when all do.
    QString emptyRegion(const QImage &image) const
    {
        // Regions are tried in the order they were added, so a failure names the earliest one left
        // empty. toAlignedRect rounds outwards, which keeps pixels that the region covers in part.
        for (const Region &region : m_regions) {
            if (region.mustHaveInk && !hasInk(image, region.rect.toAlignedRect()))
                return region.what;
        }
        return QString();
    }
    // Stops at the first pixel in rect that has any alpha and, where counts is given, that counts
    // accepts. It is static so that tests can ask about an image without building regions.
    static bool hasInk(const QImage &image, const QRect &rect,
                       const std::function<bool(QRgb)> &counts = nullptr)
    {
        // Clipping keeps pixel() inside the image, where alone it is valid. A rect wholly outside
        // leaves an empty intersection, the loops do not run, and the answer is no ink.
        const QRect inside = rect.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) > 0 && (!counts || counts(pixel)))
                    return true;
            }
        }
        return false;
    }

private:
    // A part of the drawing: what names it in failure messages, and rect is already widened by
    // add().
    struct Region
    {
        QString what;
        QRectF rect;
        bool mustHaveInk;
    };
    QList<Region> m_regions;
};

// Names a cell for failure messages. checkInk passes a row counted from the top as the first
// number, so with qubit 0 at the bottom of five, "(0, 1)" in its messages is qubit 4 in step 1.
QString cellName(int qubit, int step)
{
    return QStringLiteral("(%1, %2)").arg(qubit).arg(step);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls each _data slot before its
// test. The two helpers under plain private are not slots, so they are not run as tests. Keep
// goldens ahead of the slots that read golden files, or an update run would check those against
// the old ones.
class TestCircuitPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheCircuitAsRunExportsIt_data();
    void readsTheCircuitAsRunExportsIt();
    void reportsWhatRunWouldRefuse();
    void drawsEachCellByItsRule_data();
    void drawsEachCellByItsRule();
    void joinsACntrToTheGatesItControls_data();
    void joinsACntrToTheGatesItControls();
    void leavesTheSheetAsItWas();

    void goldens_data();
    void goldens();
    void sameBytesEveryTime_data();
    void sameBytesEveryTime();

    void svgIsXmlWithTitleAndFittedViewBox_data();
    void svgIsXmlWithTitleAndFittedViewBox();
    void inkLiesInItsBoxesAndNowhereElse_data();
    void inkLiesInItsBoxesAndNowhereElse();
    void pngIsTheSvgAtTwiceItsSize();
    void texCompilesWithQuantikz();
    void everyCharacterInEveryFormat();
    void pdfIsTheSameDrawing_data();
    void pdfIsTheSameDrawing();
    void texStructure();
    void texLinesCrossNoBoxTheyDoNotJoin_data();
    void texLinesCrossNoBoxTheyDoNotJoin();
    void texKeepsTextsAsTyped();

    void formatFromExtension_data();
    void formatFromExtension();
    void defaultPath_data();
    void defaultPath();
    void writesWholeFilesOnly();

    void commandLine_data();
    void commandLine();
    void commandLineGivesTheSameBytesTwice();

private:
    QByteArray golden(const QString &name, const QByteArray &actual);
    // Ink only where the layout puts a part, and in every part; red only in
    // refused phases. The image is the picture at scale times its size.
    void checkInk(const QImage &image, const PictureLayout &layout, double scale);
};

// Each row names one cell of a circuit file and what the reader must make of it. The shape travels
// as an int, so the enum needs no metatype declaration and a mismatch prints as numbers.
void TestCircuitPicture::readsTheCircuitAsRunExportsIt_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<int>("qubit");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("refused");

    // Texts pass through fromUtf8 because some rows hold characters beyond ASCII, such as the
    // ellipsis of a cut text.
    const auto row = [](const char *name, const char *circuit, int q, int s, Shape shape,
                        const char *text, const char *phase, bool refused = false) {
        QTest::newRow(name) << QString::fromUtf8(circuit) << q << s << int(shape)
                            << QString::fromUtf8(text) << QString::fromUtf8(phase) << refused;
    };
    row("box with its phase", "two-by-three", 0, 0, Shape::Box, "H", "45");
    row("empty phase is 0, not shown", "two-by-three", 0, 1, Shape::Box, "Ph", "");
    row("phase at the limit", "two-by-three", 0, 2, Shape::Box, "CN", "-360");
    row("I is bare wire, its phase not shown", "controls", 2, 1, Shape::Wire, "", "");
    row("lower case with a phase", "two-by-three", 1, 0, Shape::Unknown, "h", "7");
    // The expected phase is the value in decimal digits, whatever notation the file used.
    row("Cntr with a phase in hexadecimal", "two-by-three", 1, 1, Shape::Control, "Cntr", "16");
    row("Cntr", "controls", 0, 0, Shape::Control, "Cntr", "");
    row("Cntr with a phase", "controls", 2, 2, Shape::Control, "Cntr", "30");
    row("empty gate is bare wire", "controls", 3, 0, Shape::Wire, "", "");
    row("lower case", "typos", 1, 0, Shape::Unknown, "h", "");
    row("not a name", "typos", 1, 1, Shape::Unknown, "X", "");
    row("wrong case of Cntr", "typos", 1, 2, Shape::Unknown, "cntr", "");
    // The shown text is 24 characters long: the first 23 of the gate's text and the ellipsis that
    // marks the cut.
    row("long text cut, phase kept", "typos", 1, 3, Shape::Unknown, "Hadamard gate, twice ov\u2026",
        "30");
    row("markup as written", "typos", 0, 0, Shape::Unknown, "a<b & \"c\"", "");
    row("spaces kept", "typos", 0, 3, Shape::Unknown, " ccn ", "");
    // A refused phase keeps the characters it was typed with, so the reader of the picture can
    // find it in the sheet. An accepted one is shown as its decimal value.
    row("out of range, as written", "refused", 1, 0, Shape::Box, "H", "361", true);
    row("not an integer, as written", "refused", 1, 1, Shape::Box, "Ph", "abc", true);
    row("plus sign in decimal", "refused", 1, 2, Shape::Box, "Ft1", "45");
    row("hexadecimal in decimal", "refused", 1, 3, Shape::Box, "CPh", "16");
    // A phase is judged even where the gate is empty or I, so a cell can be bare wire and refused
    // at the same time.
    row("refused on an empty gate", "refused", 0, 0, Shape::Wire, "", "-361", true);
    row("trailing space on I", "refused", 0, 1, Shape::Wire, "", "5 ", true);
    // Both ends of the range belong to it: 360 here and -360 above are accepted, 361 and -361 are
    // refused.
    row("phase at the upper limit", "refused", 0, 2, Shape::Box, "CN", "360");
    row("hexadecimal zero not shown", "states", 2, 0, Shape::Box, "Ft1", "");
    row("minus zero not shown", "states", 3, 1, Shape::Box, "H", "");
}

// Opens the circuit afresh for each row and compares one cell. An empty expected phase stands both
// for a phase left out and for one that is zero, as neither is shown.
void TestCircuitPicture::readsTheCircuitAsRunExportsIt()
{
    QFETCH(QString, circuit);
    QFETCH(int, qubit);
    QFETCH(int, step);
    QFETCH(int, shape);
    QFETCH(QString, text);
    QFETCH(QString, phase);
    QFETCH(bool, refused);

    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const PictureCell &cell = picture.cell(qubit, step);
    QCOMPARE(int(cell.shape), shape);
    // For bare wire the text is left out of the comparison; the empty text in those rows is a
    // filler and states nothing about the cell.
    if (cell.shape != Shape::Wire)
        QCOMPARE(cell.text, text);
    QCOMPARE(cell.phase, phase);
    QCOMPARE(cell.refused, refused);
}

// One message comes back although four phases are refused, because problems repeats what Run says
// and Run stops at the first. The cells carry the full result.
void TestCircuitPicture::reportsWhatRunWouldRefuse()
{
    const CircuitPicture refused = openPicture(circuitPath(QStringLiteral("refused")));
    // What Run says: the first refused phase in its order (qubit 1 first,
    // left to right), where its phase file ends; every one is drawn red.
    QCOMPARE(refused.problems,
             QStringList({QStringLiteral("Must Be Number Between -360 and 360!")}));
    // Counts over the whole picture, so a cell refused by mistake shows up even if no row of the
    // reading test looks at it.
    int red = 0;
    for (const PictureCell &cell : refused.cells)
        red += cell.refused ? 1 : 0;
    // The four are 361 and abc on qubit 1, and -361 and "5 " on qubit 0, the rows marked refused
    // in readsTheCircuitAsRunExportsIt_data.
    QCOMPARE(red, 4);

    const CircuitPicture states = openPicture(circuitPath(QStringLiteral("states")));
    QVERIFY(states.problems.isEmpty());
    // "|0> " is not an initial state: Run exports it as NoP.
    QCOMPARE(states.states, QList<int>({0, 1, 2, 0}));
}

// Expected values are those of the drawn cell, not of the read one. A CN drawn as a target has an
// empty text because the sign stands for the name, and an accepted "-45" has become a true minus
// sign, U+2212, followed by 45.
void TestCircuitPicture::drawsEachCellByItsRule_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<int>("qubit");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phase");

    // The defaults describe a cell with no phase and no name to show, so rows for plain dots and
    // targets can end after the mark.
    const auto row = [](const char *name, const char *circuit, int q, int s, Mark mark,
                        Place place = Place::None, const char *text = "", const char *phase = "") {
        QTest::newRow(name) << QString::fromUtf8(circuit) << q << s << int(mark) << int(place)
                            << QString::fromUtf8(text) << QString::fromUtf8(phase);
    };
    row("CN with a Cntr: a target, its phase beside", "rules", 0, 0, Mark::Target, Place::Beside,
        "", "\u221245");
    row("the Cntr of a CN", "rules", 2, 0, Mark::Control);
    row("CCN with two Cntr: a target", "rules", 4, 1, Mark::Target);
    row("H in a controlled step stands alone", "rules", 1, 1, Mark::Box, Place::None, "H");
    // CPh changes its form with its company: beside a Cntr it is a dot with the phase next to it,
    // and without one, further down, a box that holds both name and phase.
    row("CPh with a Cntr: a dot, its phase beside", "rules", 1, 2, Mark::PhaseDot, Place::Beside,
        "", "90");
    row("a Cntr's phase beside it", "rules", 2, 3, Mark::Control, Place::Beside, "", "\u221230");
    row("a controlled Ft1 stays a box, its phase in it", "rules", 4, 3, Mark::Box, Place::InBox,
        "Ft1", "45");
    row("a controlled Ft2 stays a box", "rules", 0, 3, Mark::Box, Place::None, "Ft2");
    row("Ph beside a Cntr: a box, minus sign of print", "rules", 1, 4, Mark::Box, Place::InBox,
        "Ph", "\u221290");
    // Without a Cntr in its step, a CN has nothing to be joined to and is drawn as a box with its
    // name.
    row("CN without a Cntr: a box", "rules", 0, 5, Mark::Box, Place::None, "CN");
    row("CPh without a Cntr: a box, its phase in it", "rules", 2, 5, Mark::Box, Place::InBox, "CPh",
        "10");
    // The cell stays bare wire, yet 400 is out of range and has to be seen, so the phase is drawn
    // where a dot would have it.
    row("a refused phase on I: beside, as written", "rules", 2, 7, Mark::Wire, Place::Beside, "",
        "400");
    // The minus of a refused phase is left as the hyphen that was typed; accepted phases get the
    // minus sign of print.
    row("a refused minus stays as written", "refused", 0, 0, Mark::Wire, Place::Beside, "", "-361");
    row("a typo: a dashed box", "rules", 3, 7, Mark::DashedBox, Place::None, "cn");
    row("a typo beside a Cntr: a dashed box", "controls", 0, 3, Mark::DashedBox, Place::None, "cn");
}

// Draws the circuit both ways up. The mark, the phase's place and the texts must be the same in
// both; the row alone differs.
void TestCircuitPicture::drawsEachCellByItsRule()
{
    QFETCH(QString, circuit);
    QFETCH(int, qubit);
    QFETCH(int, step);
    QFETCH(int, mark);
    QFETCH(int, place);
    QFETCH(QString, text);
    QFETCH(QString, phase);

    const CircuitPicture picture = openPicture(circuitPath(circuit));
    for (const bool top : {false, true}) {
        // The fields go in as qubit0Top, background, standalone; the empty braces leave the
        // background unset.
        const PictureDrawing drawing(picture, PictureOptions {top, {}, false});
        // Rows count from the top. In the five qubits of "rules", qubit 0 is in row 4 by default
        // and in row 0 when it is put on top.
        QCOMPARE(drawing.rowOf(qubit), top ? qubit : picture.qubits - 1 - qubit);
        const DrawnCell &cell = drawing.cell(drawing.rowOf(qubit), step);
        QCOMPARE(int(cell.mark), mark);
        QCOMPARE(int(cell.phasePlace()), place);
        QCOMPARE(cell.text, text);
        QCOMPARE(cell.phase, phase);
    }
}

// Each row names a step and the highest and lowest qubit its line must reach. Gates in between
// that take no part, such as the H in step 1 of "rules", do not shorten it.
void TestCircuitPicture::joinsACntrToTheGatesItControls_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("high"); // the qubits the line joins; -1: no line
    QTest::addColumn<int>("low");

    QTest::newRow("CN and its Cntr, I between") << "rules" << 0 << 2 << 0;
    QTest::newRow("CCN and two Cntr, H between") << "rules" << 1 << 4 << 0;
    QTest::newRow("CPh and its Cntr") << "rules" << 2 << 3 << 1;
    QTest::newRow("Ft1, Ft2 and a Cntr") << "rules" << 3 << 4 << 0;
    QTest::newRow("H and Ph beside a Cntr") << "rules" << 4 << -1 << -1;
    QTest::newRow("CN and CPh without a Cntr") << "rules" << 5 << -1 << -1;
    // Controls with no gate to control are not joined to each other.
    QTest::newRow("two Cntr alone") << "rules" << 6 << -1 << -1;
    QTest::newRow("past a typo and a refused phase") << "rules" << 7 << 4 << 0;
    QTest::newRow("two Cntr and a CCN") << "controls" << 0 << 2 << 0;
    QTest::newRow("Ph above a Cntr and a CN") << "controls" << 1 << 1 << 0;
    QTest::newRow("Cntr alone") << "controls" << 2 << -1 << -1;
    // The other gate in this step is the typo "cn", which is not a gate's name, so the Cntr has no
    // partner and no line is drawn.
    QTest::newRow("partner Run defaults to I") << "controls" << 3 << -1 << -1;
}

// The table speaks in qubits and the link in rows, so the expected ends are swapped when the
// picture is turned over.
void TestCircuitPicture::joinsACntrToTheGatesItControls()
{
    QFETCH(QString, circuit);
    QFETCH(int, step);
    QFETCH(int, high);
    QFETCH(int, low);

    const CircuitPicture picture = openPicture(circuitPath(circuit));
    for (const bool top : {false, true}) {
        const PictureDrawing drawing(picture, PictureOptions {top, {}, false});
        const std::optional<DrawnLink> &link = drawing.link(step);
        // A negative high means that the step must have no link in either orientation.
        if (high < 0) {
            QVERIFY(!link);
            continue;
        }
        // QVERIFY leaves the function when it fails, so the lines below do not read an empty
        // optional.
        QVERIFY(link);
        // Step 0 of "rules" joins qubits 2 and 0 of five. By default they lie in rows 2 and 4, so
        // the high qubit is the top end; with qubit 0 on top they lie in rows 2 and 0, and the low
        // one is.
        QCOMPARE(link->topRow, drawing.rowOf(top ? low : high));
        QCOMPARE(link->bottomRow, drawing.rowOf(top ? high : low));
    }
}

// Follows the steps of openPicture by hand because it needs the sheet afterwards. The circuit with
// refused phases is used so that the reader has something to report and could be caught showing
// it.
void TestCircuitPicture::leavesTheSheetAsItWas()
{
    ScriptedDialogs dialogs;
    DetachedSheet detached;
    ClearSheetForOpen(detached.sheet);
    LoadCircuitFile(detached.sheet, circuitPath(QStringLiteral("refused")), &detached.host);
    // The sheet is compared through the bytes it would be saved as, taken before and after the
    // picture is read.
    const QByteArray before = CircuitFileBytes(detached.sheet);
    ReadCircuitPicture(detached.sheet, QStringLiteral("refused.orv"));
    QCOMPARE(CircuitFileBytes(detached.sheet), before);
    // No box: the picture reports, Run shows.
    QCOMPARE(dialogs.informations(), QStringList {QStringLiteral("Load  done")});
}

// Returns the stored bytes for goldens to compare with. In update mode the new bytes are written
// first and then read back, so the comparison that follows is with what has just been stored.
QByteArray TestCircuitPicture::golden(const QString &name, const QByteArray &actual)
{
    // The name may lead out of the folder, as the README row's ../../docs/circuit.svg does, so an
    // update rewrites that file too.
    const QString path = picturesDir() + QLatin1Char('/') + name;
    if (qEnvironmentVariableIntValue("CALVEX_UPDATE_GOLDENS") == 1)
        WriteFileBytes(path, actual);
    return ReadFileBytes(path);
}

// The rows that come from the circuit list are named after their files, such as "rules.svg", so a
// failing row points at the golden to look at.
void TestCircuitPicture::goldens_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<QString>("file"); // in tests/pictures
    QTest::addColumn<PictureOptions>("options");
    for (const QString &circuit : kCircuits) {
        // PNG has no goldens; pngIsTheSvgAtTwiceItsSize compares its pixels with the rendered SVG
        // instead.
        for (const char *extension : {"svg", "tex"}) {
            const QString file = circuit + QLatin1Char('.') + QLatin1String(extension);
            QTest::newRow(qPrintable(file)) << circuit << file << PictureOptions();
        }
    }
    const PictureOptions top {true, {}, false};
    // Colours are written as alpha, red, green, blue, two hexadecimal digits each, so 0xFFFFFFFF
    // is opaque white.
    const PictureOptions white {false, 0xFFFFFFFF, false};
    const PictureOptions standalone {false, {}, true};
    QTest::newRow("qubit 0 on top, SVG") << "rules"
                                         << "rules-qubit0-top.svg" << top;
    QTest::newRow("qubit 0 on top, TeX") << "rules"
                                         << "rules-qubit0-top.tex" << top;
    QTest::newRow("a background") << "rules"
                                  << "rules-white.svg" << white;
    // The alpha of 0x80336699 is 0x80, 128 of 255, so the background lets about half of what lies
    // behind it through.
    QTest::newRow("half transparent")
        << "two-by-three"
        << "two-by-three-translucent.svg" << PictureOptions {false, 0x80336699, false};
    QTest::newRow("standalone TeX") << "rules"
                                    << "rules-standalone.tex" << standalone;
    QTest::newRow("PDF") << "rules"
                         << "rules.pdf" << PictureOptions();
    QTest::newRow("PDF, qubit 0 on top, a background")
        << "rules"
        << "rules-qubit0-top-white.pdf" << PictureOptions {true, 0xFFFFFFFF, false};
    // The README's example picture, drawn as the README says.
    QTest::newRow("README") << "rules"
                            << "../../docs/circuit.svg" << white;
}

// The format follows from the golden's extension, so a row in the table needs one that
// PictureFormatOf knows; the optional is read without a check.
void TestCircuitPicture::goldens()
{
    QFETCH(QString, circuit);
    QFETCH(QString, file);
    QFETCH(PictureOptions, options);

    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const QByteArray actual = PictureBytes(picture, *PictureFormatOf(file), options);
    const QByteArray expected = golden(file, actual);
    // Whole files are compared first, and the split into lines is made when they differ.
    if (actual != expected) {
        // Line by line, so the failure names the first line that moved.
        const QList<QByteArray> a = actual.split('\n');
        const QList<QByteArray> e = expected.split('\n');
        // value(i) gives an empty line past the end of the shorter file, so the loop can run to
        // the longer one's length without an index out of range.
        for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i)
            QCOMPARE(a.value(i), e.value(i));
    }
}

void TestCircuitPicture::sameBytesEveryTime_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("svg") << QStringLiteral("svg");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("tex") << QStringLiteral("tex");
    QTest::newRow("pdf") << QStringLiteral("pdf");
}

// Opens and draws each circuit twice in one process, the second time under another default locale.
// commandLineGivesTheSameBytesTwice does the like across two processes.
void TestCircuitPicture::sameBytesEveryTime()
{
    QFETCH(QString, extension);
    // PictureFormatOf wants a file name, so a stand-alone extension gets an "x." in front.
    const PictureFormat format = *PictureFormatOf(QStringLiteral("x.") + extension);
    for (const QString &circuit :
         {QStringLiteral("full"), QStringLiteral("refused"), QStringLiteral("rules")}) {
        const QByteArray first = PictureBytes(openPicture(circuitPath(circuit)), format);
        // A locale with a decimal comma and other digits' grouping changes nothing.
        const QLocale previous;
        // A writer that formatted numbers by the default locale would now put 1,5 where SVG, TeX
        // and PDF need 1.5, and the bytes would differ.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray second = PictureBytes(openPicture(circuitPath(circuit)), format);
        // The old locale comes back before the check, since a failing QVERIFY2 returns at once and
        // would leave the German one to the tests that follow.
        QLocale::setDefault(previous);
        QVERIFY2(first == second, qPrintable(circuit));
    }
}

void TestCircuitPicture::svgIsXmlWithTitleAndFittedViewBox_data()
{
    QTest::addColumn<QString>("circuit");
    for (const QString &circuit : kCircuits)
        QTest::newRow(qPrintable(circuit)) << circuit;
}

// Reads the SVG as a stream, gathers its title and texts, and then builds the list of expected
// texts from the picture that was read. The drawing is asked merely where a cell lies and whether
// it has a box.
void TestCircuitPicture::svgIsXmlWithTitleAndFittedViewBox()
{
    QFETCH(QString, circuit);
    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const PictureDrawing drawing(picture, {});
    const PictureLayout layout(drawing);
    QXmlStreamReader xml(PictureSvg(picture));

    QString title;
    QStringList texts;
    QList<bool> sansSerif; // of each text, by its own or an enclosing element
    // One entry for each open element, true when it or an element around it asks for sans-serif.
    // It grows at a start tag and shrinks at the matching end tag, so back() is the enclosing
    // element.
    QList<bool> familyStack;
    bool inTitle = false;
    bool inText = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("svg")) {
                QCOMPARE(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
                const QSize size = layout.size();
                // The view box starts at 0 0 and has the size of width and height, so one unit is
                // one pixel at natural size. That is why other tests can look up layout
                // coordinates in an image rendered at layout.size().
                QCOMPARE(attributes.value(QLatin1String("viewBox")).toString(),
                         QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
                QCOMPARE(attributes.value(QLatin1String("width")).toInt(), size.width());
                QCOMPARE(attributes.value(QLatin1String("height")).toInt(), size.height());
            }
            // Nothing paints the background unless asked to.
            QVERIFY(xml.name() != QLatin1String("rect")
                    || attributes.value(QLatin1String("width")).toDouble() < layout.size().width());
            const bool family = (!familyStack.isEmpty() && familyStack.back())
                || attributes.value(QLatin1String("font-family")) == QLatin1String("sans-serif");
            familyStack.append(family);
            // The flags follow the latest start tag, and an end tag clears both, so white space
            // between elements is not taken for text.
            inTitle = xml.name() == QLatin1String("title");
            inText = xml.name() == QLatin1String("text");
            if (inText) {
                // A new entry for each text element. The reader may hand over its characters in
                // several pieces, and each is added to the last entry.
                texts.append(QString());
                sansSerif.append(family);
            }
        } else if (xml.isEndElement()) {
            familyStack.removeLast();
            inTitle = inText = false;
        } else if (xml.isCharacters()) {
            if (inTitle)
                title += xml.text();
            if (inText)
                texts.back() += xml.text();
        }
    }
    // The loop ends on an error as well as at the end of the document, so this check tells the two
    // apart.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(title, circuit + QStringLiteral(".orv"));

    // Every label, name in a box and phase is a text: a box's name stays
    // searchable. Kets and minus signs as print has them.
    QStringList expected;
    for (int q = 0; q < picture.qubits; ++q) {
        QString label = QString::number(q);
        if (picture.states[q] > 0)
            label += picture.states[q] == 1 ? QStringLiteral(": |0\u27E9")
                                            : QStringLiteral(": |1\u27E9");
        expected << label;
        for (int s = 0; s < picture.steps; ++s) {
            const DrawnCell &cell = drawing.cell(drawing.rowOf(q), s);
            // A gate drawn as a dot or a target has no name in the picture, so it adds nothing
            // here.
            if (cell.hasBox())
                expected << cell.text;
            const PictureCell &read = picture.cell(q, s);
            if (!read.phase.isEmpty()) {
                // An accepted -45 is expected with U+2212 in place of the hyphen, a refused -361
                // as it was typed. The phase is taken from the cell as read, so an error in the
                // drawing's own conversion would show.
                expected << (read.refused ? read.phase
                                          : QString(read.phase).replace(u'-', QChar(0x2212)));
            }
        }
    }
    // The SVG writes its texts in an order of its own. Sorting both lists compares them without
    // regard to order, while a text missing or drawn twice is still noticed.
    expected.sort();
    texts.sort();
    QCOMPARE(texts, expected);
    QVERIFY(!sansSerif.contains(false));
}

// The picture's SVG with only its texts, or with everything but its texts.
static QByteArray svgPart(const QByteArray &svg, bool texts)
{
    // The patterns rely on the writer putting each text, line, rect and circle on a line of its
    // own. If that changed, nothing would be removed, both parts would be the whole picture, and
    // the overlap check would fail.
    static const QRegularExpression text(QStringLiteral("<text [^\n]*</text>\n"));
    static const QRegularExpression drawn(QStringLiteral("<(line|rect|circle) [^\n]*/>\n"));
    // Removing the strokes leaves the texts, and the other way round; the elements around them
    // stay, so each part is an SVG that can still be rendered.
    return QString::fromUtf8(svg).remove(texts ? drawn : text).toUtf8();
}

// The code page's characters wider than a font size in a sans font, as
// typos in boxes and as a refused phase beside a dot whose next step has a
// line.
static CircuitPicture widestCharacters()
{
    // Built in memory as the file's own values would be: counts are digits in text, and gates and
    // phases are bytes of the code page.
    Circuit circuit;
    circuit.qubitCount = "2";
    circuit.stepCount = "3";
    const QByteArray permille(8, '\x89');
    circuit.cell(0, 0).gate = permille;
    circuit.cell(1, 0).gate = "Cntr";
    circuit.cell(1, 0).phase = permille;
    // Step 1 holds a CN and its Cntr, the pair that gives the step a line.
    circuit.cell(0, 1).gate = "CN";
    circuit.cell(1, 1).gate = "Cntr";
    // Twelve wide characters to a name, in both rows of the last step, show whether a box and its
    // column hold the widest text.
    circuit.cell(0, 2).gate = QByteArray(12, '\x8C');
    circuit.cell(1, 2).gate = QByteArray(12, '\x9C');
    return CircuitAsPicture(circuit, QStringLiteral("widest.orv"));
}

// The column holds whole pictures, not circuit names, because the last row's picture does not come
// from a file.
void TestCircuitPicture::inkLiesInItsBoxesAndNowhereElse_data()
{
    QTest::addColumn<CircuitPicture>("picture");
    QTest::addColumn<bool>("top");
    for (const QString &circuit : kCircuits)
        QTest::newRow(qPrintable(circuit)) << openPicture(circuitPath(circuit)) << false;
    QTest::newRow("rules, qubit 0 on top")
        << openPicture(circuitPath(QStringLiteral("rules"))) << true;
    QTest::newRow("the widest characters") << widestCharacters() << false;
}

// Checks the ink in two ways: the whole SVG against the layout's rectangles, then its texts
// against its strokes. The second finds a text that touches a line even where both lie in places
// the layout allows.
void TestCircuitPicture::inkLiesInItsBoxesAndNowhereElse()
{
    QFETCH(CircuitPicture, picture);
    QFETCH(bool, top);
    const PictureOptions options {top, {}, false};
    const PictureDrawing drawing(picture, options);
    const PictureLayout layout(drawing);
    const QByteArray svg = PictureSvg(picture, options);
    // A QVERIFY that fails inside checkInk leaves checkInk alone. The test is marked as failed,
    // but the lines below still run.
    checkInk(render(svg, layout.size()), layout, 1);

    // No text on or across a line, a box, a dot or a circled plus: no pixel
    // has ink of both, at twice the size for finer pixels.
    const QImage texts = render(svgPart(svg, true), layout.size() * 2);
    const QImage strokes = render(svgPart(svg, false), layout.size() * 2);
    // Were either image blank, the loop below would find no overlap and prove nothing.
    QVERIFY(InkRegions::hasInk(texts, texts.rect()));
    QVERIFY(InkRegions::hasInk(strokes, strokes.rect()));
    for (int y = 0; y < texts.height(); ++y) {
        for (int x = 0; x < texts.width(); ++x) {
            // The faintest trace counts: a pixel with alpha 1 in both images fails the test.
            QVERIFY2(qAlpha(texts.pixel(x, y)) == 0 || qAlpha(strokes.pixel(x, y)) == 0,
                     qPrintable(QStringLiteral("text across a line at %1, %2").arg(x).arg(y)));
        }
    }
}

// First checks the layout's rectangles against each other, noting where ink and red may lie, then
// walks the image's pixels, and last asks for ink in each noted place. scale turns picture units
// into image pixels: 1 for the SVG at its own size, 2 for a page drawn at twice that.
void TestCircuitPicture::checkInk(const QImage &image, const PictureLayout &layout, double scale)
{
    const PictureDrawing &drawing = layout.drawing();
    // The rules the drawing follows, independently of where the code puts
    // things: rows evenly spaced from the top, equal columns.
    for (int r = 2; r < drawing.rows(); ++r)
        QCOMPARE(layout.wireY(r) - layout.wireY(r - 1), layout.wireY(1) - layout.wireY(0));
    for (int r = 1; r < drawing.rows(); ++r)
        QVERIFY(layout.wireY(r) > layout.wireY(r - 1));
    // Without steps, one empty step's wire, as TeX draws it.
    QCOMPARE(layout.wireRight() - layout.wireLeft(),
             std::max(drawing.columns(), 1) * layout.columnWidth());

    // Two sets: one for ink of any colour, one for red. A refused phase is noted in the red set,
    // and its place, or the box around it, in the first.
    InkRegions allowed;
    InkRegions red;
    // Scales position and size alike. The margin for anti-aliasing is added later by add(), so it
    // stays 2 pixels at either scale.
    const auto scaled = [scale](const QRectF &rect) {
        return QRectF(rect.topLeft() * scale, rect.size() * scale);
    };
    for (int r = 0; r < drawing.rows(); ++r) {
        const double y = layout.wireY(r);
        allowed.add(QStringLiteral("label %1").arg(r), scaled(layout.labelRect(r)));
        // A label has to end before its wire begins, or the wire would run into the number.
        QVERIFY(layout.labelRect(r).right() < layout.wireLeft());
        allowed.add(
            QStringLiteral("wire %1").arg(r),
            scaled(QRectF(layout.wireLeft(), y, layout.wireRight() - layout.wireLeft(), 0)));
        // The loop goes by step, not by column, because a step may take two columns.
        for (int s = 0; s < drawing.steps(); ++s) {
            const DrawnCell &cell = drawing.cell(r, s);
            const QRectF mark = layout.markRect(r, s);
            const QRectF name = layout.nameRect(r, s);
            const QRectF phase = layout.phaseRect(r, s);
            // The bounds of the column this cell is drawn in. In a step split in two, boxes that
            // are not joined and the joined parts have different centres, so the limits are worked
            // out for each cell.
            const double left = layout.cellCentre(r, s) - layout.columnWidth() / 2;
            const double right = left + layout.columnWidth();
            // Bare wire is the one mark without a rectangle, even when a phase is written beside
            // it.
            QCOMPARE(mark.isNull(), cell.mark == Mark::Wire);
            if (!mark.isNull()) {
                // Inside its own step, centred on its wire.
                QVERIFY(mark.left() > left && mark.right() < right);
                QCOMPARE(mark.center().x(), layout.cellCentre(r, s));
                QCOMPARE(mark.center().y(), y);
                allowed.add(QStringLiteral("mark ") + cellName(r, s), scaled(mark));
            }
            // A name needs a box around it; dots and targets have no rectangle for one.
            QCOMPARE(name.isNull(), !cell.hasBox());
            if (!name.isNull())
                QVERIFY(mark.contains(name));
            if (!phase.isNull()) {
                QVERIFY(phase.right() < right);
                // A phase in a box lies within the mark's rectangle, which is already allowed, so
                // it is not added again.
                if (cell.phasePlace() == Place::InBox) {
                    QVERIFY(mark.contains(phase));
                    QVERIFY(phase.top() > name.bottom());
                } else {
                    // Below its wire and right of its step's line.
                    QVERIFY(phase.top() > y + 2);
                    QVERIFY(phase.left() > layout.cellCentre(r, s) + 2);
                    // The phase stays in the upper half of the space below its wire and leaves the
                    // lower half to the next row.
                    QVERIFY(phase.bottom() < y + (layout.wireY(1) - layout.wireY(0)) / 2);
                    allowed.add(QStringLiteral("phase ") + cellName(r, s), scaled(phase));
                }
                // Red is allowed for a refused phase in either place, in a box or beside the wire.
                if (cell.refused)
                    red.add(QStringLiteral("red phase ") + cellName(r, s), scaled(phase));
            }
        }
    }
    for (int s = 0; s < drawing.steps(); ++s) {
        // A step without a joined pair has no link and adds no region, so a vertical line drawn
        // there would be stray ink. A line is given as a rectangle of width 0 that add() widens.
        if (const auto &link = drawing.link(s)) {
            const double from = layout.wireY(link->topRow);
            allowed.add(QStringLiteral("line of step %1").arg(s),
                        scaled(QRectF(layout.columnCentre(drawing.linkColumn(s)), from, 0,
                                      layout.wireY(link->bottomRow) - from)));
        }
    }

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            QVERIFY2(allowed.allows(QPoint(x, y)),
                     qPrintable(QStringLiteral("stray ink at %1, %2").arg(x).arg(y)));
            // Red outside a refused phase fails here; a refused phase that is not red fails in the
            // last loop.
            if (isRed(pixel))
                QVERIFY2(red.allows(QPoint(x, y)),
                         qPrintable(QStringLiteral("red at %1, %2").arg(x).arg(y)));
        }
    }
    // No line through a box it does not join: just above and below such a
    // box, at its centre, no ink. Only the gates whose names say they are
    // controlled may lie on a step's line, and only when they are joined.
    static const QStringList onLines
        = {QStringLiteral("CN"), QStringLiteral("CCN"), QStringLiteral("CPh"),
           QStringLiteral("Ft1"), QStringLiteral("Ft2")};
    for (int r = 0; r < drawing.rows(); ++r) {
        for (int s = 0; s < drawing.steps(); ++s) {
            const DrawnCell &cell = drawing.cell(r, s);
            // Bare wires, dots and targets have no box to cross, and a controlled gate that is
            // joined has its step's line running up to or through it. The boxes that remain must
            // have clear space above and below.
            if (!cell.hasBox()
                || (cell.joined && cell.mark == Mark::Box && onLines.contains(cell.text)))
                continue;
            const QRectF box = scaled(layout.markRect(r, s));
            const int x = int(box.center().x());
            // Looks at two patches 3 pixels wide at the box's centre. At scale 1, a box from 40 to
            // 60 has rows 35 to 37 and 62 to 64 searched; the gap of 2 next to the box is left to
            // the anti-aliased edge of its border.
            for (const double from : {box.top() - 5 * scale, box.bottom() + 2 * scale}) {
                QVERIFY2(!InkRegions::hasInk(image, QRect(x - 1, int(from), 3, int(3 * scale))),
                         qPrintable(QStringLiteral("a line through the box of ") + cellName(r, s)));
            }
        }
    }

    // The pixel loop shows that there is no ink where none belongs; this shows that no part is
    // missing.
    const QString empty = allowed.emptyRegion(image);
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("no ink in ") + empty));
    for (int r = 0; r < drawing.rows(); ++r) {
        for (int s = 0; s < drawing.steps(); ++s) {
            if (drawing.cell(r, s).refused) {
                // With isRed as the filter, a refused phase drawn in another colour counts as no
                // ink at all.
                QVERIFY2(InkRegions::hasInk(image, scaled(layout.phaseRect(r, s)).toAlignedRect(),
                                            isRed),
                         qPrintable(QStringLiteral("not red: ") + cellName(r, s)));
            }
        }
    }
}

// Renders the SVG at twice its size and compares it with the PNG pixel by pixel, then draws the
// PNG again with a white background.
void TestCircuitPicture::pngIsTheSvgAtTwiceItsSize()
{
    const CircuitPicture picture = openPicture(circuitPath(QStringLiteral("controls")));
    const QSize size = PictureLayout(PictureDrawing(picture, {})).size();
    QImage png;
    QVERIFY(png.loadFromData(PicturePng(picture), "PNG"));
    QCOMPARE(png.size(), size * 2);
    QVERIFY(png.hasAlphaChannel());
    // Opposite corners lie in the margin, so they must be clear when no background is asked for.
    QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(png.pixel(png.width() - 1, png.height() - 1)), 0);

    // The same drawing: each pixel of the SVG rendered at twice its size.
    const QImage svg = render(PictureSvg(picture), size * 2);
    const QImage converted = png.convertToFormat(QImage::Format_ARGB32);
    int transparent = 0;
    for (int y = 0; y < svg.height(); ++y) {
        for (int x = 0; x < svg.width(); ++x) {
            // Alpha alone is compared: it tells where the ink lies and how strongly each pixel is
            // covered.
            QCOMPARE(qAlpha(converted.pixel(x, y)), qAlpha(svg.pixel(x, y)));
            // The comparison gives 1 for a clear pixel and 0 for another, so the sum is the number
            // of clear pixels.
            transparent += qAlpha(svg.pixel(x, y)) == 0;
        }
    }
    // Mostly background, and ink there is.
    QVERIFY(transparent > svg.width() * svg.height() / 2);
    // Two blank images would match each other everywhere; fewer clear pixels than there are in all
    // proves that something was drawn.
    QVERIFY(transparent < svg.width() * svg.height());

    // For a dark slide: the background painted, every pixel opaque.
    QImage white;
    QVERIFY(
        white.loadFromData(PicturePng(picture, PictureOptions {false, 0xFFFFFFFF, false}), "PNG"));
    QCOMPARE(white.size(), size * 2);
    QCOMPARE(white.pixel(0, 0), qRgb(255, 255, 255));
    const QImage opaque = white.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x)
            QCOMPARE(qAlpha(opaque.pixel(x, y)), 255);
    }
    QCOMPARE(opaque.pixel(0, 0), qRgba(255, 255, 255, 255));
}

// Runs pdflatex on file in dir; the log when it failed or lost a character,
// else empty.
static QByteArray compileFails(const QString &dir, const QString &file)
{
    // An empty result means success, so callers test isEmpty() and print the rest as the reason.
    // pdflatex writes its PDF and log into dir, which therefore must be writable.
    QProcess latex;
    latex.setWorkingDirectory(dir);
    latex.start(
        QStandardPaths::findExecutable(QStringLiteral("pdflatex")),
        {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"), file});
    // Also false when the program could not be started, so a missing pdflatex ends here and not in
    // a wait of three minutes.
    if (!latex.waitForFinished(180000))
        return "pdflatex did not finish";
    const QByteArray log = latex.readAllStandardOutput();
    // With -halt-on-error the first error ends the run with a status other than 0, and the last
    // 3000 bytes of output are where that error is described.
    if (latex.exitCode() != 0)
        return log.right(3000);
    // pdflatex names its log after the document: every.tex gives every.log. completeBaseName drops
    // just the last extension, so dots inside a name are kept.
    QFile transcript(dir + QLatin1Char('/') + QFileInfo(file).completeBaseName()
                     + QStringLiteral(".log"));
    transcript.open(QIODevice::ReadOnly);
    const QByteArray text = transcript.readAll();
    // TeX goes on after either of these and still exits with 0, so the log has to be searched.
    if (text.contains("Missing character") || text.contains("LaTeX Warning"))
        return text.right(3000);
    return QByteArray();
}

// A document with nothing but quantikz, as the TeX's first line promises.
static QByteArray quantikzDocument(const QByteArray &body)
{
    // \\tracinglostchars makes TeX report characters that a font lacks, which gives the "Missing
    // character" lines compileFails looks for.
    return "\\documentclass{article}\n\\usepackage{quantikz}\n\\tracinglostchars=2\n"
           "\\begin{document}\n"
        + body + "\\end{document}\n";
}

// Compiles the stored TeX goldens, not fresh output; the goldens slot ties the two together.
void TestCircuitPicture::texCompilesWithQuantikz()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdflatex")).isEmpty())
        QSKIP("pdflatex is not installed (scripts/test.sh installs it)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray body;
    const QStringList goldens
        = QDir(picturesDir()).entryList({QStringLiteral("*.tex")}, QDir::Files, QDir::Name);
    // Besides one .tex for each listed circuit there are those with qubit 0 on top and standalone,
    // so a larger count shows that the folder was found and the extra ones are in it.
    QVERIFY(goldens.size() > kCircuits.size());
    for (const QString &name : goldens) {
        const QByteArray tex = ReadFileBytes(picturesDir() + QLatin1Char('/') + name);
        // Copied next to the document, so \\input finds each by its bare name and nothing is
        // written into the pictures folder.
        WriteFileBytes(dir.filePath(name), tex);
        // A standalone picture compiles alone, as it is.
        if (tex.contains("\\documentclass")) {
            // A file with its own \\documentclass cannot be put into another document, so it is
            // compiled by itself and kept out of the common one.
            const QByteArray failure = compileFails(dir.path(), name);
            QVERIFY2(failure.isEmpty(), failure.constData());
            continue;
        }
        // The empty line ends the paragraph, so each picture starts a new one.
        body += "\\input{" + name.toUtf8() + "}\n\n";
    }
    WriteFileBytes(dir.filePath(QStringLiteral("all.tex")), quantikzDocument(body));
    const QByteArray failure = compileFails(dir.path(), QStringLiteral("all.tex"));
    QVERIFY2(failure.isEmpty(), failure.constData());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("all.pdf"))).size() > 0);
}

// Two 8 x 16 circuits whose gates, phases and name hold every character of
// the code page, each cell one, as the reader shows them (control
// characters escaped); the names add what no XML can hold.
static QList<CircuitPicture> everyCharacter()
{
    // 256 codes do not fit one picture of 8 x 16 = 128 cells, so the first takes codes 0 to 127
    // and the second 128 to 255.
    QList<CircuitPicture> pictures;
    for (int half = 0; half < 2; ++half) {
        CircuitPicture picture;
        picture.qubits = 8;
        picture.steps = 16;
        picture.states = QList<int>({0, 1, 2, 0, 1, 2, 0, 1});
        picture.cells.resize(128);
        for (int i = 0; i < 128; ++i) {
            // Cell i of the second half holds code 128 + i. Cells run by qubit and then by step,
            // so code 128 + 16 is qubit 1, step 0.
            const QString ch = TextCodec::decode(QByteArray(1, char(half * 128 + i)));
            // The name takes the character as it is, not escaped, so that the writers have to deal
            // with it themselves.
            picture.name += ch;
            PictureCell &cell = picture.cells[i];
            cell.shape = Shape::Unknown;
            cell.text = PictureShownText(QStringLiteral("a") + ch + QStringLiteral("b"));
            cell.phase = PictureShownText(ch + QStringLiteral("1"));
            // Marked refused so that the phase is drawn as given; an accepted "-1" would have its
            // hyphen changed.
            cell.refused = true;
        }
        // The lone surrogate is appended as a QChar because a string literal cannot contain one.
        picture.name += QStringLiteral("\uFFFE\uFFFF") + QChar(0xD800) + QStringLiteral(".orv");
        // A Cntr row over CN targets, so the phases beside dots and targets
        // hold them too.
        for (int s = 0; s < 16; s += 2) {
            // Qubit 7 controls qubit 6 in the even steps. The odd steps keep their typos, so boxes
            // in these two rows are still covered.
            picture.cells[7 * 16 + s].shape = Shape::Control;
            picture.cells[6 * 16 + s].shape = Shape::Box;
            picture.cells[6 * 16 + s].text = QStringLiteral("CN");
        }
        pictures << picture;
    }
    return pictures;
}

// The same characters read from circuit files, as Open and the picture's
// reader take them, but for the two that end a line.
static QList<CircuitPicture> everyByteOpened(const QTemporaryDir &dir)
{
    QList<CircuitPicture> pictures;
    for (int half = 0; half < 2; ++half) {
        // The file starts with the number of qubits and the number of steps, then has one line for
        // each qubit and two for each cell, each ended by CR and LF.
        QByteArray file = "8\r\n16\r\n";
        // The byte is 9, 25, 41 and so on up to 249. A multiple of 16 plus 9 is neither 10 nor 13,
        // so none of these ends its line early.
        for (int q = 0; q < 8; ++q)
            file += QByteArray(1, char(half * 128 + q * 16 + 9)) + "\r\n";
        for (int i = 0; i < 128; ++i) {
            const char b = char(half * 128 + i);
            // A bare CR or LF inside a value would end the line and push the later ones out of
            // place, so these two bytes become an x.
            const QByteArray ch = b == '\n' || b == '\r' ? QByteArray("x") : QByteArray(1, b);
            file += ch + "1\r\na" + ch + "b\r\n";
        }
        const QString path = dir.filePath(QStringLiteral("bytes%1.orv").arg(half));
        WriteFileBytes(path, file);
        pictures << openPicture(path);
    }
    return pictures;
}

// Takes four pictures, two built in memory and two read from files, through SVG and PDF first. The
// TeX part comes last so that a machine without pdflatex still runs the others before the test is
// skipped.
void TestCircuitPicture::everyCharacterInEveryFormat()
{
    QTemporaryDir files;
    const QList<CircuitPicture> pictures = everyCharacter() + everyByteOpened(files);
    // The three characters added to the name appear as backslash, u and their hexadecimal code,
    // the form the SVG title is then compared with.
    QVERIFY(
        PictureVisibleText(pictures[0].name).endsWith(QStringLiteral("\\uFFFE\\uFFFF\\uD800.orv")));
    for (const CircuitPicture &picture : pictures) {
        // SVG: XML, its title the name with the characters XML lacks escaped.
        QXmlStreamReader xml(PictureSvg(picture));
        QString title;
        QStringList texts;
        bool inTitle = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                inTitle = xml.name() == QLatin1String("title");
                // readElementText moves on to the closing tag, so the loop does not see the text's
                // own characters or its end.
                if (xml.name() == QLatin1String("text"))
                    texts << xml.readElementText();
            } else if (xml.isCharacters() && inTitle) {
                title += xml.text();
            } else if (xml.isEndElement()) {
                inTitle = false;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(title, PictureVisibleText(picture.name));
        const PictureDrawing drawing(picture, {});
        for (int r = 0; r < drawing.rows(); ++r) {
            for (int s = 0; s < drawing.steps(); ++s) {
                const DrawnCell &cell = drawing.cell(r, s);
                // The drawn cell's text is looked up, already escaped by the reader. Labels are in
                // the list too, so this asks whether a text is contained and not whether the lists
                // are equal.
                if (cell.hasBox())
                    QVERIFY2(texts.contains(cell.text), qPrintable(cell.text));
                if (!cell.phase.isEmpty())
                    QVERIFY2(texts.contains(cell.phase), qPrintable(cell.phase));
            }
        }
        // PDF: the name in its information, as UTF-16.
        QVERIFY(PicturePdf(picture).contains("/Title <FEFF"));
    }

    // TeX: every character compiles in a document that loads quantikz alone.
    if (QStandardPaths::findExecutable(QStringLiteral("pdflatex")).isEmpty())
        QSKIP("pdflatex is not installed (scripts/test.sh installs it)");
    QTemporaryDir dir;
    QByteArray body;
    for (const CircuitPicture &picture : pictures)
        body += PictureTex(picture) + "\n";
    // One document for the four pictures, so a single run of pdflatex covers them.
    WriteFileBytes(dir.filePath(QStringLiteral("every.tex")), quantikzDocument(body));
    const QByteArray failure = compileFails(dir.path(), QStringLiteral("every.tex"));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestCircuitPicture::pdfIsTheSameDrawing_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<PictureOptions>("options");
    for (const QString &circuit : kCircuits)
        QTest::newRow(qPrintable(circuit)) << circuit << PictureOptions();
    QTest::newRow("rules, qubit 0 on top") << "rules" << PictureOptions {true, {}, false};
}

// Checks the file's structure by hand, then lets qpdf check it, then has pdftoppm draw the page
// and applies the ink rules of the SVG to that image. The checks by hand need no other program and
// run before the test may be skipped.
void TestCircuitPicture::pdfIsTheSameDrawing()
{
    QFETCH(QString, circuit);
    QFETCH(PictureOptions, options);
    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const QByteArray pdf = PicturePdf(picture, options);

    // Whole: every object where the cross-reference table says it is, and
    // nothing that changes from run to run.
    QVERIFY(pdf.startsWith("%PDF-1.4\n"));
    QVERIFY(pdf.endsWith("%%EOF\n"));
    // Each of these would bring in a date, an identifier or a program's name, and the golden PDFs
    // could not stay equal byte for byte.
    for (const char *changing : {"/CreationDate", "/ModDate", "/ID", "/Producer"})
        QVERIFY2(!pdf.contains(changing), changing);
    // "startxref" and its line end are 10 bytes, so adding 10 leads to the number after it: the
    // position of the table.
    const qsizetype xref
        = pdf.mid(pdf.lastIndexOf("startxref\n") + 10).split('\n').first().toLongLong();
    QVERIFY(pdf.mid(xref).startsWith("xref\n0 10\n"));
    const QList<QByteArray> entries = pdf.mid(xref).split('\n').mid(3, 9);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The first ten digits of an entry are the object's position in the file; entry i belongs
        // to object i + 1, which must begin right there.
        const qsizetype offset = entries[i].left(10).toLongLong();
        QVERIFY2(pdf.mid(offset).startsWith(QByteArray::number(i + 1) + " 0 obj\n"),
                 entries[i].constData());
    }

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (qpdf.isEmpty() || pdftoppm.isEmpty())
        QSKIP("qpdf or pdftoppm is not installed (scripts/test.sh installs them)");
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath(QStringLiteral("p.pdf")), pdf);
    QProcess check;
    check.start(qpdf, {QStringLiteral("--check"), dir.filePath(QStringLiteral("p.pdf"))});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

    // Drawn by another program, the ink lies where the layout puts it: at 192
    // dots per inch, the PNG's size, a pixel of the picture is two.
    QProcess render;
    // With -singlefile the page goes to p.png without a page number in the name, where it is
    // loaded from below.
    render.start(pdftoppm,
                 {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("p.pdf")),
                  dir.filePath(QStringLiteral("p"))});
    QVERIFY(render.waitForFinished(60000));
    // Complaints about a page go to the error output, so it has to be empty as well.
    QVERIFY2(render.exitCode() == 0 && render.readAllStandardError().isEmpty(), "pdftoppm");
    QImage image;
    QVERIFY(image.load(dir.filePath(QStringLiteral("p.png"))));
    const PictureDrawing drawing(picture, options);
    const PictureLayout layout(drawing);
    QCOMPARE(image.size(), layout.size() * 2);
    // pdftoppm paints the page white: white is no ink.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The darkest channel measures the ink: white gives 0, black and pure red give 255. A
            // value under 8, such as 5 for (250, 250, 250), is taken for paper.
            const int ink = 255 - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Paper becomes transparent, because checkInk tells ink by its alpha.
            image.setPixel(x, y, ink < 8 ? qRgba(0, 0, 0, 0) : pixel);
        }
    }
    checkInk(image, layout, 2);
}

// TeX joins "--" into a dash and "---" into a longer one, "``" into a quote
// mark and "!`" into an inverted mark, and curls ', ` and " (the other
// formats draw them straight); a refused "--5" must not read as the number
// -5.
void TestCircuitPicture::texKeepsTextsAsTyped()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdflatex")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdflatex or pdftotext is not installed (scripts/test.sh installs them)");
    // Each text is searched for in the page and must be found exactly twice, so a text added here
    // must not be part of another one.
    const QList<QByteArray> texts
        = {"--5", "1---2", "!-?-", "-,-", "'5'", "``a''", "\"b\"", "!`?`"};
    // Each text is used twice on its qubit, as a phase next to a dot and in the name of a box,
    // since the TeX for the two is built differently.
    Circuit circuit;
    circuit.qubitCount = QByteArray::number(texts.size());
    circuit.stepCount = "3";
    for (int q = 0; q < texts.size(); ++q) {
        // Beside a dot (the Cntr of even qubits in step 0, of odd ones in
        // step 1, each step's dots joined to a CN), and in a typo's box.
        circuit.cell(q, q % 2).gate = "Cntr";
        circuit.cell(q, q % 2).phase = texts[q];
        // The x in front keeps the text from being a gate's name, so it is drawn as a typo, and it
        // marks the box's copy in the output.
        circuit.cell(q, 2).gate = "x" + texts[q];
    }
    // These two cells are free: qubit 0 has its Cntr in step 0 and qubit 1 has its own in step 1.
    // Without a CN in each step, the Cntr would have nothing to join.
    circuit.cell(0, 1).gate = "CN";
    circuit.cell(1, 0).gate = "CN";
    QTemporaryDir dir;
    WriteFileBytes(
        dir.filePath(QStringLiteral("typed.tex")),
        quantikzDocument(PictureTex(CircuitAsPicture(circuit, QStringLiteral("typed.orv")))));
    const QByteArray failure = compileFails(dir.path(), QStringLiteral("typed.tex"));
    QVERIFY2(failure.isEmpty(), failure.constData());
    QProcess text;
    // In the order drawn: pdftotext's own grouping of words into lines
    // splits a text whose quote marks come from another font.
    text.start(
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
        {QStringLiteral("-raw"), dir.filePath(QStringLiteral("typed.pdf")), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const QByteArray &typed : texts) {
        // Beside its dot, and after the x in its box.
        const QString expected = QString::fromLatin1(typed);
        // Once beside the dot and once in the box. If TeX had merged "--" into a dash, the typed
        // characters would not be found.
        QVERIFY2(shown.count(expected) == 2, qPrintable(expected + QStringLiteral(" in ") + shown));
        QVERIFY(shown.contains(QLatin1Char('x') + expected));
    }
}

// Compares single cells of the TeX with what quantikz needs, first for "controls", where each step
// takes one column, then for "rules", where a step is split in two.
void TestCircuitPicture::texStructure()
{
    const CircuitPicture picture = openPicture(circuitPath(QStringLiteral("controls")));
    const QString tex = QString::fromUtf8(PictureTex(picture));
    QStringList lines = tex.split(QLatin1Char('\n'));
    // The text ends with a line break, so the split leaves an empty last entry; it is checked and
    // taken off.
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY(lines.first().startsWith(QStringLiteral("% controls.orv")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("\\begin{quantikz}")));
    QCOMPARE(lines.last(), QStringLiteral("\\end{quantikz}"));
    // Leaves out the comment, the \\begin line and the \\end line: the four qubits of "controls"
    // make 7 lines, of which 4 are rows.
    const QStringList rows = lines.mid(2, lines.size() - 3);
    QCOMPARE(rows.size(), picture.qubits);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QStringLiteral(" & "));
        // Label, one cell per step (no step here is drawn in two parts), the
        // wire's end.
        QCOMPARE(cells.size(), picture.steps + 2);
        // No qubit here has an initial state, so a label is the bare number; the first row is the
        // highest qubit.
        QCOMPARE(cells.first(), QStringLiteral("\\lstick{%1}").arg(picture.qubits - 1 - i));
        QVERIFY(rows[i].endsWith(i + 1 < rows.size() ? QStringLiteral("\\qw \\\\")
                                                     : QStringLiteral("\\qw")));
    }
    // Step 0, top down: empty, CCN, Cntr, Cntr: the target draws the line
    // down to the last Cntr.
    QCOMPARE(rows[1].split(QStringLiteral(" & "))[1], QStringLiteral("\\targ{} \\vqw{2}"));
    // The top part alone carries the \\vqw that draws the line; the dots below it are plain.
    QCOMPARE(rows[2].split(QStringLiteral(" & "))[1], QStringLiteral("\\control{}"));
    QCOMPARE(rows[3].split(QStringLiteral(" & "))[1], QStringLiteral("\\control{}"));
    // Step 1: Ph stands alone, its phase in its box; the Cntr reaches the CN.
    QCOMPARE(rows[0].split(QStringLiteral(" & "))[2],
             QStringLiteral("\\gate{\\begin{array}{c}\\mathrm{Ph}\\\\ \\mbox{90}\\end{array}}"));
    QCOMPARE(rows[2].split(QStringLiteral(" & "))[2], QStringLiteral("\\control{} \\vqw{1}"));
    QCOMPARE(rows[3].split(QStringLiteral(" & "))[2], QStringLiteral("\\targ{}"));
    // Step 2: a lone Cntr is a box, its phase in it.
    QCOMPARE(rows[1].split(QStringLiteral(" & "))[3],
             QStringLiteral("\\gate{\\begin{array}{c}\\mathrm{Cntr}\\\\ \\mbox{30}\\end{array}}"));

    // A step whose line would pass a box it does not join: two columns, the
    // box first, then the line.
    const CircuitPicture rules = openPicture(circuitPath(QStringLiteral("rules")));
    const QStringList ruleRows
        = QString::fromUtf8(PictureTex(rules)).split(QLatin1Char('\n')).mid(2, rules.qubits);
    const QStringList top = ruleRows[0].split(QStringLiteral(" & "));
    // The drawing is asked for its columns, not its steps, as a split step counts twice. The label
    // and the wire's end make the other 2.
    QCOMPARE(top.size(), PictureDrawing(rules, {}).columns() + 2);
    // Step 1, top down: CCN, empty, Cntr, H, Cntr.
    const auto cellsOf
        = [&](int row) { return ruleRows[row].split(QStringLiteral(" & ")).mid(2, 2); };
    // Cell 0 is the label and cell 1 is step 0, so cells 2 and 3 are the two columns of step 1.
    // The line starts at row 0 and reaches down 4 rows, to the Cntr in row 4.
    QCOMPARE(cellsOf(0),
             QStringList({QStringLiteral("\\qw"), QStringLiteral("\\targ{} \\vqw{4}")}));
    // The H stands in the first column and leaves bare wire in the second, where the line passes
    // it.
    QCOMPARE(cellsOf(3),
             QStringList({QStringLiteral("\\gate{\\mathrm{H}}"), QStringLiteral("\\qw")}));
    QCOMPARE(cellsOf(4), QStringList({QStringLiteral("\\qw"), QStringLiteral("\\control{}")}));
}

// Each circuit is taken both ways up, because turning it over changes which part is on top and so
// which cell carries the \\vqw.
void TestCircuitPicture::texLinesCrossNoBoxTheyDoNotJoin_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<bool>("top");
    for (const QString &circuit : kCircuits) {
        for (const bool top : {false, true})
            QTest::addRow("%s%s", qPrintable(circuit), top ? ", qubit 0 on top" : "")
                << circuit << top;
    }
}

// In the TeX, the line of a \vqw{k} runs down k rows of its column: the
// cells it reaches are dots, targets or the boxes of the gates whose names
// say they are controlled, and no other box.
void TestCircuitPicture::texLinesCrossNoBoxTheyDoNotJoin()
{
    QFETCH(QString, circuit);
    QFETCH(bool, top);
    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const QStringList lines
        = QString::fromUtf8(PictureTex(picture, PictureOptions {top, {}, false})).split(u'\n');
    QList<QStringList> rows;
    for (const QString &line : lines.mid(2, picture.qubits))
        rows << line.split(QStringLiteral(" & "));
    // Captures the number of rows a line runs down.
    static const QRegularExpression reach(QStringLiteral("\\\\vqw\\{(\\d+)\\}"));
    // Accepts a dot, a target, or the box of a controlled gate, with or without the array that
    // holds a phase under the name. The brace after the name ends it, so \\gate{\\mathrm{H}} and
    // longer names that begin with CN do not match.
    static const QRegularExpression joinable(
        QStringLiteral("^(\\\\control|\\\\targ|\\\\gate\\{(\\\\begin\\{array\\}\\{c\\})?"
                       "\\\\mathrm\\{(CN|CCN|CPh|Ft1|Ft2)\\})"));
    // A joined step has its \\vqw in one cell, the top one. "rules" is joined in steps 0, 1, 2, 3
    // and 7, which makes five.
    int lineCount = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QRegularExpressionMatch match = reach.match(rows[r][c]);
            if (!match.hasMatch())
                continue;
            ++lineCount;
            QVERIFY2(joinable.match(rows[r][c]).hasMatch(), qPrintable(rows[r][c]));
            const int down = match.captured(1).toInt();
            // A line reaching below the last row would also send the loop past the end of rows.
            QVERIFY(r + down < rows.size());
            for (qsizetype below = r + 1; below <= r + down; ++below) {
                const QString &cell = rows[below][c];
                // Bare wire may be passed, as may dots and targets; a box may be passed when its
                // gate is one that can be controlled.
                QVERIFY2(!cell.contains(QLatin1String("\\gate")) || joinable.match(cell).hasMatch(),
                         qPrintable(
                             QStringLiteral("the line of column %1 crosses %2").arg(c).arg(cell)));
            }
            // The last cell must be a part that can be joined, so a line cannot end on bare wire.
            QVERIFY2(joinable.match(rows[r + down][c]).hasMatch(), qPrintable(rows[r + down][c]));
        }
    }
    // The rules' circuit has lines of every kind.
    if (circuit == QLatin1String("rules"))
        QVERIFY(lineCount >= 5);
}

// The format comes from the extension of the file's name, in any case of letters. A dot in a
// folder's name gives none, as the last row shows.
void TestCircuitPicture::formatFromExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format"); // -1: none

    QTest::newRow("svg") << "road.svg" << int(PictureFormat::Svg);
    QTest::newRow("png") << "dir/road.png" << int(PictureFormat::Png);
    QTest::newRow("tex") << "road.tex" << int(PictureFormat::Tex);
    QTest::newRow("upper case") << "ROAD.SVG" << int(PictureFormat::Svg);
    QTest::newRow("pdf") << "road.PDF" << int(PictureFormat::Pdf);
    QTest::newRow("other") << "road.eps" << -1;
    QTest::newRow("none") << "road" << -1;
    QTest::newRow("in the folder only") << "road.svg/picture" << -1;
}

void TestCircuitPicture::formatFromExtension()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    const std::optional<PictureFormat> chosen = PictureFormatOf(path);
    // An empty optional is turned into -1, the table's value for no format.
    QCOMPARE(chosen ? int(*chosen) : -1, format);
}

// Just the last extension of the file's own name is replaced. A dot in a folder's name is left
// alone, so "v1.2/road" becomes "v1.2/road.svg" and not "v1.svg".
void TestCircuitPicture::defaultPath_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<QString>("picture");

    QTest::newRow("extension replaced") << "road.orv"
                                        << "road.svg";
    QTest::newRow("in its folder") << "dir/road.orv"
                                   << "dir/road.svg";
    QTest::newRow("last extension only") << "a.b.orv"
                                         << "a.b.svg";
    QTest::newRow("no extension") << "road"
                                  << "road.svg";
    QTest::newRow("dotted folder") << "v1.2/road"
                                   << "v1.2/road.svg";
}

void TestCircuitPicture::defaultPath()
{
    QFETCH(QString, circuit);
    QFETCH(QString, picture);
    QCOMPARE(DefaultPicturePath(circuit), picture);
}

// Writes over an existing file and then into a folder that does not exist. The first must leave
// nothing of the old content, the second must throw and create nothing.
void TestCircuitPicture::writesWholeFilesOnly()
{
    const CircuitPicture picture = openPicture(circuitPath(QStringLiteral("one-by-one")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.svg"));
    WriteFileBytes(path, "earlier");
    WritePicture(picture, PictureFormat::Svg, path);
    QCOMPARE(ReadFileBytes(path), PictureSvg(picture));

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/one.svg"));
    try {
        WritePicture(picture, PictureFormat::Svg, missing);
        // Reached when WritePicture returns without throwing, which would hide that no picture was
        // written.
        QFAIL("no error");
    } catch (const InOutError &error) {
        QCOMPARE(error.message(), QStringLiteral("Invalid filename"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList {QStringLiteral("one.svg")});
}

// Each row is one run of the program. Status 0 is a picture without complaint, 1 a message about a
// file, with or without a picture, and 2 a wrong command line, whose message is followed by the
// usage text. The golden column holds a stored file's name, "png", or a "draw" line that
// commandLine takes apart.
void TestCircuitPicture::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("written"); // the one file the run adds; empty: none
    QTest::addColumn<QString>("golden"); // what it holds: a golden file, or "png"

    // Splits at single spaces, so no argument can contain one. A space at the end gives an empty
    // last argument, which the row with an empty FILE uses.
    const auto args
        = [](const QByteArray &text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
    // Run's message, as --export says it: Run stops at the first.
    const QByteArray refused("calvex: refused.orv: Must Be Number Between -360 and 360!\n");
    // The program's error output is compared as a whole, so a change to its usage text has to be
    // made here as well.
    const QByteArray usage("Usage: calvex [FILE]\n"
                           "       calvex --export FILE... [--output DIR]\n"
                           "       calvex --picture FILE [--output OUT] [--background COLOR]\n"
                           "              [--qubit0 top|bottom] [--standalone]\n"
                           "       calvex --qasm FILE... [--output OUT|DIR] [--strict]\n"
                           "       calvex --help | --version\n");

    QTest::newRow("FILE's name with .svg")
        << args("--picture two-by-three.orv") << 0 << QByteArray() << "two-by-three.svg"
        << "two-by-three.svg";
    QTest::newRow("in FILE's folder")
        << args("--picture sub/two-by-three.orv") << 0 << QByteArray() << "sub/two-by-three.svg"
        << "two-by-three.svg";
    // OUT is taken from the folder the program starts in, while a name left out puts the picture
    // beside FILE.
    QTest::newRow("TeX; OUT from the folder started in")
        << args("--picture sub/two-by-three.orv --output two.tex") << 0 << QByteArray() << "two.tex"
        << "two-by-three.tex";
    QTest::newRow("extension in capitals")
        << args("--picture two-by-three.orv -o TWO.SVG") << 0 << QByteArray() << "TWO.SVG"
        << "two-by-three.svg";
    QTest::newRow("refused phases: reported, still drawn")
        << args("--picture refused.orv") << 1 << refused << "refused.svg"
        << "refused.svg";
    QTest::newRow("PNG") << args("--picture refused.orv --output=r.png") << 1 << refused << "r.png"
                         << "png";
    QTest::newRow("FILE missing: no picture")
        << args("--picture missing.orv") << 1
        << QByteArray("calvex: missing.orv: File not found.\n") << QString() << QString();
    QTest::newRow("FILE that Open cannot load: no picture")
        << args("--picture bad.orv") << 1
        << QByteArray("calvex: bad.orv: 'x' is not a valid integer value.\n") << QString()
        << QString();
    // A circuit file whose name ends in a picture's extension is never
    // drawn over, however its name is spelled or linked.
    const QByteArray replaces("calvex: %1: The picture would replace the circuit file; "
                              "name another with --output.\n");
    QTest::newRow("FILE's own .svg name: FILE kept")
        << args("--picture circuit.svg") << 1 << QByteArray(replaces).replace("%1", "circuit.svg")
        << QString() << QString();
    QTest::newRow("OUT naming FILE another way: FILE kept")
        << args("--picture sub/../circuit.svg -o ./circuit.svg") << 1
        << QByteArray(replaces).replace("%1", "./circuit.svg") << QString() << QString();
    QTest::newRow("OUT a link to FILE: FILE kept")
        << args("--picture circuit.svg -o link.tex") << 1
        << QByteArray(replaces).replace("%1", "link.tex") << QString() << QString();
    QTest::newRow("OUT a hard link to FILE: FILE kept")
        << args("--picture circuit.svg -o hard.png") << 1
        << QByteArray(replaces).replace("%1", "hard.png") << QString() << QString();
    QTest::newRow("an empty FILE: no picture")
        << args("--picture ") << 1 << QByteArray("calvex: : File not found.\n") << QString()
        << QString();
    QTest::newRow("OUT in a missing folder")
        << args("--picture two-by-three.orv -o no/two.svg") << 1
        << QByteArray("calvex: no: No such folder.\n") << QString() << QString();
    QTest::newRow("OUT in a folder that is a file")
        << args("--picture two-by-three.orv -o two-by-three.orv/two.svg") << 1
        << QByteArray("calvex: two-by-three.orv: Not a folder.\n") << QString() << QString();
    QTest::newRow("no FILE") << args("--picture") << 2
                             << "calvex: --picture needs a FILE.\n" + usage << QString()
                             << QString();
    QTest::newRow("two FILEs") << args("--picture refused.orv two-by-three.orv") << 2
                               << "calvex: --picture draws one FILE.\n" + usage << QString()
                               << QString();
    QTest::newRow("OUT of another format")
        << args("--picture refused.orv -o r.eps") << 2
        << "calvex: --output 'r.eps': a picture's name ends in .svg, .png, .pdf or .tex.\n" + usage
        << QString() << QString();
    // No golden is stored for this picture, so the expected bytes are drawn in the test by the
    // same code.
    QTest::newRow("PDF") << args("--picture two-by-three.orv -o two.pdf") << 0 << QByteArray()
                         << "two.pdf"
                         << "draw two-by-three pdf";
    QTest::newRow("a background by name") << args("--picture two-by-three.orv --background white")
                                          << 0 << QByteArray() << "two-by-three.svg"
                                          << "draw two-by-three svg white";
    QTest::newRow("a background by number, PNG")
        << args("--picture two-by-three.orv --background=#000080 -o t.png") << 0 << QByteArray()
        << "t.png"
        << "draw two-by-three png navy";
    QTest::newRow("no background, PDF")
        << args("--picture two-by-three.orv --background none -o t.pdf") << 0 << QByteArray()
        << "t.pdf"
        << "draw two-by-three pdf";
    // Colours are read as SVG reads them, in any case; none is one.
    QTest::newRow("a colour's name in capitals")
        << args("--picture two-by-three.orv --background White") << 0 << QByteArray()
        << "two-by-three.svg"
        << "draw two-by-three svg white";
    QTest::newRow("#rrggbb in capitals") << args("--picture two-by-three.orv --background #FFFFFF")
                                         << 0 << QByteArray() << "two-by-three.svg"
                                         << "draw two-by-three svg white";
    QTest::newRow("none in capitals")
        << args("--picture two-by-three.orv --background None -o t.pdf") << 0 << QByteArray()
        << "t.pdf"
        << "draw two-by-three pdf";
    // Compared with the stored picture that has no background, so transparent must not even add an
    // empty one.
    QTest::newRow("transparent: no background")
        << args("--picture two-by-three.orv --background transparent") << 0 << QByteArray()
        << "two-by-three.svg"
        << "two-by-three.svg";
    QTest::newRow("qubit 0 on top")
        << args("--picture two-by-three.orv --qubit0 top -o t.tex") << 0 << QByteArray() << "t.tex"
        << "draw two-by-three tex top";
    QTest::newRow("qubit 0 at the bottom, as by default")
        << args("--picture two-by-three.orv --qubit0 bottom") << 0 << QByteArray()
        << "two-by-three.svg"
        << "two-by-three.svg";
    QTest::newRow("standalone TeX")
        << args("--picture two-by-three.orv --standalone -o t.tex") << 0 << QByteArray() << "t.tex"
        << "draw two-by-three tex standalone";
    QTest::newRow("an unknown colour")
        << args("--picture two-by-three.orv --background whit") << 2
        << "calvex: --background 'whit': not a colour; give none, a name such as white, or "
           "#rrggbb.\n"
            + usage
        << QString() << QString();
    // Only the numbers --help names: no #rgb, no alpha.
    for (const QByteArray number : {"#fff", "#80336699", "#12345g", "#+12345"}) {
        // "#+12345" has the length of #rrggbb, but its plus sign is not a hexadecimal digit.
        QTest::newRow(number.constData())
            << args("--picture two-by-three.orv --background " + number) << 2
            << "calvex: --background '" + number
                + "': not a colour; give none, a name such as white, or #rrggbb.\n" + usage
            << QString() << QString();
    }
    // The %1 is filled in with the option's long name, which the message uses even where -o was
    // typed.
    const QByteArray twice("calvex: --%1 is given more than once.\n");
    QTest::newRow("qubit 0 twice")
        << args("--picture two-by-three.orv --qubit0 top --qubit0 bottom") << 2
        << QByteArray(twice).replace("%1", "qubit0") + usage << QString() << QString();
    QTest::newRow("a background twice")
        << args("--picture two-by-three.orv --background white --background=white") << 2
        << QByteArray(twice).replace("%1", "background") + usage << QString() << QString();
    QTest::newRow("OUT twice") << args("--picture two-by-three.orv -o a.svg --output b.png") << 2
                               << QByteArray(twice).replace("%1", "output") + usage << QString()
                               << QString();
    QTest::newRow("a background for TeX")
        << args("--picture two-by-three.orv --background white -o t.tex") << 2
        << "calvex: --background goes with an .svg, .png or .pdf picture.\n" + usage << QString()
        << QString();
    QTest::newRow("qubit 0 elsewhere")
        << args("--picture two-by-three.orv --qubit0 left") << 2
        << "calvex: --qubit0 'left': top or bottom.\n" + usage << QString() << QString();
    QTest::newRow("qubit 0 in capitals")
        << args("--picture two-by-three.orv --qubit0 TOP") << 2
        << "calvex: --qubit0 'TOP': top or bottom.\n" + usage << QString() << QString();
    QTest::newRow("standalone SVG")
        << args("--picture two-by-three.orv --standalone") << 2
        << "calvex: --standalone goes with a .tex picture (--output OUT.tex).\n" + usage
        << QString() << QString();
    QTest::newRow("standalone without --picture")
        << args("--standalone two-by-three.orv") << 2
        << "calvex: --standalone goes with --picture.\n" + usage << QString() << QString();
    QTest::newRow("a background with --export")
        << args("--export two-by-three.orv --background white") << 2
        << "calvex: --background goes with --picture.\n" + usage << QString() << QString();
    QTest::newRow("qubit 0 for the editor")
        << args("--qubit0 top two-by-three.orv") << 2
        << "calvex: --qubit0 goes with --picture.\n" + usage << QString() << QString();
    QTest::newRow("with --export")
        << args("--picture --export refused.orv") << 2
        << "calvex: --export and --picture go one at a time.\n" + usage << QString() << QString();
}

// Builds the same small folder for each row, runs the program in it, and compares status, output
// and the folder's content before and after.
void TestCircuitPicture::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QFETCH(QString, written);
    QFETCH(QString, golden);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    // baseName drops the folder and the extension, so the copy in sub comes from the same stored
    // circuit as the one outside it.
    for (const char *circuit : {"two-by-three.orv", "refused.orv", "sub/two-by-three.orv"}) {
        const QString name = QString::fromLatin1(circuit);
        WriteFileBytes(dir.filePath(name), ReadFileBytes(circuitPath(QFileInfo(name).baseName())));
    }
    // The first line should be the number of qubits; the x there causes the message about an
    // integer value.
    WriteFileBytes(dir.filePath(QStringLiteral("bad.orv")), "x\r\n3\r\n");
    // A proper circuit under a picture's name, for the rows in which the picture would take the
    // place of its own source.
    WriteFileBytes(dir.filePath(QStringLiteral("circuit.svg")),
                   ReadFileBytes(circuitPath(QStringLiteral("two-by-three"))));
    // The link's target is relative, so it is resolved from the folder the link is in.
    QVERIFY(QFile::link(QStringLiteral("circuit.svg"), dir.filePath(QStringLiteral("link.tex"))));
    // A hard link is a second name for the same file and has no path to resolve, so comparing
    // resolved paths would not reveal that hard.png is the circuit.
    QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("circuit.svg"))).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard.png"))).constData()),
             0);
    // Taken after the folder is filled and before the program runs, so the differences are the
    // program's own.
    const FolderSnapshot before(dir.path());

    const Outcome program = RunWithoutDisplay(kProgram, arguments, dir.path());
    QCOMPARE(program.status, status);
    QCOMPARE(program.err, err);
    QCOMPARE(program.out, QByteArray()); // silent on success, too

    const FolderSnapshot after(dir.path());
    const QStringList added = written.isEmpty() ? QStringList() : QStringList {written};
    // Apart from the one expected picture nothing may be added, changed or removed. This also
    // proves that circuit.svg kept its content in the rows that refuse to replace it.
    QCOMPARE(after.differencesBesides(before, added), QStringList());
    if (written.isEmpty())
        return;
    QVERIFY2(after.contains(written), qPrintable(written));
    const QByteArray bytes = after.bytes(written);
    if (golden.startsWith(QLatin1String("draw "))) {
        // "draw CIRCUIT EXTENSION OPTION...": what the picture's own code
        // draws with those options.
        const QStringList words = golden.split(QLatin1Char(' '));
        // Word 1 is the circuit and word 2 the extension; options may follow in any order, and
        // those not named keep their defaults.
        PictureOptions options;
        options.qubit0Top = words.contains(QLatin1String("top"));
        options.standalone = words.contains(QLatin1String("standalone"));
        if (words.contains(QLatin1String("white")))
            options.background = 0xFFFFFFFF;
        if (words.contains(QLatin1String("navy")))
            options.background = 0xFF000080;
        // The expected picture is drawn from the stored circuit, which the folder's file is a copy
        // of, so the titles agree too.
        QCOMPARE(bytes,
                 PictureBytes(openPicture(circuitPath(words[1])),
                              *PictureFormatOf(QStringLiteral("x.") + words[2]), options));
    } else if (golden == QLatin1String("png")) {
        // What the picture's own code draws here, fonts and Qt being the same.
        QCOMPARE(bytes, PicturePng(openPicture(circuitPath(QStringLiteral("refused")))));
        QImage png;
        QVERIFY(png.loadFromData(bytes, "PNG"));
        QVERIFY(png.hasAlphaChannel());
    } else {
        // Any other value is the name of a stored golden, which the program's output must equal
        // byte for byte.
        QCOMPARE(bytes, ReadFileBytes(picturesDir() + QLatin1Char('/') + golden));
    }
}

// Runs the program twice as separate processes. What Qt seeds anew for each process, such as the
// order of a QHash, could change the output here but not between two drawings in one process.
void TestCircuitPicture::commandLineGivesTheSameBytesTwice()
{
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath(QStringLiteral("full.orv")),
                   ReadFileBytes(circuitPath(QStringLiteral("full"))));
    for (const QString &out :
         {QStringLiteral("full.svg"), QStringLiteral("full.png"), QStringLiteral("full.tex")}) {
        const QStringList arguments {QStringLiteral("--picture"), QStringLiteral("full.orv"),
                                     QStringLiteral("-o"), out};
        QCOMPARE(RunWithoutDisplay(kProgram, arguments, dir.path()).status, 0);
        const QByteArray first = ReadFileBytes(dir.filePath(out));
        // The second run finds the first one's picture in place and must write over it without
        // complaint.
        QCOMPARE(RunWithoutDisplay(kProgram, arguments, dir.path()).status, 0);
        QVERIFY2(ReadFileBytes(dir.filePath(out)) == first, qPrintable(out));
    }
}

// Supplies main() with an application object, which drawing text through QPainter needs. The class
// is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestCircuitPicture)
#include "tst_circuitpicture.moc"
