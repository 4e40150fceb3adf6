/*
 * Picks the window's font by measuring captions: candidate families are tried in order, and the
 * first installed one in which every caption fits its room wins.
 */
#include "ui/InterfaceFont.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Widest first: a narrow face only where the others do not fit.
const QStringList kCandidates = {
    QStringLiteral("MS Sans Serif"),         QStringLiteral("Microsoft Sans Serif"),
    QStringLiteral("Liberation Sans"),       QStringLiteral("Arial"),
    QStringLiteral("Nimbus Sans"),           QStringLiteral("DejaVu Sans"),
    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
    QStringLiteral("Nimbus Sans Narrow"),
};

QFont fontOf(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    // Pixels, not points, so the size matches rooms given in pixels whatever the screen's
    // resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

bool CaptionFits(const QString &family, const CaptionRoom &caption)
{
    const QFontMetrics metrics(fontOf(family, caption.pixelSize, caption.bold));
    // Exact fits pass: a text 76 pixels wide fits a room of 76, one of 77 does not.
    return metrics.horizontalAdvance(caption.text) <= caption.width
        && metrics.height() <= caption.height;
}

QFont ChooseInterfaceFont(const QList<CaptionRoom> &captions)
{
    const QStringList installed = QFontDatabase::families();
    QString lastPresent;
    for (const QString &family : kCandidates) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        // Overwritten on each pass, so after a loop without a winner it holds the last installed
        // candidate.
        lastPresent = family;
        // With no captions this is true, and the first installed candidate is taken.
        const bool allFit
            = std::all_of(captions.begin(), captions.end(),
                          [&](const CaptionRoom &c) { return CaptionFits(family, c); });
        if (allFit)
            return fontOf(family, 11, false);
    }
    // With no candidate installed, the application's default family is used, its fit unchecked.
    return fontOf(lastPresent.isEmpty() ? QFont().family() : lastPresent, 11, false);
}
