#include "files/CircuitFile.h"
#include "files/CircuitPicture.h"
#include "sheet/DetachedSheet.h"
#include "sheet/SheetOperations.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "text/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

#include <unistd.h>

// The circuits drawn here and their golden pictures live in tests/pictures.
// CALVEX_UPDATE_GOLDENS=1 rewrites the goldens from what the code draws now.

namespace {

using Shape = PictureCell::Shape;

const QString kProgram = QStringLiteral(CALVEX_PROGRAM);

QString picturesDir()
{
    return QStringLiteral(CALVEX_PICTURES_DIR);
}

QString circuitPath(const QString &circuit)
{
    return picturesDir() + QLatin1Char('/') + circuit + QStringLiteral(".orv");
}

const QStringList kCircuits = {
    QStringLiteral("two-by-three"), QStringLiteral("one-by-one"), QStringLiteral("full"),
    QStringLiteral("controls"),     QStringLiteral("typos"),      QStringLiteral("refused"),
    QStringLiteral("states"),
};

// The picture of a circuit file as an Open in the editor leaves the sheet.
CircuitPicture openPicture(const QString &path)
{
    ScriptedDialogs dialogs;
    DetachedSheet detached;
    ClearSheet(detached.sheet);
    LoadCircuitFile(detached.sheet, path, &detached.host);
    return ReadCircuitPicture(detached.sheet, QFileInfo(path).fileName());
}

QImage render(const QByteArray &svg, QSize size)
{
    QSvgRenderer renderer(svg);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool isRed(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qRed(pixel) > 160 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Where drawn ink may lie, with the room anti-aliasing takes.
class InkRegions
{
public:
    void add(const QString &what, const QRectF &rect, bool mustHaveInk = true)
    {
        m_regions.append({what, rect.adjusted(-2, -2, 2, 2), mustHaveInk});
    }
    bool allows(QPoint p) const
    {
        for (const Region &region : m_regions) {
            if (region.rect.contains(QPointF(p) + QPointF(0.5, 0.5)))
                return true;
        }
        return false;
    }
    // The first region that must show ink but shows none; empty when all do.
    QString emptyRegion(const QImage &image) const
    {
        for (const Region &region : m_regions) {
            if (region.mustHaveInk && !hasInk(image, region.rect.toAlignedRect()))
                return region.what;
        }
        return QString();
    }
    static bool hasInk(const QImage &image, const QRect &rect,
                       const std::function<bool(QRgb)> &counts = nullptr)
    {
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
    struct Region
    {
        QString what;
        QRectF rect;
        bool mustHaveInk;
    };
    QList<Region> m_regions;
};

QString cellName(int qubit, int step)
{
    return QStringLiteral("(%1, %2)").arg(qubit).arg(step);
}

} // namespace

class TestCircuitPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheCircuitAsRunExportsIt_data();
    void readsTheCircuitAsRunExportsIt();
    void reportsWhatRunWouldRefuse();
    void cntrJoinsTheOtherCellsOfItsStep_data();
    void cntrJoinsTheOtherCellsOfItsStep();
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
    void texStructure();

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
};

void TestCircuitPicture::readsTheCircuitAsRunExportsIt_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<int>("qubit");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("refused");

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
    row("Cntr with a phase in hexadecimal", "two-by-three", 1, 1, Shape::Control, "Cntr", "16");
    row("Cntr", "controls", 0, 0, Shape::Control, "Cntr", "");
    row("Cntr with a phase", "controls", 2, 2, Shape::Control, "Cntr", "30");
    row("empty gate is bare wire", "controls", 3, 0, Shape::Wire, "", "");
    row("lower case", "typos", 1, 0, Shape::Unknown, "h", "");
    row("not a name", "typos", 1, 1, Shape::Unknown, "X", "");
    row("wrong case of Cntr", "typos", 1, 2, Shape::Unknown, "cntr", "");
    row("long text cut, phase kept", "typos", 1, 3, Shape::Unknown, "Hadamard gate, twice ov\u2026",
        "30");
    row("markup as written", "typos", 0, 0, Shape::Unknown, "a<b & \"c\"", "");
    row("spaces kept", "typos", 0, 3, Shape::Unknown, " ccn ", "");
    row("out of range, as written", "refused", 1, 0, Shape::Box, "H", "361", true);
    row("not an integer, as written", "refused", 1, 1, Shape::Box, "Ph", "abc", true);
    row("plus sign in decimal", "refused", 1, 2, Shape::Box, "Ft1", "45");
    row("hexadecimal in decimal", "refused", 1, 3, Shape::Box, "CPh", "16");
    row("refused on an empty gate", "refused", 0, 0, Shape::Wire, "", "-361", true);
    row("trailing space on I", "refused", 0, 1, Shape::Wire, "", "5 ", true);
    row("phase at the upper limit", "refused", 0, 2, Shape::Box, "CN", "360");
    row("hexadecimal zero not shown", "states", 2, 0, Shape::Box, "Ft1", "");
    row("minus zero not shown", "states", 3, 1, Shape::Box, "H", "");
}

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
    if (cell.shape != Shape::Wire)
        QCOMPARE(cell.text, text);
    QCOMPARE(cell.phase, phase);
    QCOMPARE(cell.refused, refused);
}

