#pragma once
// Grid state shared by the grid builders, the geometry and the readers:
// the block table and the counts and scratch of the unstructured grid.
#include "model/blocks.h"
#include "model/grid_topology.h"

namespace nivra {

struct GridState : BlockTable, GridTopology {};

}  // namespace nivra
