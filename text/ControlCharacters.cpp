#include "text/ControlCharacters.h"

#include "text/FileNames.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString EscapeControlCharacters(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && !isControl(text.at(first).unicode())
           && HeldByteAt(text, first) < 0)
        ++first;
    if (first == text.size())
        return text;
    static constexpr char kLetters[] = "abtnvfr"; // U+0007 to U+000D
    static constexpr char kHex[] = "0123456789abcdef";
    QString escaped = text.left(first);
    escaped.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        // A byte a file name holds that is no character: its value.
        const int held = HeldByteAt(text, i);
        const char16_t c = held < 0 ? text.at(i).unicode() : char16_t(held);
        if (!isControl(c) && held < 0) {
            escaped += QChar(c);
        } else if (c >= 0x07 && c <= 0x0D) {
            escaped += QLatin1Char('\\');
            escaped += QLatin1Char(kLetters[c - 0x07]);
        } else if (c == 0x1B) {
            escaped += QLatin1String("\\e");
        } else {
            escaped += QLatin1String("\\x");
            escaped += QLatin1Char(kHex[c >> 4]);
            escaped += QLatin1Char(kHex[c & 0xF]);
        }
    }
    return escaped;
}
