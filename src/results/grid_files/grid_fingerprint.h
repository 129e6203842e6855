#pragma once
// One fingerprint of the grid of cells, for every consumer that asks
// whether two grids are one: the window, whether a command changed the
// grid its flow was computed on (gui/app/flow_of_grid.h), and the initial
// run, whether the grid letter Y makes after U is the grid U read.
#include <cstdint>

namespace nivra {

struct Model;

// Whether a fingerprint weighs the levels of the points, or their plan
// place alone (the cells and where their columns stand, whatever the bed
// and the water surface of each).
enum class PointLevels { Weighed, Left };

// The fingerprint of the grid of cells: the counts of cells, surfaces and
// points, the corner points of every cell and the coordinates of every
// point, its level included unless `levels` leaves it, to the decimals the
// grid file keeps (a grid written and read back, or made again from what
// it was made of, is the grid it was; a bed moved by a centimetre is
// another, unless the levels are left).
std::uint64_t gridFingerprint(const Model& m, PointLevels levels = PointLevels::Weighed);

}  // namespace nivra
