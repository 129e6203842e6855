#pragma once
// The window's flow is a state of one grid, as the batch run's is: a
// command that changes the grid of cells the flow was computed on
// (Generate > 3D Grid, File > Read unstruc, any other that makes cells
// anew) ends it, as letter Y ends it for the letters after it. The blocks,
// the plan grid and the bed levels are what the next grid is generated
// from: changing them leaves the cells and their flow as they are (a
// computation on blocks the grid was not generated from is refused at its
// start). Whether the grid changed is weighed by one fingerprint of its
// cells; a command that leaves them as they were (one put back after a
// failure, a view, a writer, a grid made again from what it was made of)
// leaves the flow.
#include "model/grid_fingerprint.h"  // gridFingerprint, the one weighing of a grid

namespace nivra {
struct Model;
}

namespace nivra::gui {

// The flow of a grid that is no more: the water at rest with no field (the
// next water flow starts from its initial field, as on a grid just made),
// no outer iteration counted and no residual, the reference levels of the
// free surface unset, no sediment or water-quality concentration, and no
// flow given for a computation that needs one (letterRefusal). The case's
// discharges, roughness and bed stay.
void endFlowOfOldGrid(Model& m);

}  // namespace nivra::gui