void TestCircuitPicture::reportsWhatRunWouldRefuse()
{
    const CircuitPicture refused = openPicture(circuitPath(QStringLiteral("refused")));
    // Run's order: qubit 1 first, left to right.
    QCOMPARE(refused.problems,
             QStringList({QStringLiteral("Must Be Number Between -360 and 360!"),
                          QStringLiteral("'abc' is not a valid integer value."),
                          QStringLiteral("Must Be Number Between -360 and 360!"),
                          QStringLiteral("'5 ' is not a valid integer value.")}));

    const CircuitPicture states = openPicture(circuitPath(QStringLiteral("states")));
    QVERIFY(states.problems.isEmpty());
    // "|0> " is not an initial state: Run exports it as NoP.
    QCOMPARE(states.states, QList<int>({0, 1, 2, 0}));
}

void TestCircuitPicture::cntrJoinsTheOtherCellsOfItsStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low"); // -1: no line

    QTest::newRow("two Cntr and a CCN") << 0 << 2 << 0;
    QTest::newRow("Cntr between two boxes, I in the way") << 1 << 3 << 0;
    QTest::newRow("Cntr alone") << 2 << -1 << -1;
    QTest::newRow("partner Run defaults to I") << 3 << -1 << -1;
    QTest::newRow("boxes without Cntr") << 4 << -1 << -1;
}

void TestCircuitPicture::cntrJoinsTheOtherCellsOfItsStep()
{
    QFETCH(int, step);
    QFETCH(int, high);
    QFETCH(int, low);

    const CircuitPicture picture = openPicture(circuitPath(QStringLiteral("controls")));
    const std::optional<PictureLink> &link = picture.links[step];
    if (high < 0) {
        QVERIFY(!link);
        return;
    }
    QVERIFY(link);
    QCOMPARE(link->highQubit, high);
    QCOMPARE(link->lowQubit, low);
}

void TestCircuitPicture::leavesTheSheetAsItWas()
{
    ScriptedDialogs dialogs;
    DetachedSheet detached;
    ClearSheet(detached.sheet);
    LoadCircuitFile(detached.sheet, circuitPath(QStringLiteral("refused")), &detached.host);
    const QByteArray before = CircuitFileBytes(detached.sheet);
    ReadCircuitPicture(detached.sheet, QStringLiteral("refused.orv"));
    QCOMPARE(CircuitFileBytes(detached.sheet), before);
    // No box: the picture reports, Run shows.
    QCOMPARE(dialogs.informations(), QStringList {QStringLiteral("Load  done")});
}

QByteArray TestCircuitPicture::golden(const QString &name, const QByteArray &actual)
{
    const QString path = picturesDir() + QLatin1Char('/') + name;
    if (qEnvironmentVariableIntValue("CALVEX_UPDATE_GOLDENS") == 1)
        WriteFileBytes(path, actual);
    return ReadFileBytes(path);
}

