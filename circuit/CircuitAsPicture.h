#pragma once

#include "circuit/Circuit.h"
#include "circuit/Picture.h"

// The picture of the circuit as Run would export it, and what Run would say
// about each phase; the circuit does not change. A dimension the grid cannot
// hold raises ConvertError or RangeError, as Run would.
CircuitPicture CircuitAsPicture(const Circuit &circuit, const QString &name);
