#include "circuit/Vocabularies.h"

int ExportedGateIndex(const QString &text)
{
    for (std::size_t i = 0; i < GateTable.size(); ++i) {
        if (text == GateTable[i].name) // whole text, same case
            return int(i);
    }
    return -1;
}

int ExportedRegisterIndex(const QString &text)
{
    for (std::size_t i = 1; i < RegisterTable.size(); ++i) {
        if (text == RegisterTable[i].text)
            return int(i);
    }
    return 0; // "NoP", empty, or anything typed
}

// The names are ASCII, which the code page keeps byte for byte, so comparing
// bytes is comparing texts.
int ExportedGateIndex(const QByteArray &text)
{
    for (std::size_t i = 0; i < GateTable.size(); ++i) {
        if (QLatin1StringView(text) == GateTable[i].name)
            return int(i);
    }
    return -1;
}

int ExportedRegisterIndex(const QByteArray &text)
{
    for (std::size_t i = 1; i < RegisterTable.size(); ++i) {
        if (QLatin1StringView(text) == RegisterTable[i].text)
            return int(i);
    }
    return 0;
}