void TestCircuitPicture::goldens_data()
{
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<QString>("extension");
    for (const QString &circuit : kCircuits) {
        for (const char *extension : {"svg", "tex"}) {
            QTest::newRow(qPrintable(circuit + QLatin1Char('.') + QLatin1String(extension)))
                << circuit << QString::fromLatin1(extension);
        }
    }
}

void TestCircuitPicture::goldens()
{
    QFETCH(QString, circuit);
    QFETCH(QString, extension);

    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const PictureFormat format = *PictureFormatOf(QStringLiteral("x.") + extension);
    const QByteArray actual = PictureBytes(picture, format);
    const QByteArray expected = golden(circuit + QLatin1Char('.') + extension, actual);
    if (actual != expected) {
        // Line by line, so the failure names the first line that moved.
        const QList<QByteArray> a = actual.split('\n');
        const QList<QByteArray> e = expected.split('\n');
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
}

void TestCircuitPicture::sameBytesEveryTime()
{
    QFETCH(QString, extension);
    const PictureFormat format = *PictureFormatOf(QStringLiteral("x.") + extension);
    for (const QString &circuit : {QStringLiteral("full"), QStringLiteral("refused")}) {
        const QByteArray first = PictureBytes(openPicture(circuitPath(circuit)), format);
        // A locale with a decimal comma and other digits' grouping changes nothing.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray second = PictureBytes(openPicture(circuitPath(circuit)), format);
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

void TestCircuitPicture::svgIsXmlWithTitleAndFittedViewBox()
{
    QFETCH(QString, circuit);
    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const PictureLayout layout(picture);
    QXmlStreamReader xml(PictureSvg(picture));

    QString title;
    QStringList texts;
    QList<bool> sansSerif; // of each text, by its own or an enclosing element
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
                QCOMPARE(attributes.value(QLatin1String("viewBox")).toString(),
                         QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
                QCOMPARE(attributes.value(QLatin1String("width")).toInt(), size.width());
                QCOMPARE(attributes.value(QLatin1String("height")).toInt(), size.height());
            }
            // Nothing paints the background.
            QVERIFY(xml.name() != QLatin1String("rect")
                    || attributes.value(QLatin1String("width")).toDouble() < layout.size().width());
            const bool family = (!familyStack.isEmpty() && familyStack.back())
                || attributes.value(QLatin1String("font-family")) == QLatin1String("sans-serif");
            familyStack.append(family);
            inTitle = xml.name() == QLatin1String("title");
            inText = xml.name() == QLatin1String("text");
            if (inText) {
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
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(title, circuit + QStringLiteral(".orv"));

    // Every name, label and phase is a text: a box's name stays searchable.
    QStringList expected;
    for (int q = 0; q < picture.qubits; ++q) {
        QString label = QString::number(q);
        if (picture.states[q] > 0)
            label += picture.states[q] == 1 ? QStringLiteral(": |0>") : QStringLiteral(": |1>");
        expected << label;
        for (int s = 0; s < picture.steps; ++s) {
            const PictureCell &cell = picture.cell(q, s);
            if (cell.shape == Shape::Box || cell.shape == Shape::Unknown)
                expected << cell.text;
            if (!cell.phase.isEmpty())
                expected << cell.phase;
        }
    }
    expected.sort();
    texts.sort();
    QCOMPARE(texts, expected);
    QVERIFY(!sansSerif.contains(false));
}

void TestCircuitPicture::inkLiesInItsBoxesAndNowhereElse_data()
{
    svgIsXmlWithTitleAndFittedViewBox_data();
}

void TestCircuitPicture::inkLiesInItsBoxesAndNowhereElse()
{
    QFETCH(QString, circuit);
    const CircuitPicture picture = openPicture(circuitPath(circuit));
    const PictureLayout layout(picture);
    const QImage image = render(PictureSvg(picture), layout.size());

    // The rules the drawing follows, independently of where the code puts
    // things: qubit n - 1 on top, evenly spaced, equal columns.
    for (int q = 1; q < picture.qubits; ++q)
        QVERIFY(layout.wireY(q) < layout.wireY(q - 1));
    QCOMPARE(layout.wireRight() - layout.wireLeft(), picture.steps * layout.columnWidth());

    InkRegions allowed;
    InkRegions red;
    for (int q = 0; q < picture.qubits; ++q) {
        const double y = layout.wireY(q);
        allowed.add(QStringLiteral("label %1").arg(q), layout.labelRect(q));
        QVERIFY(layout.labelRect(q).right() < layout.wireLeft());
        allowed.add(QStringLiteral("wire %1").arg(q),
                    QRectF(layout.wireLeft(), y, layout.wireRight() - layout.wireLeft(), 0));
        for (int s = 0; s < picture.steps; ++s) {
            const PictureCell &cell = picture.cell(q, s);
            const QRectF mark = layout.markRect(q, s);
            const QRectF phase = layout.phaseRect(q, s);
            QCOMPARE(mark.isNull(), cell.shape == Shape::Wire);
            if (!mark.isNull()) {
                // Inside its own step, centred on its wire.
                const double left = layout.columnCentre(s) - layout.columnWidth() / 2;
                QVERIFY(mark.left() > left && mark.right() < left + layout.columnWidth());
                QCOMPARE(mark.center().y(), y);
                allowed.add(QStringLiteral("mark ") + cellName(q, s), mark);
            }
            if (!phase.isNull()) {
                QVERIFY(phase.top() > y);
                allowed.add(QStringLiteral("phase ") + cellName(q, s), phase);
                if (cell.refused)
                    red.add(QStringLiteral("red phase ") + cellName(q, s), phase);
            }
        }
    }
    for (int s = 0; s < picture.steps; ++s) {
        if (const auto &link = picture.links[s]) {
            const double top = layout.wireY(link->highQubit);
            allowed.add(QStringLiteral("line of step %1").arg(s),
                        QRectF(layout.columnCentre(s), top, 0, layout.wireY(link->lowQubit) - top));
        }
    }

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            QVERIFY2(allowed.allows(QPoint(x, y)),
                     qPrintable(QStringLiteral("stray ink at %1, %2").arg(x).arg(y)));
            if (isRed(pixel))
                QVERIFY2(red.allows(QPoint(x, y)),
                         qPrintable(QStringLiteral("red at %1, %2").arg(x).arg(y)));
        }
    }
    const QString empty = allowed.emptyRegion(image);
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("no ink in ") + empty));
    for (int q = 0; q < picture.qubits; ++q) {
        for (int s = 0; s < picture.steps; ++s) {
            if (picture.cell(q, s).refused) {
                QVERIFY2(InkRegions::hasInk(image, layout.phaseRect(q, s).toAlignedRect(), isRed),
                         qPrintable(QStringLiteral("not red: ") + cellName(q, s)));
            }
        }
    }
}

