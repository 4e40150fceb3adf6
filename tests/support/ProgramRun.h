#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a run of a program gave.
struct Outcome
{
    int status = -1; // -1: the program crashed or hung
    QByteArray out;
    QByteArray err;
};

// The program, started from folder as a user starts it from a terminal with
// no display and no platform named; extra adds or replaces variables.
Outcome RunWithoutDisplay(const QString &program, const QStringList &arguments,
                          const QString &folder, const QStringList &extra = {});

// The same with arguments and folder as bytes, as a shell passes a file name
// that is not UTF-8: QProcess would write such a name as Qt does, with
// U+FFFD's bytes in place of the stray ones.
Outcome RunWithoutDisplay(const QString &program, const QByteArrayList &arguments,
                          const QByteArray &folder);
