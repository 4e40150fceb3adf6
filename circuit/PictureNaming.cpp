/*
 * Chooses a picture's format from the path's last extension, and derives output paths by swapping
 * that extension, working on the text alone without opening a file.
 */
#include "circuit/PictureNaming.h"

#include <QFileInfo>

std::optional<PictureFormat> PictureFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("tex"))
        return PictureFormat::Tex;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

QString DefaultPicturePath(const QString &circuitPath)
{
    return WithSuffix(circuitPath, QStringLiteral("svg"));
}

QString WithSuffix(const QString &circuitPath, const QString &suffix)
{
    const QString old = QFileInfo(circuitPath).suffix();
    if (old.isEmpty())
        return circuitPath + QLatin1Char('.') + suffix;
    // Only the suffix's own characters are cut, so the dot before them stays: "run.v2.txt" with
    // "svg" loses three and becomes "run.v2.svg".
    return circuitPath.left(circuitPath.size() - old.size()) + suffix;
}
