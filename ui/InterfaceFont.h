#pragma once

#include <QFont>
#include <QList>
#include <QString>

// A caption and the room its control gives it, in pixels.
struct CaptionRoom
{
    QString text;
    int width;
    int height;
    int pixelSize = 11;
    bool bold = false;
};

// The window's font: "MS Sans Serif" at 11 pixels where it is installed,
// otherwise the first of a few common substitutes in which every caption fits
// its control. Falls back to the narrowest candidate present.
QFont ChooseInterfaceFont(const QList<CaptionRoom> &captions);

// Whether a caption fits its control in the given family.
bool CaptionFits(const QString &family, const CaptionRoom &caption);
