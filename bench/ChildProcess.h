#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// What one run of a program without a window took.
struct ProgramRun
{
    qint64 elapsedNs = 0; // from just before the spawn to its end
    qint64 peakKiB = -1; // its peak resident size, when asked for
};

// Spawns program with arguments in folder, with no display and no Qt
// platform named, its output thrown away, and waits for it to end; nothing
// when it could not start or ended with a status other than 0. error says why.
// With peakMemory (the calvex-peak-memory program) program is started from
// it, which tells its peak; the time then includes that program's.
std::optional<ProgramRun> RunProgram(const QString &program, const QStringList &arguments,
                                     const QString &folder, QString *error,
                                     const QString &peakMemory = QString());
