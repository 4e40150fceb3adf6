#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The About window: modeless, above other windows, closed by OK, which also
// gives the About command back to the main window. Closing it any other way
// does not.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 333;
    static constexpr int kClientHeight = 249;

    AboutWindow(QWidget *mainWindow, std::function<void()> enableAboutCommand);

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_enableAboutCommand;
    bool m_placed = false;
};
