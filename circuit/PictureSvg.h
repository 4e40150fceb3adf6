#pragma once

#include "circuit/Picture.h"

#include <QByteArray>
#include <QString>

// The picture as SVG 1.1, sized by a fixed table of character widths, so the
// same circuit gives the same bytes on every machine.
QByteArray PictureSvg(const CircuitPicture &picture, const PictureOptions &options = {});

// A number as the C locale writes it, at most two decimals, no trailing zeros.
QString PictureNumber(double value);
