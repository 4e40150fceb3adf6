#include "text/FileNames.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char16_t kFirstHeld = 0xDC80;

// The length of the valid UTF-8 sequence at data[0], or 0: no overlong
// form, no surrogate, nothing past U+10FFFF, as UTF-8 itself has it.
int sequenceLength(const unsigned char *data, qsizetype left)
{
    const unsigned char lead = data[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || data[1] < low || data[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (data[i] < 0x80 || data[i] > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString FileNameFromBytes(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype run = i;
        while (run < bytes.size()) {
            const int length = sequenceLength(data + run, bytes.size() - run);
            if (length == 0)
                break;
            run += length;
        }
        // A byte order mark is a name's first character like any other.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless
                                | QStringDecoder::Flag::ConvertInitialBom);
        name += QString(utf8(QByteArrayView(bytes.constData() + i, run - i)));
        if (run < bytes.size())
            name += QChar(char16_t(kFirstHeld + data[run] - 0x80));
        i = run + 1;
    }
    return name;
}

int HeldByteAt(const QString &name, qsizetype i)
{
    const char16_t u = name.at(i).unicode();
    // A held byte is a lone surrogate: after a high one it is half of a
    // character instead.
    if (u < kFirstHeld || u > kFirstHeld + 0x7F || (i > 0 && name.at(i - 1).isHighSurrogate()))
        return -1;
    return u - kFirstHeld + 0x80;
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype i = 0;
    while (i < name.size()) {
        qsizetype run = i;
        while (run < name.size() && HeldByteAt(name, run) < 0)
            ++run;
        // As Qt writes a name: a lone surrogate held by no byte is U+FFFD.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        bytes += QByteArray(utf8(QStringView(name).mid(i, run - i)));
        if (run < name.size())
            bytes += char(HeldByteAt(name, run));
        i = run + 1;
    }
    return bytes;
}

bool HoldsStrayBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (HeldByteAt(name, i) >= 0)
            return true;
    }
    return false;
}

QString ShownFileName(const QString &name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const int byte = HeldByteAt(name, i);
        if (byte < 0) {
            shown += name.at(i);
            continue;
        }
        shown += QLatin1String("\\x");
        shown += QLatin1Char(kHex[byte >> 4]);
        shown += QLatin1Char(kHex[byte & 0xF]);
    }
    return shown;
}
