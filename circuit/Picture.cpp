#include "circuit/Picture.h"

#include "text/ControlCharacters.h"

namespace {

// Texts longer than this are cut, with an ellipsis, so a column stays readable.
constexpr qsizetype kShownLength = 24;

} // namespace

QString PictureVisibleText(const QString &text)
{
    return EscapeControlCharacters(text, EscapeForm::Picture);
}

QString PictureShownText(const QString &text)
{
    QString shown = PictureVisibleText(text);
    if (shown.size() > kShownLength)
        shown = shown.left(kShownLength - 1) + QChar(0x2026);
    return shown;
}
