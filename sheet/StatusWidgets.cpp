/*
 * Lays out a row of sunken text panels and keeps a progress position that may lie outside the
 * bar's range.
 */
#include "sheet/StatusWidgets.h"

#include <QLabel>

#include <algorithm>

StatusPanels::StatusPanels(QWidget *parent)
    : QFrame(parent)
{
    int left = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(2);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The left edges run 0, 150, 450, 550; each label is 2 pixels narrower than its slot,
        // which leaves a gap.
        label->setGeometry(left, 2, kPanelWidths[i] - 2, 17);
        left += kPanelWidths[i];
        m_panels[i] = label;
    }
}

QString StatusPanels::panelText(int panel) const
{
    return m_panels.at(std::size_t(panel))->text();
}

void StatusPanels::setPanelText(int panel, const QString &text)
{
    m_panels.at(std::size_t(panel))->setText(text);
}

ProgressIndicator::ProgressIndicator(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void ProgressIndicator::setPosition(int position)
{
    m_position = position;
    // QProgressBar ignores values outside its range, so going from 90 to 110 unclamped would leave
    // the bar at 90.
    setValue(std::clamp(position, minimum(), maximum()));
}
