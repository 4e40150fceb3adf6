#pragma once

#include "sheet/Below.h"
#include <sheet/Below.h>
#include <tests/Above.h>
#include <QtWidgets/QWidget>
