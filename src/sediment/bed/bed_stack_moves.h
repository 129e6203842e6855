#pragma once
// The moves of the bed that carry the layer stacks with the grid: a slide
// over the edge of a grid cell, a grid point's bed moved to its neighbour,
// a column's top moved onto another column, and the pieces they share (the
// slide store, the take from a stack and the deposit on it). The slides,
// the bed adjustments and the bed-change drivers call these; they run on
// the sediment worker only: the slide store is one buffer.
#include "sediment/bed/bed_moves.h"

namespace nivra {

// A slide lower than this is no slide.
inline constexpr double LeastSlideHeight = 1e-12;

// One edge of a grid cell in a sweep: its cell c (bottom cell of column
// (i, j)), its two end points and its plan length.
struct SlideEdge {
  const Block& blk;
  int i, j, c;
  GridPoint P, Q;
  double length;
};

// Bed level of grid point p (a move changes it through moveBedLevel).
inline double bedLevel(const Model& m, GridPoint p) { return m.Zgrid(p.i, p.j, 1); }

// ---- layer-tracking slide (every size count) ----
// A slide over an edge of grid cell (i, j) from its corner `high` to its
// corner `low`: the bed goes from the columns around `high` to those around
// `low` (the cell and the one across the edge are around both), and where
// blocks are joined from and to the columns around their copies too.
struct SlideOver {
  int i = 0, j = 0;
  GridPoint high, low;
};
// The plan areas the two points of a slide stand for.
struct SlideAreas {
  double high = 0.0, low = 0.0;
};
// Sizes the slide store for the run's grain sizes and tells whether the
// layer tables hold two layers of every size (the stacks can be carried).
bool prepareStore(Model& m);
// The plan areas around the higher and the lower point of a slide: the
// rule of every point (areaAroundPoint), each column weighing the area of
// its bed cell, whose stack gives or takes.
SlideAreas slideAreas(const Model& m, const SlideOver& s);
// Takes a quarter of h from the stack of each column around the higher
// point and lays it, with its grain sizes and packing, on the columns
// around the lower point; the higher point goes down and the lower point
// up by four times the bulk volume moved over the areas around each, so
// the grid's levels hold the bed the stacks hold.
void slideMove(Model& m, double h, const SlideOver& s);
// Takes the top d of column b, from its top layer down as far as the stack
// holds, into the slide store (solid volume per size); the layer under the
// top refills it to its former thickness as far as it can. Returns the bulk
// volume taken (m3).
double slideTake(Model& m, int b, double d);
// Lays d of bulk bed of the solid fraction `solidFraction` with the store's
// composition (entries 1..NoSizes as fractions) on column b: the top layer
// fills up to the unit thickness with the deposit, and the rest of the
// deposit takes the place of as much of the older top material, which goes
// down into the layer under the top with what the top cannot hold (layers
// mix by solid volume). The top keeps what the water can take from it.
void slideDeposit(Model& m, int b, double d, double solidFraction);

// ---- bed moved between neighbours, the stacks following ----
// Moves bed from grid point `from` to its neighbour `to` on a grid line as
// a slide over their edge does (slideMove, h the lowering of `from` where
// the stacks hold it, at most the bed over its non-erodible level), through
// a grid cell of block blk both are corners of. Without layer tables to
// follow, the levels alone move: `from` by h and `to` by the same volume
// over its area. Nothing moves without a column along the edge. The
// bed-change record of both points moves with their levels.
void pointMove(Model& m, const Block& blk, GridPoint from, GridPoint to, double h);
// Moves the top d (bulk thickness) of column `from`'s stack onto column
// `to`, with its grain sizes and packing, as far as the stack holds it.
// Returns the bulk volume moved (m3); without layer tables d Barea[from].
double columnMove(Model& m, int from, int to, double d);

}  // namespace nivra
