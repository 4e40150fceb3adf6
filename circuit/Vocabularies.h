#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <array>

// The gate vocabulary in list order. Export codes are not the list indexes,
// and no gate has code 7.
struct GateEntry
{
    QLatin1StringView name;
    int code;
};

inline constexpr std::array<GateEntry, 9> GateTable = {{
    {QLatin1StringView("I"), 0},
    {QLatin1StringView("H"), 1},
    {QLatin1StringView("Ph"), 2},
    {QLatin1StringView("Cntr"), 9},
    {QLatin1StringView("CPh"), 6},
    {QLatin1StringView("CN"), 3},
    {QLatin1StringView("CCN"), 4},
    {QLatin1StringView("Ft1"), 5},
    {QLatin1StringView("Ft2"), 8},
}};

// The initial-state vocabulary in list order, with the token the export writes.
struct RegisterEntry
{
    QLatin1StringView text;
    QLatin1StringView token;
};

inline constexpr std::array<RegisterEntry, 3> RegisterTable = {{
    {QLatin1StringView("NoP"), QLatin1StringView("NoP")},
    {QLatin1StringView("|0>"), QLatin1StringView("0")},
    {QLatin1StringView("|1>"), QLatin1StringView("1")},
}};

// How Run reads a selector's text; anything that shows a circuit as Run would
// export it asks these, so the two cannot disagree.
// The GateTable index Run chooses for a gate text, or -1 when Run defaults
// the text to "I": a name not in the table, or in another case.
int ExportedGateIndex(const QString &text);
int ExportedGateIndex(const QByteArray &text); // the code page's bytes
// The RegisterTable index Run chooses for an initial-state text: anything
// but "|0>" and "|1>" is "NoP".
int ExportedRegisterIndex(const QString &text);
int ExportedRegisterIndex(const QByteArray &text);
