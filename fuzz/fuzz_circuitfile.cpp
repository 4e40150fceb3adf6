// Any bytes opened as a circuit file in the real main window: no crash, no
// hang, either "Load  done" or an error report and never both, and a sheet
// that loaded saves to a file that loads back to the same texts, so that a
// load, save, load, save cycle gives the same bytes twice. A sheet that
// loaded is drawn, whatever its texts: the SVG is well-formed XML and the
// TeX's braces pair up, so no text breaks out of its box.

#include "FuzzSupport.h"
#include "files/CircuitFile.h"
#include "files/CircuitPicture.h"
#include "sheet/CircuitSheet.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "text/IntegerText.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

struct Harness
{
    QTemporaryDir dir;
    AnsweringSeam seam;
    MainWindow form;
    QString input = dir.filePath(QStringLiteral("input.orv"));
    QString first = dir.filePath(QStringLiteral("first.orv"));
    QString second = dir.filePath(QStringLiteral("second.orv"));
};

Harness *g_harness = nullptr;

bool cellsEnabled(CircuitSheet &sheet, bool enabled)
{
    for (const SheetCell &cell : sheet.cells) {
        if (cell.param->isEnabled() != enabled || cell.gate->isEnabled() != enabled)
            return false;
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FuzzFail("a saved file cannot be read back");
    return file.readAll();
}

// Opens path through the window's Open command; true when it loaded.
bool open(Harness &h, const QString &path)
{
    h.seam.clear();
    h.seam.nextFile = path;
    h.form.OpenClick();
    const bool loaded = h.seam.errors.isEmpty();
    // After "Load  done" a second box may tell which lines were cut to fit.
    const QStringList &told = h.seam.informations;
    const bool done = !told.isEmpty() && told[0] == QLatin1String("Load  done")
        && (told.size() == 1
            || (told.size() == 2
                && told[1].endsWith(QLatin1String("Saving writes the cut texts."))));
    if (loaded != done)
        FuzzFail("Open showed both or neither of \"Load  done\" and an error");
    if (!cellsEnabled(h.form.sheet(), loaded))
        FuzzFail("the cells are not enabled exactly when the load succeeded");
    return loaded;
}

QByteArray save(Harness &h, const QString &path)
{
    h.seam.clear();
    h.seam.nextFile = path;
    h.form.Save1Click();
    if (!h.seam.errors.isEmpty())
        FuzzFail("a sheet that loaded could not be saved");
    if (h.seam.informations
        != QStringList {QStringLiteral("File ") + path + QStringLiteral(" created")})
        FuzzFail("Save did not say the file was created");
    const QByteArray bytes = readAll(path);
    if (bytes.count("\r\n") != kCircuitFileLines || !bytes.endsWith("\r\n"))
        FuzzFail("a saved file does not have 266 lines ended by CR LF");
    return bytes;
}

void drawPicture(const CircuitSheet &sheet)
{
    const CircuitPicture picture = ReadCircuitPicture(sheet, QStringLiteral("input.orv"));
    QXmlStreamReader xml(PictureSvg(picture));
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        FuzzFail("the picture's SVG is not well-formed XML");
    const QByteArray tex = PictureTex(picture);
    int depth = 0;
    for (qsizetype i = 0; i < tex.size(); ++i) {
        if (tex[i] == '\\')
            ++i; // an escaped character, or a command's first letter
        else if (tex[i] == '%' && i > 0 && tex[i - 1] != '\n')
            FuzzFail("the picture's TeX has a comment sign in a row");
        else if (tex[i] == '{')
            ++depth;
        else if (tex[i] == '}' && --depth < 0)
            FuzzFail("the picture's TeX closes a brace it never opened");
    }
    if (depth != 0)
        FuzzFail("the picture's TeX leaves a brace open");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The window is not shown: painting every input would cost most of the
    // time, and the commands behave the same on a hidden window.
    g_harness = StartHarness<Harness>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Harness &h = *g_harness;
    const FuzzWorkingDirectory inTemporaryFolder(h.dir.path());
    // Every input starts from the same window, as after Reset all.
    h.form.Resetall1Click();
    {
        QFile file(h.input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            FuzzFail("cannot write the input file");
    }

    if (open(h, h.input)) {
        drawPicture(h.form.sheet());
        QStringList loaded = SheetTexts(h.form.sheet());
        const QByteArray first = save(h, h.first);
        if (!open(h, h.first))
            FuzzFail("a saved file does not load");
        // The counts are saved in plain decimal; everything else as it stood.
        loaded[0] = IntToStr(StrToInt(loaded[0]));
        loaded[1] = IntToStr(StrToInt(loaded[1]));
        if (SheetTexts(h.form.sheet()) != loaded)
            FuzzFail("a saved file loads back to other texts");
        if (save(h, h.second) != first)
            FuzzFail("saving the same sheet twice gave different files");
    }
    // Delivers what the commands posted (the file dialog's folder model) and
    // drops deferred objects, so nothing piles up from one input to the next.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
