#pragma once

#include <QByteArray>
#include <QString>

// Texts are stored as single bytes in Windows-1252. The five bytes that code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points
// of the same value, so every byte a file holds survives a load and a save.
namespace TextCodec {

QString decode(const QByteArray &bytes);
// Raises CalvexError for a character outside the code page.
QByteArray encode(const QString &text);
bool isEncodable(QChar c);
bool isEncodable(const QString &text);

} // namespace TextCodec
