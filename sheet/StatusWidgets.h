#pragma once

#include <QFrame>
#include <QProgressBar>

#include <array>

class QLabel;

// A status bar of four fixed-width panels, numbered from the left.
class StatusPanels : public QFrame
{
    Q_OBJECT

public:
    static constexpr std::array<int, 4> kPanelWidths = {150, 300, 100, 50};

    explicit StatusPanels(QWidget *parent);
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    QLabel *panel(int panel) const { return m_panels.at(std::size_t(panel)); }

private:
    std::array<QLabel *, 4> m_panels {};
};

// A progress indicator whose position may run past its maximum: any position
// of 100 or more shows a full bar, and steps keep adding up from there.
class ProgressIndicator : public QProgressBar
{
    Q_OBJECT

public:
    explicit ProgressIndicator(QWidget *parent);
    int position() const { return m_position; }
    void setPosition(int position);
    void stepBy(int delta) { setPosition(m_position + delta); }

private:
    int m_position = 0;
};
