#pragma once

#include "circuit/Picture.h"

#include <QByteArray>

// The picture as a one-page vector PDF, drawn from the same shapes as the
// SVG at the same printed size. Its texts use the standard Helvetica and
// Symbol fonts, which every PDF reader has, so nothing of the machine's fonts
// goes into the file, nor any date or id: the same circuit gives the same bytes.
QByteArray PicturePdf(const CircuitPicture &picture, const PictureOptions &options = {});
