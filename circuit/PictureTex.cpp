#include "circuit/PictureTex.h"

#include "circuit/PictureRules.h"
#include "circuit/Vocabularies.h"
#include "text/IntegerText.h"

namespace {

// Characters whose LaTeX commands exist in T1 only: each is taken from T1
// where it stands, so a document in LaTeX's default OT1 encoding needs no
// fontenc package.
QString t1Symbol(char16_t u)
{
    switch (u) {
    case 0x201A:
        return QStringLiteral("\\quotesinglbase");
    case 0x201E:
        return QStringLiteral("\\quotedblbase");
    case 0x2039:
        return QStringLiteral("\\guilsinglleft");
    case 0x203A:
        return QStringLiteral("\\guilsinglright");
    case 0x00AB:
        return QStringLiteral("\\guillemetleft");
    case 0x00BB:
        return QStringLiteral("\\guillemetright");
    case 0x00D0:
        return QStringLiteral("\\DH");
    case 0x00DE:
        return QStringLiteral("\\TH");
    case 0x00F0:
        return QStringLiteral("\\dh");
    case 0x00FE:
        return QStringLiteral("\\th");
    default:
        return QString();
    }
}

// Whether TeX's text fonts would join the two characters into one, as "--"
// into a dash or ",," into a low quote mark. The quote marks, which join
// as well, are spelled out (see texEscaped).
bool joinsInTex(QChar first, QChar second)
{
    static const QString firsts = QStringLiteral("-,");
    static const QString seconds = QStringLiteral("-,");
    return firsts.contains(first) && seconds.contains(second);
}

// A text for LaTeX's text mode: every character it treats specially spelled
// out, the rest as UTF-8, and no two characters joined that were typed apart.
// The straight quote marks and the grave accent stay straight, as the other
// formats draw them: LaTeX's default fonts would curl them.
QString texEscaped(const QString &text)
{
    QString escaped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (i > 0 && joinsInTex(text[i - 1], ch))
            escaped += QStringLiteral("{}");
        switch (ch.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\textbackslash{}");
            break;
        case u'{':
        case u'}':
        case u'$':
        case u'&':
        case u'#':
        case u'_':
        case u'%':
            escaped += QLatin1Char('\\') + ch;
            break;
        case u'^':
            escaped += QStringLiteral("\\textasciicircum{}");
            break;
        case u'~':
            escaped += QStringLiteral("\\textasciitilde{}");
            break;
        case u'<':
            escaped += QStringLiteral("\\textless{}");
            break;
        case u'>':
            escaped += QStringLiteral("\\textgreater{}");
            break;
        case u'|':
            escaped += QStringLiteral("\\textbar{}");
            break;
        case u'\'':
            escaped += QStringLiteral("\\UseTextSymbol{TS1}{\\textquotesingle}");
            break;
        case u'`':
            escaped += QStringLiteral("\\UseTextSymbol{TS1}{\\textasciigrave}");
            break;
        case u'"':
            escaped += QStringLiteral("\\UseTextSymbol{T1}{\\textquotedbl}");
            break;
        case u' ':
            escaped += QLatin1Char('~'); // kept, however many
            break;
        case 0x2212:
            escaped += QStringLiteral("\\ensuremath{-}");
            break;
        default:
            if (const QString symbol = t1Symbol(ch.unicode()); !symbol.isEmpty())
                escaped += QStringLiteral("\\UseTextSymbol{T1}{%1}").arg(symbol);
            else
                escaped += ch;
        }
    }
    return escaped;
}

QString phaseText(const DrawnCell &cell)
{
    const QString text = texEscaped(cell.phase);
    return cell.refused ? QStringLiteral("\\textcolor{red}{%1}").arg(text) : text;
}

QString boxContent(const DrawnCell &cell)
{
    const QString name = cell.mark == PictureMark::DashedBox
        ? QStringLiteral("\\mbox{%1}").arg(texEscaped(cell.text))
        : QStringLiteral("\\mathrm{%1}").arg(cell.text);
    if (cell.phasePlace() != PicturePhasePlace::InBox)
        return name;
    return QStringLiteral("\\begin{array}{c}%1\\\\ \\mbox{%2}\\end{array}")
        .arg(name, phaseText(cell));
}

