/*
 * Draws one circuit file to one picture file and turns whatever goes wrong into an exit status.
 * RunPictureMode checks the output path, opens the circuit, converts it to a CircuitPicture and
 * hands that to the writer its caller chose. WriteCorePicture is the writer for runs on Qt Core,
 * and PictureNeedsFonts tells the caller beforehand whether that one will do.
 */
#include "commandline/PictureMode.h"

#include "circuit/CircuitAsPicture.h"
#include "circuit/PicturePdf.h"
#include "circuit/PictureSvg.h"
#include "circuit/PictureTex.h"
#include "commandline/CommandLine.h"
#include "commandline/HeadlessSession.h"
#include "filesystem/Paths.h"
#include "filesystem/WholeFile.h"
#include "text/Errors.h"

#include <QFileInfo>

#include <optional>

void WriteCorePicture(const CircuitPicture &picture, PictureFormat format, const QString &path,
                      const PictureOptions &options)
{
    // PNG shares the SVG branch, so this writer must not be given one: RunWithoutWindow asks
    // PictureNeedsFonts first and leaves PNGs to the window's part.
    switch (format) {
    case PictureFormat::Tex:
        WriteWholeFile(path, PictureTex(picture, options));
        return;
    case PictureFormat::Pdf:
        WriteWholeFile(path, PicturePdf(picture, options));
        return;
    case PictureFormat::Svg:
    case PictureFormat::Png:
        break;
    }
    WriteWholeFile(path, PictureSvg(picture, options));
}

bool PictureNeedsFonts(const CommandLine &line)
{
    // Has to choose the output as RunPictureMode does, or the writer would be picked for another
    // format than the one drawn. value(0) gives an empty name when there is no FILE.
    const QString output
        = line.output.isEmpty() ? DefaultPicturePath(line.files.value(0)) : line.output;
    return PictureFormatOf(output).value_or(PictureFormat::Svg) == PictureFormat::Png;
}

int RunPictureMode(const CommandLine &line, const PictureWriter &write)
{
    HeadlessSession session;
    const QString &file = line.files.constFirst();
    const QString output = line.output.isEmpty() ? DefaultPicturePath(file) : line.output;
    const PictureFormat format = PictureFormatOf(output).value_or(PictureFormat::Svg);
    // Both as given, from the starting folder.
    const QString outputPath = session.absolutePath(output);
    // A circuit named like a picture (circuit.svg) must not be drawn over.
    if (IsSameFile(session.absolutePath(file), outputPath)) {
        session.report(output,
                       QStringLiteral("The picture would replace the circuit file; "
                                      "name another with --output."));
        return session.exitStatus();
    }
    // OUT's folder, as --export's DIR, before FILE says anything (without
    // --output it is FILE's own).
    if (!line.output.isEmpty() && !session.checkOutputFolder(FolderOf(output)))
        return session.exitStatus();
    const std::optional<Circuit> circuit = session.open(file);
    if (!circuit)
        return session.exitStatus();
    // Filled inside run(), so it holds a picture only when run() returned true.
    std::optional<CircuitPicture> picture;
    if (!session.run(file,
                     [&] { picture = CircuitAsPicture(*circuit, QFileInfo(file).fileName()); }))
        return session.exitStatus();
    // Each problem sets the exit status to 1 but does not stop the drawing.
    for (const QString &problem : std::as_const(picture->problems))
        session.report(file, problem);
    // The picture's own file failed, not FILE: the line names it.
    session.run(output, [&] { write(*picture, format, outputPath, line.picture); });
    return session.exitStatus();
}
