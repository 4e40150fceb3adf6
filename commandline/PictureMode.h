#pragma once

#include "circuit/Picture.h"
#include "circuit/PictureNaming.h"

#include <QString>

#include <functional>

struct CommandLine;

// --picture: FILE is opened as in the window and drawn as Run would export
// it, into OUT or FILE's name with ".svg", by write; a phase Run would
// refuse is reported as Run would, and the picture still written. Returns
// the exit status.
using PictureWriter = std::function<void(const CircuitPicture &, PictureFormat, const QString &path,
                                         const PictureOptions &)>;
int RunPictureMode(const CommandLine &line, const PictureWriter &write);
// The writer of the formats Qt Core draws (SVG, PDF and TeX); raises InOutError.
void WriteCorePicture(const CircuitPicture &picture, PictureFormat format, const QString &path,
                      const PictureOptions &options);
// Whether the picture asked for is drawn with the machine's fonts (a PNG),
// which needs Qt's GUI library.
bool PictureNeedsFonts(const CommandLine &line);
