#pragma once
// One fingerprint of the grid of cells, for every consumer that asks
// whether two grids are one: the window, whether a command changed the
// grid its flow was computed on (gui/app/flow_of_grid.h), and the ties of
// the files read with a grid (model/grid_ties.h), whether a grid made
// again holds the cells of the grid read.
#include <cstdint>

namespace nivra {

struct Model;

// The decimals of a grid point's coordinates that "unstruc" keeps: a grid
// read back from it holds each coordinate rounded to them.
inline constexpr int GridPointDecimals = 6;

// A coordinate as the grid file prints it, in units of its last decimal
// (GridPointDecimals): a coordinate read back from the file gives the
// digits of the one written.
std::int64_t keptDigits(double x);

// Whether a fingerprint weighs where the points are, or leaves them (the
// cells and their corner points alone, wherever each point lies).
enum class PointPlaces { Weighed, Left };

// The first cells, surfaces and points of a grid.
struct GridPart {
  int cells = 0, surfaces = 0, points = 0;
};

// The whole grid of the model.
GridPart wholeGridPart(const Model& m);
// The part of the grid that the grid file holds (writeUnstruc): the cells
// before the depth-averaged layer of F 68 that the generation adds after
// them (NoCellsBase), the surfaces of the last generation, every point. A
// grid read back from the file is that part whole.
GridPart filedGridPart(const Model& m);

// The fingerprint of a part of the grid of cells: its counts of cells,
// surfaces and points, the corner points of each of its cells and, unless
// `places` leaves them, the coordinates of each of its points to the
// decimals the grid file keeps (a grid written and read back, or made
// again from what it was made of, is the grid it was; a bed moved by a
// centimetre is another, unless the places are left).
std::uint64_t gridFingerprint(const Model& m, const GridPart& part, PointPlaces places);

// The fingerprint of the whole grid, places weighed.
inline std::uint64_t gridFingerprint(const Model& m) {
  return gridFingerprint(m, wholeGridPart(m), PointPlaces::Weighed);
}

}  // namespace nivra
