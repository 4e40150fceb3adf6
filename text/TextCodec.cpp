#include "text/TextCodec.h"

#include "text/Errors.h"

#include <array>

namespace {

// Code points of bytes 0x80..0x9F; the rest of the byte range is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// Returns the byte for a code point, or -1 when it has none.
int byteFor(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

namespace TextCodec {

QString decode(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? kHighControls[u - 0x80] : char16_t(u));
    }
    return text;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const int b = byteFor(c.unicode());
        // Controls refuse such characters, so this is a fault, never a silent '?'.
        if (b < 0)
            throw CalvexError(QStringLiteral("The character U+%1 cannot be stored in a file")
                                  .arg(QString::number(c.unicode(), 16).toUpper()));
        *out++ = char(b);
    }
    return bytes;
}

bool isEncodable(QChar c)
{
    return byteFor(c.unicode()) >= 0;
}

bool isEncodable(const QString &text)
{
    for (const QChar c : text) {
        if (!isEncodable(c))
            return false;
    }
    return true;
}

} // namespace TextCodec
