#pragma once
// Grid generation and geometry: blocks, unstructured grid, geometry, bed
// levels. Each header included below declares one concern of the grid, and
// a caller includes the one it needs; this header includes them all, for a
// caller that takes the whole grid (the tests).
#include "grid/bed.h"
#include "grid/structured_grid.h"
#include "grid/cells.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "grid/columns.h"
#include "grid/coarse_levels.h"
