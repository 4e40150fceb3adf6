#pragma once

#include "circuit/Circuit.h"

#include <QByteArray>

// The largest circuit file that still opens, runs and is drawn whole: each
// of its 266 lines as long as a control holds, the counts and phases valid
// after leading spaces (the phases in range), every initial state and gate
// a text Run does not know. Header only: the benchmark uses it too.
inline QByteArray LargestCircuitFile()
{
    const auto padded = [](const QByteArray &text) {
        return QByteArray(kMaxTextLength - text.size(), ' ') + text + "\r\n";
    };
    QByteArray bytes = padded("8") + padded("16");
    for (int r = 0; r < kRows; ++r)
        bytes += QByteArray(kMaxTextLength, '|') + "\r\n";
    for (int k = 0; k < kCells; ++k)
        bytes += padded(k % 2 ? "-360" : "+45") + QByteArray(kMaxTextLength, 'Z') + "\r\n";
    return bytes;
}