void TestCircuitPicture::pngIsTheSvgAtTwiceItsSize()
{
    const CircuitPicture picture = openPicture(circuitPath(QStringLiteral("controls")));
    const QSize size = PictureLayout(picture).size();
    QImage png;
    QVERIFY(png.loadFromData(PicturePng(picture), "PNG"));
    QCOMPARE(png.size(), size * 2);
    QVERIFY(png.hasAlphaChannel());
    QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(png.pixel(png.width() - 1, png.height() - 1)), 0);

    // The same drawing: each pixel of the SVG rendered at twice its size.
    const QImage svg = render(PictureSvg(picture), size * 2);
    const QImage converted = png.convertToFormat(QImage::Format_ARGB32);
    int transparent = 0;
    for (int y = 0; y < svg.height(); ++y) {
        for (int x = 0; x < svg.width(); ++x) {
            QCOMPARE(qAlpha(converted.pixel(x, y)), qAlpha(svg.pixel(x, y)));
            transparent += qAlpha(svg.pixel(x, y)) == 0;
        }
    }
    // Mostly background, and ink there is.
    QVERIFY(transparent > svg.width() * svg.height() / 2);
    QVERIFY(transparent < svg.width() * svg.height());
}

void TestCircuitPicture::texCompilesWithQuantikz()
{
    const QString pdflatex = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    if (pdflatex.isEmpty())
        QSKIP("pdflatex is not installed (scripts/test.sh installs it)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray document = "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n"
                          "\\usepackage{quantikz}\n\\begin{document}\n";
    for (const QString &circuit : kCircuits) {
        const QString name = circuit + QStringLiteral(".tex");
        WriteFileBytes(dir.filePath(name), ReadFileBytes(picturesDir() + QLatin1Char('/') + name));
        document += "\\input{" + name.toUtf8() + "}\n\n";
    }
    document += "\\end{document}\n";
    WriteFileBytes(dir.filePath(QStringLiteral("all.tex")), document);

    QProcess latex;
    latex.setWorkingDirectory(dir.path());
    latex.start(pdflatex,
                {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                 QStringLiteral("all.tex")});
    QVERIFY(latex.waitForFinished(120000));
    const QByteArray log = latex.readAllStandardOutput();
    QVERIFY2(latex.exitCode() == 0, log.right(3000).constData());
    QVERIFY2(!log.contains("Missing character"), log.constData());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("all.pdf"))).size() > 0);
}

