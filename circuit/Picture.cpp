#include "circuit/Picture.h"

namespace {

// Texts longer than this are cut, with an ellipsis, so a column stays readable.
constexpr qsizetype kShownLength = 24;

QString escaped(char kind, uint value, int digits)
{
    return QStringLiteral("\\") + QLatin1Char(kind)
        + QString::number(value, 16).rightJustified(digits, u'0').toUpper();
}

} // namespace

QString PictureVisibleText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            shown += escaped('x', u, 2);
        } else if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            shown += ch;
            shown += text[++i];
        } else if (ch.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            // No XML text can hold these, nor any encoding of Unicode.
            shown += escaped('u', u, 4);
        } else {
            shown += ch;
        }
    }
    return shown;
}

QString PictureShownText(const QString &text)
{
    QString shown = PictureVisibleText(text);
    if (shown.size() > kShownLength)
        shown = shown.left(kShownLength - 1) + QChar(0x2026);
    return shown;
}
