#pragma once

#include "circuit/Picture.h"

#include <QByteArray>

// A quantikz environment, one row per wire from the top, for a document that
// loads quantikz and nothing else; with options.standalone, a whole document
// that pdflatex compiles as it is.
QByteArray PictureTex(const CircuitPicture &picture, const PictureOptions &options = {});