void TestCircuitPicture::texStructure()
{
    const CircuitPicture picture = openPicture(circuitPath(QStringLiteral("controls")));
    const QString tex = QString::fromUtf8(PictureTex(picture));
    QStringList lines = tex.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY(lines.first().startsWith(QStringLiteral("% controls.orv")));
    QCOMPARE(lines.at(1), QStringLiteral("\\begin{quantikz}"));
    QCOMPARE(lines.last(), QStringLiteral("\\end{quantikz}"));
    const QStringList rows = lines.mid(2, lines.size() - 3);
    QCOMPARE(rows.size(), picture.qubits);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QStringLiteral(" & "));
        // Label, one cell per step, the wire's end.
        QCOMPARE(cells.size(), picture.steps + 2);
        QCOMPARE(cells.first(), QStringLiteral("\\lstick{%1}").arg(picture.qubits - 1 - i));
        QVERIFY(rows[i].endsWith(i + 1 < rows.size() ? QStringLiteral("\\qw \\\\")
                                                     : QStringLiteral("\\qw")));
    }
    // Step 0, top down: empty, CCN, Cntr, Cntr: each Cntr points at the CCN.
    QCOMPARE(rows[1].split(QStringLiteral(" & "))[1], QStringLiteral("\\gate{\\mathrm{CCN}}"));
    QCOMPARE(rows[2].split(QStringLiteral(" & "))[1], QStringLiteral("\\ctrl{-1} \\vqw{1}"));
    QCOMPARE(rows[3].split(QStringLiteral(" & "))[1], QStringLiteral("\\ctrl{-2}"));
    // Step 1: a Cntr reaches the box above and the box below.
    QCOMPARE(rows[2].split(QStringLiteral(" & "))[2], QStringLiteral("\\ctrl{-2} \\vqw{1}"));
}

void TestCircuitPicture::formatFromExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format"); // -1: none

    QTest::newRow("svg") << "road.svg" << int(PictureFormat::Svg);
    QTest::newRow("png") << "dir/road.png" << int(PictureFormat::Png);
    QTest::newRow("tex") << "road.tex" << int(PictureFormat::Tex);
    QTest::newRow("upper case") << "ROAD.SVG" << int(PictureFormat::Svg);
    QTest::newRow("other") << "road.pdf" << -1;
    QTest::newRow("none") << "road" << -1;
    QTest::newRow("in the folder only") << "road.svg/picture" << -1;
}

