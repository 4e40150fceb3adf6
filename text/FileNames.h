#pragma once

#include <QByteArray>
#include <QString>

// A file name is the system's bytes, which need not be UTF-8 (a name made
// under another locale, or by a program that never meant it as text). The
// program holds names as QString all the same: what is valid UTF-8 as that
// text, and each byte that is not held as the lone surrogate U+DC80 + (byte -
// 0x80), so every name turns back into the very bytes it came from. Qt's
// QFile::encodeName and decodeName make such bytes U+FFFD and lose them, and
// so do Qt's file classes, which use them: paths reach the system through
// FileNameBytes, and come from it through FileNameFromBytes. A valid name
// reads as Qt reads it, a leading byte order mark aside, which Qt drops and
// this keeps.
QString FileNameFromBytes(const QByteArray &bytes);
QByteArray FileNameBytes(const QString &name);

// The byte name holds at i, or -1 where a character is.
int HeldByteAt(const QString &name, qsizetype i);

// Whether name holds a byte that is no UTF-8: Qt's own file classes, and
// its file dialog, take it for another name.
bool HoldsStrayBytes(const QString &name);

// The name as a message shows it: each held byte as \xHH (\xff), the rest
// as it is.
QString ShownFileName(const QString &name);
