#pragma once

#include "sheet/Below.h"
