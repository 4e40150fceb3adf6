#include "circuit/Picture.h"

#include "text/ControlCharacters.h"
#include "text/TextCodec.h"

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

QString PictureShownText(const QByteArray &stored)
{
    // Each character shows as one or more, and whether it is escaped
    // depends on it and its neighbours only: the characters past these can
    // change nothing but the length, which is over the cut either way.
    return PictureShownText(TextCodec::decode(stored.left(kShownLength + 1)));
}
