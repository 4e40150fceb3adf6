/*
 * Reads signed 32-bit integers from text in one pass from left to right: spaces, sign, prefix,
 * then digits in one of two loops. TryStrToInt holds the whole grammar and answers a bad text with
 * an empty optional; StrToInt only turns that answer into a ConvertError quoting the text.
 */
#include "text/IntegerText.h"

#include "text/Errors.h"

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(const QString &text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text.at(i) == QLatin1Char(' '))
        ++i;

    bool negative = false;
    if (i < size && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }

    bool hex = false;
    if (i < size
        && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x')
            || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        // The lone prefixes are tried first; "0x" needs a look at two characters, so that a plain
        // "0" or "07" stays decimal.
        ++i;
    } else if (i + 1 < size && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }

    if (i == size)
        return std::nullopt; // empty, or a sign or prefix without digits

    if (hex) {
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; i < size; ++i) {
            const int digit = hexDigitValue(text.at(i));
            if (digit < 0)
                return std::nullopt;
            // Leading zeros do not count towards the eight digits a 32-bit pattern can hold:
            // "$000000001" is 1, while "$100000000" is refused.
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            pattern = (pattern << 4) | std::uint32_t(digit);
        }
        // Two's complement negation of the 32-bit pattern, without signed overflow.
        const std::uint32_t bits = negative ? std::uint32_t(0) - pattern : pattern;
        // Patterns with the top bit set come out negative: "$FFFFFFFF" is -1. "-$FF" negates
        // 0x000000FF to 0xFFFFFF01, which is -255.
        return std::int32_t(bits);
    }

    // Accumulate the magnitude in 64 bits; stop as soon as it cannot fit.
    constexpr std::int64_t limit = std::int64_t(1) << 31; // |INT32_MIN|
    std::int64_t magnitude = 0;
    for (; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (u - u'0');
        // Checked after each digit, so the magnitude never exceeds ten times the limit plus 9, far
        // inside 64 bits however long the text is.
        if (magnitude > limit)
            return std::nullopt;
    }
    // 2147483648 fits only with a minus sign in front, as INT32_MIN.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return std::int32_t(negative ? -magnitude : magnitude);
}

std::int32_t StrToInt(const QString &text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

QString IntToStr(std::int32_t value)
{
    return QString::number(value);
}
