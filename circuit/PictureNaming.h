#pragma once

#include <QString>

#include <optional>

enum class PictureFormat { Svg, Png, Tex, Pdf };

// The format an output path's extension asks for (any case); none for
// another extension.
std::optional<PictureFormat> PictureFormatOf(const QString &path);
// The circuit file's path with its extension replaced by ".svg".
QString DefaultPicturePath(const QString &circuitPath);
// The same with another extension (without its dot), or with it added when
// the path has none.
QString WithSuffix(const QString &circuitPath, const QString &suffix);
