#include "files/CircuitFile.h"

#include "filesystem/LineReader.h"
#include "filesystem/WholeFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

#include <QLineEdit>
#include <QStringList>

namespace {

QString textOf(const Selector *selector)
{
    return selector->currentText();
}

QString textOf(const QLineEdit *field)
{
    return field->text();
}

// Texts are set as they stand; a selector's chosen item is left alone.
void setTextOf(Selector *selector, const QString &text)
{
    selector->setEditText(text);
}

void setTextOf(QLineEdit *field, const QString &text)
{
    field->setText(text);
}

// The controls behind lines 3 to 266, in file order: the initial states,
// then phase and gate of each cell, row-major. Saving and loading both walk
// this one list, so they cannot disagree about the order.
template<typename Sheet, typename Visit>
void forEachTextLine(Sheet &sheet, Visit visit)
{
    for (auto *reg : sheet.registers)
        visit(reg);
    for (auto &cell : sheet.cells) {
        visit(cell.param);
        visit(cell.gate);
    }
}

} // namespace

QByteArray CircuitFileBytes(const CircuitSheet &sheet)
{
    const Dimensions d = ParseDimensions(sheet);

    QByteArray bytes;
    const auto addLine = [&bytes](const QString &text) {
        bytes += TextCodec::encode(text);
        bytes += "\r\n";
    };
    addLine(IntToStr(d.qubits));
    addLine(IntToStr(d.steps));
    forEachTextLine(sheet, [&addLine](const auto *control) { addLine(textOf(control)); });
    return bytes;
}

QList<QByteArray> ReadCircuitFileLines(const QString &path, QList<int> *cutLines)
{
    QList<QByteArray> lines;
    lines.reserve(kCircuitFileLines);
    LineReader file(path);
    QByteArray line;
    bool cut = false;
    while (lines.size() < kCircuitFileLines && file.readLine(line, kMaxTextLength, cut)) {
        lines.append(line);
        if (cut && cutLines)
            cutLines->append(int(lines.size()));
    }
    file.close();
    lines.resize(kCircuitFileLines); // a short file: the rest reads as empty
    return lines;
}

QString CutLinesText(const QList<int> &cutLines)
{
    QStringList named;
    for (qsizetype i = 0; i < cutLines.size() && i < kCutLinesNamed; ++i)
        named << IntToStr(cutLines[i]);
    QString list = named.join(QStringLiteral(", "));
    if (cutLines.size() > kCutLinesNamed) {
        list += QStringLiteral(" and ") + IntToStr(int(cutLines.size() - kCutLinesNamed))
            + QStringLiteral(" more");
    } else if (named.size() > 1) {
        const qsizetype last = list.lastIndexOf(QStringLiteral(", "));
        list.replace(last, 2, QStringLiteral(" and "));
    }
    return QString::fromLatin1(kCutLinesText).arg(IntToStr(kMaxTextLength), list);
}

void SetCircuitFileTexts(CircuitSheet &sheet, const QList<QByteArray> &lines)
{
    qsizetype next = 0;
    const auto nextText = [&lines, &next] { return TextCodec::decode(lines.value(next++)); };
    setTextOf(sheet.qubitCount, nextText());
    setTextOf(sheet.stepCount, nextText());
    forEachTextLine(sheet, [&nextText](auto *control) { setTextOf(control, nextText()); });
}

void SaveCircuitFile(const CircuitSheet &sheet, const QString &path, QWidget *boxParent)
{
    WriteWholeFile(path, CircuitFileBytes(sheet));
    ShowInformation(boxParent, QStringLiteral("File ") + path + QStringLiteral(" created"));
}

void LoadCircuitFile(CircuitSheet &sheet, const QString &path, QWidget *boxParent)
{
    // The whole file is read, and closed, before the sheet changes: a read
    // that fails part-way leaves the grid as the Open command cleared it.
    QList<int> cutLines;
    const QList<QByteArray> lines = ReadCircuitFileLines(path, &cutLines);
    SetCircuitFileTexts(sheet, lines);
    ApplyDimensions(sheet);
    ShowInformation(boxParent, QString::fromLatin1(kLoadDoneText));

    // Only cuts the sheet still holds count: the dimensions reset the cells
    // outside them.
    QList<int> kept;
    int lineNumber = 2;
    forEachTextLine(sheet, [&](const auto *control) {
        ++lineNumber;
        if (cutLines.contains(lineNumber) && textOf(control).size() == kMaxTextLength)
            kept.append(lineNumber);
    });
    if (!kept.isEmpty())
        ShowInformation(boxParent, CutLinesText(kept));
    SetAllCellsEnabled(sheet, true);
}
