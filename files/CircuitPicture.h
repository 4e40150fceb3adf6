#pragma once

#include "circuit/CircuitAsPicture.h"
#include "circuit/Picture.h"
#include "sheet/CircuitSheet.h"

// The picture of the circuit the sheet holds, as an Open left it
// (ReadCircuitPicture of its circuit).
CircuitPicture ReadCircuitPicture(const CircuitSheet &sheet, const QString &name);

// The SVG drawn by Qt at twice its size on a transparent background.
QByteArray PicturePng(const CircuitPicture &picture);
QByteArray PictureBytes(const CircuitPicture &picture, PictureFormat format);

// Writes the picture; the file is replaced only once it is whole. Raises
// InOutError.
void WritePicture(const CircuitPicture &picture, PictureFormat format, const QString &path);
