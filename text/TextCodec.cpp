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

// Gives the bytes 0x80..0x9F from begin to end their code points in text.
void mend(QString &text, const unsigned char *bytes, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin; i < end; ++i) {
        if (bytes[i] >= 0x80 && bytes[i] < 0xA0)
            text[i] = QChar(kHighControls[bytes[i] - 0x80]);
    }
}

} // namespace

namespace TextCodec {

QString decode(const QByteArray &bytes)
{
    // Latin-1 but for 0x80..0x9F: Qt's widening, then those few mended,
    // found a block at a time without a branch a byte.
    QString text = QString::fromLatin1(bytes);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    constexpr qsizetype kBlock = 32;
    qsizetype i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        unsigned any = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            any |= unsigned(unsigned(in[i + k] - 0x80) < 0x20);
        if (any)
            mend(text, in, i, i + kBlock);
    }
    mend(text, in, i, size);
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
