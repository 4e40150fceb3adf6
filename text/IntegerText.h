#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Integer texts as the program reads them everywhere: leading spaces, one
// optional sign, then decimal digits or a hex prefix ("$", "x", "X", "0x",
// "0X") with hex digits, and nothing after the digits. Hex values are 32-bit
// patterns, negated after a '-'.
std::optional<std::int32_t> TryStrToInt(const QString &text);

// As TryStrToInt, but a failure raises ConvertError naming the text.
std::int32_t StrToInt(const QString &text);

// Plain decimal, '-' for negatives.
QString IntToStr(std::int32_t value);
