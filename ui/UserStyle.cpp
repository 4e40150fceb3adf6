/*
 * Settles the widget style in two steps: the request is read from the arguments before
 * QApplication removes its own options, then checked against the styles Qt has once the
 * application exists.
 */
#include "ui/UserStyle.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstring>

QString RequestedStyle(int argc, char *argv[])
{
    // A later option overwrites an earlier one, and an empty value falls back to the environment
    // variable.
    QString named;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        if (arg[1] == '-') // Qt takes --style as -style
            ++arg;
        if (std::strncmp(arg, "-style=", 7) == 0)
            named = QString::fromLocal8Bit(arg + 7);
        else if (std::strcmp(arg, "-style") == 0 && i + 1 < argc)
            named = QString::fromLocal8Bit(argv[++i]);
    }
    if (named.isEmpty())
        named = qEnvironmentVariable("QT_STYLE_OVERRIDE");
    return named;
}

void ApplyStyle(const QString &requested)
{
    if (!requested.isEmpty() && QStyleFactory::keys().contains(requested, Qt::CaseInsensitive))
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}
