#include "commandline/QasmMode.h"

#include "circuit/PictureNaming.h"
#include "circuit/Qasm.h"
#include "commandline/CommandLine.h"
#include "commandline/HeadlessSession.h"
#include "filesystem/Paths.h"
#include "filesystem/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// One FILE into output (as given, and made whole).
void translate(HeadlessSession &session, const QString &file, const QString &output, bool strict)
{
    if (IsSameFile(session.absolutePath(file), session.absolutePath(output))) {
        session.report(output,
                       QStringLiteral("The translation would replace the circuit file; "
                                      "name another with --output."));
        return;
    }
    const std::optional<Circuit> circuit = session.open(file);
    if (!circuit)
        return;
    session.run(file, [&] {
        const QasmTranslation translation = TranslateToQasm(*circuit, QFileInfo(file).fileName());
        if (!translation.refusal.isEmpty()) {
            session.report(file, translation.refusal);
            return;
        }
        for (const QasmOpaqueCell &cell : translation.opaqueCells) {
            if (strict) {
                session.report(file, QasmOpaqueCellText(cell) + QLatin1Char('.'));
            } else {
                session.warn(file,
                             QasmOpaqueCellText(cell)
                                 + QStringLiteral("; written as the opaque gate ") + cell.name
                                 + QLatin1Char('.'));
            }
        }
        if (strict && !translation.opaqueCells.isEmpty())
            return;
        // The translation's own file failed, not FILE: the line names it.
        session.run(output,
                    [&] { WriteWholeFile(session.absolutePath(output), translation.text); });
    });
}

QString qasmName(const QString &file)
{
    return WithSuffix(QFileInfo(file).fileName(), QStringLiteral("qasm"));
}

} // namespace

int RunQasmMode(const CommandLine &line)
{
    HeadlessSession session;
    // One FILE goes to OUT, or into it where it is a folder; several go into
    // DIR, as --export takes them.
    const bool intoFolder = !line.output.isEmpty()
        && (line.files.size() > 1 || KindOf(session.absolutePath(line.output)) == PathKind::Folder);
    // DIR, or OUT's folder, as --export and --picture check theirs.
    if (!line.output.isEmpty()
        && !session.checkOutputFolder(intoFolder ? line.output : FolderOf(line.output)))
        return session.exitStatus();
    for (const QString &file : line.files) {
        QString output = line.output;
        if (intoFolder)
            output = QDir(line.output).filePath(qasmName(file));
        else if (output.isEmpty())
            output = WithSuffix(file, QStringLiteral("qasm"));
        translate(session, file, output, line.strictQasm);
    }
    return session.exitStatus();
}
