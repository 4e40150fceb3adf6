#include "files/CircuitPicture.h"

#include "files/Export.h"
#include "filesystem/WholeFile.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "text/Errors.h"
#include "text/IntegerText.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

namespace {

using Shape = PictureCell::Shape;

QString shownText(const QString &text)
{
    return PictureShownText(text);
}

bool joins(const PictureCell &cell)
{
    return cell.shape == Shape::Box || cell.shape == Shape::Control;
}

// The cell as Run would export it, and what Run would say about its phase.
PictureCell readCell(const SheetCell &sheetCell, QStringList &problems)
{
    PictureCell cell;
    const QString gateText = sheetCell.gate->currentText();
    const int chosen = ExportedGateIndex(gateText);
    if (chosen < 0 && !gateText.isEmpty()) {
        cell.shape = Shape::Unknown;
        cell.text = shownText(gateText);
    } else if (chosen > 0) {
        const QString name = GateTable[std::size_t(chosen)].name;
        cell.shape = name == QLatin1String("Cntr") ? Shape::Control : Shape::Box;
        cell.text = name;
    }

    const QString phaseText = sheetCell.param->text();
    if (phaseText.isEmpty())
        return cell; // Run fills in 0
    try {
        const int value = StrToInt(phaseText);
        if (!PhaseInRange(value)) {
            cell.refused = true;
            problems << QString::fromLatin1(kPhaseRangeMessage);
        } else if (value != 0 && cell.shape != Shape::Wire) {
            cell.phase = IntToStr(value);
        }
    } catch (const ConvertError &error) {
        cell.refused = true;
        problems << ErrorReportText(error.message());
    }
    if (cell.refused)
        cell.phase = shownText(phaseText);
    return cell;
}

} // namespace

CircuitPicture ReadCircuitPicture(const CircuitSheet &sheet, const QString &name)
{
    const Dimensions d = ReadDimensions(sheet);
    CircuitPicture picture;
    picture.name = name;
    picture.qubits = d.qubits;
    picture.steps = d.steps;
    for (int r = 0; r < d.qubits; ++r)
        picture.states << ExportedRegisterIndex(sheet.registers[std::size_t(r)]->currentText());
    picture.cells.resize(qsizetype(d.qubits) * d.steps);
    // In Run's order, so the problems come out as Run would meet them.
    for (int r = d.qubits - 1; r >= 0; --r) {
        for (int c = 0; c < d.steps; ++c)
            picture.cells[qsizetype(r) * d.steps + c]
                = readCell(sheet.cell(r, c), picture.problems);
    }
    for (int c = 0; c < d.steps; ++c) {
        std::optional<PictureLink> link;
        bool control = false;
        int joined = 0;
        for (int r = d.qubits - 1; r >= 0; --r) {
            const PictureCell &cell = picture.cell(r, c);
            if (!joins(cell))
                continue;
            control = control || cell.shape == Shape::Control;
            if (joined++ == 0)
                link = PictureLink {r, r};
            link->lowQubit = r;
        }
        picture.links << (control && joined > 1 ? link : std::nullopt);
    }
    return picture;
}

QByteArray PicturePng(const CircuitPicture &picture)
{
    QSvgRenderer renderer(PictureSvg(picture));
    const QSize size = PictureLayout(picture).size() * 2;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // 192 dots per inch, fixed: twice the SVG's 96, so both print the same size,
    // and nothing taken from the screen.
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(7559);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw CalvexError(writer.errorString());
    return bytes;
}

QByteArray PictureBytes(const CircuitPicture &picture, PictureFormat format)
{
    switch (format) {
    case PictureFormat::Svg:
        return PictureSvg(picture);
    case PictureFormat::Png:
        return PicturePng(picture);
    case PictureFormat::Tex:
        break;
    }
    return PictureTex(picture);
}

void WritePicture(const CircuitPicture &picture, PictureFormat format, const QString &path)
{
    WriteWholeFile(path, PictureBytes(picture, format));
}