void TestCircuitPicture::formatFromExtension()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    const std::optional<PictureFormat> chosen = PictureFormatOf(path);
    QCOMPARE(chosen ? int(*chosen) : -1, format);
}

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
        QFAIL("no error");
    } catch (const InOutError &error) {
        QCOMPARE(error.message(), QStringLiteral("Invalid filename"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList {QStringLiteral("one.svg")});
}

void TestCircuitPicture::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("written"); // the one file the run adds; empty: none
    QTest::addColumn<QString>("golden"); // what it holds: a golden file, or "png"

    const auto args
        = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
    const QByteArray refused("calvex: refused.orv: Must Be Number Between -360 and 360!\n"
                             "calvex: refused.orv: 'abc' is not a valid integer value.\n"
                             "calvex: refused.orv: Must Be Number Between -360 and 360!\n"
                             "calvex: refused.orv: '5 ' is not a valid integer value.\n");
    const QByteArray usage("Usage: calvex [FILE]\n"
                           "       calvex --export FILE... [--output DIR]\n"
                           "       calvex --picture FILE [--output OUT]\n"
                           "       calvex --help | --version\n");

    QTest::newRow("FILE's name with .svg")
        << args("--picture two-by-three.orv") << 0 << QByteArray() << "two-by-three.svg"
        << "two-by-three.svg";
    QTest::newRow("in FILE's folder")
        << args("--picture sub/two-by-three.orv") << 0 << QByteArray() << "sub/two-by-three.svg"
        << "two-by-three.svg";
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
                              "name another with --output\n");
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
        << QByteArray("calvex: no/two.svg: Invalid filename.\n") << QString() << QString();
    QTest::newRow("no FILE") << args("--picture") << 2
                             << "calvex: --picture needs a FILE.\n" + usage << QString()
                             << QString();
    QTest::newRow("two FILEs") << args("--picture refused.orv two-by-three.orv") << 2
                               << "calvex: --picture draws one FILE.\n" + usage << QString()
                               << QString();
    QTest::newRow("OUT of another format")
        << args("--picture refused.orv -o r.pdf") << 2
        << "calvex: --output 'r.pdf': a picture's name ends in .svg, .png or .tex.\n" + usage
        << QString() << QString();
    QTest::newRow("with --export")
        << args("--picture --export refused.orv") << 2
        << "calvex: --export and --picture go one at a time.\n" + usage << QString() << QString();
}

void TestCircuitPicture::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QFETCH(QString, written);
    QFETCH(QString, golden);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    for (const char *circuit : {"two-by-three.orv", "refused.orv", "sub/two-by-three.orv"}) {
        const QString name = QString::fromLatin1(circuit);
        WriteFileBytes(dir.filePath(name), ReadFileBytes(circuitPath(QFileInfo(name).baseName())));
    }
    WriteFileBytes(dir.filePath(QStringLiteral("bad.orv")), "x\r\n3\r\n");
    WriteFileBytes(dir.filePath(QStringLiteral("circuit.svg")),
                   ReadFileBytes(circuitPath(QStringLiteral("two-by-three"))));
    QVERIFY(QFile::link(QStringLiteral("circuit.svg"), dir.filePath(QStringLiteral("link.tex"))));
    QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("circuit.svg"))).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard.png"))).constData()),
             0);
    const FolderSnapshot before(dir.path());

    const Outcome program = RunWithoutDisplay(kProgram, arguments, dir.path());
    QCOMPARE(program.status, status);
    QCOMPARE(program.err, err);
    QCOMPARE(program.out, QByteArray()); // silent on success, too

    const FolderSnapshot after(dir.path());
    const QStringList added = written.isEmpty() ? QStringList() : QStringList {written};
    QCOMPARE(after.differencesBesides(before, added), QStringList());
    if (written.isEmpty())
        return;
    QVERIFY2(after.contains(written), qPrintable(written));
    const QByteArray bytes = after.bytes(written);
    if (golden == QLatin1String("png")) {
        // What the picture's own code draws here, fonts and Qt being the same.
        QCOMPARE(bytes, PicturePng(openPicture(circuitPath(QStringLiteral("refused")))));
        QImage png;
        QVERIFY(png.loadFromData(bytes, "PNG"));
        QVERIFY(png.hasAlphaChannel());
    } else {
        QCOMPARE(bytes, ReadFileBytes(picturesDir() + QLatin1Char('/') + golden));
    }
}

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
        QCOMPARE(RunWithoutDisplay(kProgram, arguments, dir.path()).status, 0);
        QVERIFY2(ReadFileBytes(dir.filePath(out)) == first, qPrintable(out));
    }
}

QTEST_MAIN(TestCircuitPicture)
#include "tst_circuitpicture.moc"