// The options of a node with its phase beside it, as the other formats
// place it: below the wire, right of the step's line. In an \mbox: quantikz
// takes no $ there.
QString besideOptions(const DrawnCell &cell)
{
    if (cell.phasePlace() != PicturePhasePlace::Beside)
        return QString();
    return QStringLiteral("label={[label distance=1mm]below right:\\mbox{%1}}")
        .arg(phaseText(cell));
}

// The cell of a row in one of the drawing's columns: a step drawn in two
// parts leaves bare wire where its other part has the cell.
QString texCell(const PictureDrawing &drawing, int row, int step, int column)
{
    if (drawing.column(row, step) != column)
        return QStringLiteral("\\qw");
    const DrawnCell &cell = drawing.cell(row, step);
    QString text;
    const QString options = besideOptions(cell);
    const QString bracketed
        = options.isEmpty() ? QString() : QLatin1Char('[') + options + QLatin1Char(']');
    switch (cell.mark) {
    case PictureMark::Wire:
        text = options.isEmpty() ? QStringLiteral("\\qw")
                                 : QStringLiteral("|[%1]| {} \\qw").arg(options);
        break;
    case PictureMark::Box:
        text = QStringLiteral("\\gate{%1}").arg(boxContent(cell));
        break;
    case PictureMark::DashedBox:
        text = QStringLiteral("\\gate[style={dashed}]{%1}").arg(boxContent(cell));
        break;
    case PictureMark::Control:
    case PictureMark::PhaseDot:
        text = QStringLiteral("\\control%1{}").arg(bracketed);
        break;
    case PictureMark::Target:
        text = QStringLiteral("\\targ%1{}").arg(bracketed);
        break;
    }
    // The top cell of a joined step draws the step's line down to its last.
    const std::optional<DrawnLink> &link = drawing.link(step);
    if (link && link->topRow == row && column == drawing.linkColumn(step))
        text += QStringLiteral(" \\vqw{%1}").arg(IntToStr(link->bottomRow - row));
    return text;
}

QString texLabel(const DrawnLabel &label)
{
    if (label.state == 0)
        return IntToStr(label.qubit);
    return QStringLiteral("%1: $|%2\\rangle$")
        .arg(IntToStr(label.qubit), QLatin1String(RegisterTable[std::size_t(label.state)].token));
}

} // namespace

QByteArray PictureTex(const CircuitPicture &picture, const PictureOptions &options)
{
    const PictureDrawing drawing(picture, options);
    QString tex;
    if (options.standalone) {
        tex = QStringLiteral("% %1, drawn by calvex; compiles as it is with pdflatex\n"
                             "\\documentclass[border=4pt]{standalone}\n"
                             "\\usepackage{quantikz}\n"
                             "\\begin{document}\n")
                  .arg(drawing.name());
    } else {
        tex = QStringLiteral("% %1, drawn by calvex; needs \\usepackage{quantikz}\n")
                  .arg(drawing.name());
    }
    // Rows evenly spaced, whatever their boxes hold, as in the other formats.
    tex += QStringLiteral("\\begin{quantikz}[row sep={1.3cm,between origins}]\n");
    for (int r = 0; r < drawing.rows(); ++r) {
        QStringList cells {QStringLiteral("\\lstick{%1}").arg(texLabel(drawing.label(r)))};
        for (int s = 0; s < drawing.steps(); ++s) {
            for (int c = drawing.firstColumn(s); c <= drawing.linkColumn(s); ++c)
                cells << texCell(drawing, r, s, c);
        }
        cells << QStringLiteral("\\qw");
        tex += cells.join(QStringLiteral(" & "));
        tex += r + 1 < drawing.rows() ? QStringLiteral(" \\\\\n") : QStringLiteral("\n");
    }
    tex += QStringLiteral("\\end{quantikz}\n");
    if (options.standalone)
        tex += QStringLiteral("\\end{document}\n");
    return tex.toUtf8();
}
