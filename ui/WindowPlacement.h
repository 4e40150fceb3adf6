#pragma once

class QWidget;

// Places a window at the centre of its screen.
void CentreOnScreen(QWidget *window);
