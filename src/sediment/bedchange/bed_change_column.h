#pragma once
// The move of one water column spread over its four corner points, the
// steps the default bed change (bedchange) and the timed driver
// (bedchangeCell) share. A corner point is shared by up to four columns,
// so a corner's weight is the plan area of the columns around it (its
// tributary area times four); a larger weight takes a smaller share of the
// move. A corner that reaches its limit (the non-erodible level for
// erosion, the water depth for deposition when F 163 asks) passes what it
// cannot take on to the other corners in the next round; what no corner
// can take is booked as defect and reported.
//
// Corners are NE (i, j), SE (i, j - 1), SW (i - 1, j - 1) and NW (i - 1, j),
// numbered 1 to 4 in the warnings. Each driver keeps what is its own: the
// weighting modes of F 205, the plan area (bedchange keeps it positive),
// the end of the rounds, and what follows the corner moves.
#include "model/model.h"
#include "sediment/bed/bed_moves.h"

namespace nivra {

enum Corner { NE, SE, SW, NW };
// Offsets of the corner points from (i, j), by corner.
inline constexpr int CornerDi[4] = {0, 0, -1, -1}, CornerDj[4] = {0, -1, -1, 0};

// The four side neighbour columns of a column by their bottom cells (0 =
// none).
struct ColumnNeighbours {
  int e = 0, s = 0, w = 0, n = 0;
};

// The cell ranges of the block a column belongs to.
struct BlockRange {
  int istart = 0, iend = 0, jstart = 0, jend = 0;
};

// One column's move in hand.
struct ColumnMove {
  int i = 0, j = 0, b = 0, c = 0;  // position, bed cell, reference cell
  double d = 0.0;                  // Bedmove (m)
  double A = 0.0;                  // plan area (m2)
  double W[4]{}, w[4]{1.0, 1.0, 1.0, 1.0}, L[4]{}, mv[4]{};  // weights, multipliers, limits, moves
  double T[4]{};                   // plan area of the columns around each corner, as areaWeights made W
  double rest = 0.0;               // undistributed remainder (m over A)
  int rounds = 0, code = 0;        // completed rounds; 3 odd, 5 even reference cell
  bool erosion() const { return d < 0.0; }
  GridPoint point(int k) const { return GridPoint{i + CornerDi[k], j + CornerDj[k]}; }
};

// The reference cell of a column with bottom cell `bottom`: the bottom
// cell, the top cell for grid algorithms with surface reference cells.
int columnReferenceCell(const Model& m, int bottom);
// The four side neighbours of reference cell c, each walked down to its
// bottom cell.
ColumnNeighbours neighbourColumns(const MeshView& v, int c);
// Corner weights: the plan area each corner stands for (areaAroundPoint),
// the columns of the block r weighing their area in the grid's area map,
// those of a joined block their bed cell's.
void areaWeights(const Model& m, const BlockRange& r, ColumnMove& cm);
// Weighting by bed level with additive constant c: erosion takes from the
// high corners, deposition fills the low corners first.
void levelWeighting(const Model& m, ColumnMove& cm, double c);
// Scales the weights back to the sum they had before a weighting.
void keepWeightSum(ColumnMove& cm, double before);
inline double weightSum(const ColumnMove& cm) { return cm.W[0] + cm.W[1] + cm.W[2] + cm.W[3]; }
// The lower-face point of reference cell c at corner k (0 for none).
int lowerFacePoint(const MeshView& v, int c, int k);
// The largest move each corner may take in this step (F 163).
void cornerLimits(const Model& m, ColumnMove& cm);
// The distribution rounds, until the remainder is below `enough` or F 242
// rounds are done: each round spreads the remainder over the corners by
// their multipliers over their weights; what a corner takes beyond its
// limit comes back as the remainder of the next round; what is left after
// the last round goes to the corners that still have room. Weights that a
// weighting (F 205) or F 396 changed shape the shares only: the corners
// together take the column's volume, each weighing the plan area around
// it, so the grid's bed gains what the column's bed gained.
void distributeMove(const Model& m, ColumnMove& cm, double enough);
// Erosion that no corner of the column could take comes from the ring of
// points around its corners (those of its neighbours), as far as they stand
// above their non-erodible levels: the column's stack gave it, and where
// the slides and the weights have put the column's bed beside it, the grid
// holds it there. What the ring cannot give stays as the remainder; a
// remainder below `enough`, where the rounds stopped, is left as it is.
void erodeAroundColumn(Model& m, ColumnMove& cm, double enough);
// The same for `volume` (m3) of column (i, j): the ring of twelve points
// around its corners gives it as far as it can; returns what it could not.
// The ring lies one step along the grid lines from the corners, across a
// join in the block joined there (stepAlongGrid).
double erodeRing(Model& m, int i, int j, double volume);
// Lowers the n points `pts`, each by the same share of its height above its
// non-erodible level, until they have given `volume` (m3; a point moves the
// bed by a quarter of the plan area of the columns around it), as far as
// they hold it. Returns the volume they could not give.
double erodePoints(Model& m, const GridPoint* pts, int n, double volume);
// Books `volume` (m3) of bed change that no point of the grid could take
// as the bed-change defect: its sediment mass (kg) counts in BedMoveMass
// with the sign of the change (an erosion the bed could not give lowers
// it, a deposit it could not take raises it) and in BedMoveDefAbs as it is.
void bookDefect(Model& m, double volume, bool erosion);
// Books the remainder as defect and, for a run of letter S, writes the
// warning block of a remainder above 1e-6.
void bookRemainder(Model& m, const ColumnMove& cm);
// Gives the corner moves the sign of the column's move (erosion lowers).
void signMoves(ColumnMove& cm);
// Adds the corner moves to the bed levels and the bed-change record of the
// four corner points.
void applyMoves(Model& m, const ColumnMove& cm);

}  // namespace nivra
