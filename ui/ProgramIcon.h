#pragma once

#include <QIcon>

// The program's icon in all its sizes; both windows and the application show it.
QIcon ProgramIcon();
