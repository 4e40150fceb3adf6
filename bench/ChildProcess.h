#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What one run of a cold start-up program reported.
struct ColdStart
{
    qint64 spawnedNs = 0; // just before the spawn, on the shared clock
    qint64 paintedNs = 0; // the child's first paint, on the same clock
    qint64 peakKiB = 0; // the child's VmHWM at that moment
    qint64 elapsedNs() const { return paintedNs - spawnedNs; }
};

// Spawns program with QT_QPA_PLATFORM set to platform, waits for it to end and
// reads its report; nothing when it failed or reported nothing. error says why.
std::optional<ColdStart> RunColdStart(const QString &program, const QByteArray &platform,
                                      QString *error);
