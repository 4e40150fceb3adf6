/*
 * Turns a circuit picture into the bytes of the chosen format and writes them to a file. Only PNG
 * is made here, by drawing the SVG into an image; the other formats come ready from their own
 * functions.
 */
#include "files/CircuitPicture.h"

#include "circuit/PictureLayout.h"
#include "filesystem/WholeFile.h"
#include "text/Errors.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

QByteArray PicturePng(const CircuitPicture &picture, const PictureOptions &options)
{
    QSvgRenderer renderer(PictureSvg(picture, options));
    // The layout takes the same options as the SVG, so the proportions match: a 300 x 100 layout
    // gives 600 x 200 pixels.
    const QSize size = PictureLayout(PictureDrawing(picture, options)).size() * 2;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // 192 dots per inch, fixed: twice the SVG's 96, so both print the same size,
    // and nothing taken from the screen.
    image.setDotsPerMeterX(7559);
    // Qt counts dots per metre: 192 / 0.0254 is about 7559.
    image.setDotsPerMeterY(7559);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension to tell it.
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw CalvexError(writer.errorString());
    return bytes;
}

QByteArray PictureBytes(const CircuitPicture &picture, PictureFormat format,
                        const PictureOptions &options)
{
    switch (format) {
    case PictureFormat::Svg:
        return PictureSvg(picture, options);
    case PictureFormat::Png:
        return PicturePng(picture, options);
    case PictureFormat::Pdf:
        return PicturePdf(picture, options);
    // Leaves the switch for the final return, so every path returns a value.
    case PictureFormat::Tex:
        break;
    }
    return PictureTex(picture, options);
}

void WritePicture(const CircuitPicture &picture, PictureFormat format, const QString &path,
                  const PictureOptions &options)
{
    WriteWholeFile(path, PictureBytes(picture, format, options));
}
