#pragma once

#include "circuit/CircuitAsPicture.h"
#include "circuit/Picture.h"
#include "circuit/PictureNaming.h"
#include "circuit/PicturePdf.h"
#include "circuit/PictureSvg.h"
#include "circuit/PictureTex.h"

// The SVG drawn by Qt at twice its size, on its background (transparent
// unless the options give one).
QByteArray PicturePng(const CircuitPicture &picture, const PictureOptions &options = {});
QByteArray PictureBytes(const CircuitPicture &picture, PictureFormat format,
                        const PictureOptions &options = {});

// Writes the picture; the file is replaced only once it is whole. Raises
// InOutError.
void WritePicture(const CircuitPicture &picture, PictureFormat format, const QString &path,
                  const PictureOptions &options = {});
