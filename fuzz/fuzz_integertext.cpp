// The integer parser against a second, deliberately plain reading of the same
// grammar, and every accepted value's decimal text read back.

#include "text/Errors.h"
#include "text/IntegerText.h"
#include "text/TextCodec.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    // Aborting is what makes libFuzzer record the input as a crash.
    std::fprintf(stderr, "%s for the text \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

// The position in either literal is the digit's value, so 'b' and 'B' both give 11, and a digit
// outside ASCII gives -1. Whether the digit suits the base is left to the caller.
int digitValue(char16_t c)
{
    const std::u16string digits = u"0123456789abcdef";
    const std::u16string upper = u"0123456789ABCDEF";
    std::size_t at = digits.find(c);
    if (at == std::u16string::npos)
        at = upper.find(c);
    return at == std::u16string::npos ? -1 : int(at);
}

bool startsWith(const std::u16string &text, const std::u16string &prefix)
{
    // compare clips the range to the text's length, so a text shorter than the prefix, even an
    // empty one, is just unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Spaces, a sign, a prefix that picks the base, then digits of that base and
// nothing else. Leading zeros are stripped before the size of the number is
// judged, so no arithmetic can overflow here.
std::optional<std::int32_t> expectedValue(const std::u16string &text)
{
    // Only U+0020 is skipped. A tab or another kind of space stays in rest and is refused later as
    // a non-digit.
    std::size_t i = text.find_first_not_of(u' ');
    std::u16string rest = i == std::u16string::npos ? std::u16string() : text.substr(i);
    bool negative = false;
    // One sign at most, and before the prefix: "-$10" is -16, while "$-10" and "--1" fail at the
    // digit loop.
    if (startsWith(rest, u"+") || startsWith(rest, u"-")) {
        negative = rest[0] == u'-';
        rest.erase(0, 1);
    }
    int base = 10;
    if (startsWith(rest, u"0x") || startsWith(rest, u"0X")) {
        base = 16;
        rest.erase(0, 2);
    } else if (startsWith(rest, u"$") || startsWith(rest, u"x") || startsWith(rest, u"X")) {
        base = 16;
        rest.erase(0, 1);
    }
    // Nothing but spaces, a lone sign or a bare prefix ends here; "$0" still has its digit.
    if (rest.empty())
        return std::nullopt;
    for (const char16_t c : rest) {
        const int digit = digitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
    }
    // For "000" significant is empty, and the loops below then leave the value at 0.
    const std::size_t firstSignificant = rest.find_first_not_of(u'0');
    const std::u16string significant = firstSignificant == std::u16string::npos
        ? std::u16string()
        : rest.substr(firstSignificant);

    if (base == 16) {
        // Eight hex digits fill 32 bits exactly, so "$00000000FF" passes as 255 and "$100000000"
        // is refused.
        if (significant.size() > 8)
            return std::nullopt;
        std::uint32_t bits = 0;
        for (const char16_t c : significant)
            bits = bits * 16 + std::uint32_t(digitValue(c));
        // Two's complement negation in unsigned arithmetic wraps instead of overflowing: "-$1"
        // becomes FFFFFFFF, and 80000000 stays as it is.
        if (negative)
            bits = ~bits + 1;
        std::int32_t value;
        // Copies the bit pattern unchanged, so "$FFFFFFFF" reads as -1 rather than being out of
        // range.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Ten digits reach at most 9999999999, which 64 bits hold easily; the exact limits are tested
    // below.
    if (significant.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char16_t c : significant)
        value = value * 10 + digitValue(c);
    // The sign goes in before the range test, because "-2147483648" fits and "2147483648" does
    // not.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

void check(const QString &text)
{
    const std::optional<std::int32_t> expected = expectedValue(text.toStdU16String());
    if (TryStrToInt(text) != expected)
        fail("TryStrToInt disagrees with the grammar", text);

    // fail aborts rather than throws, so a failure reported inside the try cannot land in the
    // catch.
    try {
        const std::int32_t value = StrToInt(text);
        if (!expected || value != *expected)
            fail("StrToInt accepted a text it should refuse, or read it wrongly", text);
    } catch (const ConvertError &error) {
        if (expected)
            fail("StrToInt refused an integer", text);
        const QString message
            = QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");
        if (error.message() != message)
            fail("wrong conversion error message", text);
    }

    // Hex or zero-padded input also comes back as plain decimal: "$FF" must give "255", which must
    // parse to 255 again.
    if (expected) {
        const QString decimal = IntToStr(*expected);
        if (decimal.toStdString() != std::to_string(*expected))
            fail("IntToStr is not plain decimal", text);
        if (TryStrToInt(decimal) != expected)
            fail("the decimal text does not read back to the same value", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // As a file's bytes reach a control.
    check(TextCodec::decode(bytes));
    // As any UTF-16 text, to reach characters the code page lacks (other
    // digits, other spaces).
    if (size % 2 == 0) {
        // Copied rather than cast, since data need not be aligned for char16_t. The units may
        // include unpaired surrogates.
        std::u16string units(size / 2, u'\0');
        std::memcpy(units.data(), data, size);
        check(QString::fromStdU16String(units));
    }
    return 0;
}
