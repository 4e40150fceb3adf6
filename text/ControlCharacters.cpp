#include "text/ControlCharacters.h"

#include "text/FileNames.h"

bool IsControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

void appendHex(QString &escaped, char kind, char16_t c, int digits, const char *hex)
{
    escaped += QLatin1Char('\\');
    escaped += QLatin1Char(kind);
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        escaped += QLatin1Char(hex[(c >> shift) & 0xF]);
}

void appendTerminalEscape(QString &escaped, char16_t c)
{
    static constexpr char kLetters[] = "abtnvfr"; // U+0007 to U+000D
    if (c >= 0x07 && c <= 0x0D) {
        escaped += QLatin1Char('\\');
        escaped += QLatin1Char(kLetters[c - 0x07]);
    } else if (c == 0x1B) {
        escaped += QLatin1String("\\e");
    } else {
        appendHex(escaped, 'x', c, 2, kLowerHex);
    }
}

// A character no XML text can hold, nor any encoding of Unicode.
bool isUnholdable(const QString &text, qsizetype i)
{
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate())
        return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    if (ch.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF;
}

bool needsEscape(const QString &text, qsizetype i, EscapeForm form)
{
    return IsControlCharacter(text.at(i).unicode()) || HeldByteAt(text, i) >= 0
        || (form == EscapeForm::Picture && isUnholdable(text, i));
}

// Where from start the next character may need escaping: a tight pass over
// the characters that surely do not, which long texts are made of.
qsizetype nextCandidate(const QString &text, qsizetype start, EscapeForm form)
{
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    const unsigned picture = form == EscapeForm::Picture ? 1 : 0;
    // Surrogates in either form: a lone one may be a byte a file name holds.
    const auto candidate = [picture](char16_t c) {
        return unsigned(c < 0x20) | unsigned(char16_t(c - 0x7F) <= 0x20)
            | unsigned(char16_t(c - 0xD800) < 0x800) | (picture & unsigned(c >= 0xFFFE));
    };
    qsizetype i = start;
    // Blocks without a branch a character, which the compiler can vectorise.
    constexpr qsizetype kBlock = 32;
    for (; i + kBlock <= size; i += kBlock) {
        unsigned any = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            any |= candidate(chars[i + k].unicode());
        if (any)
            break;
    }
    while (i < size && !candidate(chars[i].unicode()))
        ++i;
    return i;
}

} // namespace

QString EscapeControlCharacters(const QString &text, EscapeForm form)
{
    qsizetype first = nextCandidate(text, 0, form);
    while (first < text.size() && !needsEscape(text, first, form))
        first = nextCandidate(text, first + 1, form);
    if (first == text.size())
        return text;
    QString escaped = text.left(first);
    escaped.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const qsizetype plain = nextCandidate(text, i, form);
        if (plain > i) {
            escaped += QStringView(text).mid(i, plain - i);
            i = plain - 1;
            continue;
        }
        const char16_t c = text.at(i).unicode();
        // A byte a file name holds that is no character: its value.
        const int held = HeldByteAt(text, i);
        if (!needsEscape(text, i, form))
            escaped += QChar(c);
        else if (held >= 0)
            appendHex(escaped, 'x', char16_t(held), 2,
                      form == EscapeForm::Terminal ? kLowerHex : kUpperHex);
        else if (!IsControlCharacter(c))
            appendHex(escaped, 'u', c, 4, kUpperHex);
        else if (form == EscapeForm::Terminal)
            appendTerminalEscape(escaped, c);
        else
            appendHex(escaped, 'x', c, 2, kUpperHex);
    }
    return escaped;
}
