#pragma once
// The cells of a block, column by column: what every layered grid
// algorithm of F 64 shares (the main algorithm, the z-level grids and the
// other variants). Internal to the grid generator.
//
// An algorithm first gives every grid point its level count (NoLevelsIJ)
// and every cell column its cell count (NoCellsIJ), numbers the cells
// (numberColumns), and then hands a ColumnRules to buildColumnCells, which
// builds the cells of the block in the generator's order (j outer, i
// inner, each column from its lowest cell up):
//
//   corners   the plan position of the four corner grid points and the
//             levels the rules give each corner of the cell;
//   links     on each lateral side the cell the rules join; a link is kept
//             only where the two faces meet exactly (the same levels at
//             both shared grid points), so a cell never takes over a face
//             that is not its own. A face with height that the rules'
//             choice does not meet is joined to the one cell of the column
//             beyond whose face it is; a face of no height keeps only the
//             rules' own choice. Every link is made from both sides alike.
//             Rules whose joins meet by their design skip the comparison,
//             and so do rules whose cells face several cells beyond (the
//             nested grids of F 137: the top cell of a shallow column
//             beside the upper cells of a deeper one);
//   faces     the faces of the west, south and lower neighbours are reused
//             where the rules say the two faces are one;
//   kernel    the rules build the cell (addCell, addCellFromNeighbours or a
//             cell on points made beforehand), then the capacity check.
#include "grid/cells.h"
#include "grid/generation.h"
#include "model/blocks.h"
#include "model/grid_algorithms.h"

namespace nivra {

struct Model;

// One cell column of a block.
struct CellColumn {
  int i = 0, j = 0;  // the column; its corner grid points are (i + ColumnCornerDi[q], j + ColumnCornerDj[q])
  int n = 0;         // its cells (NoCellsIJ)
  int kLow = 0;      // level k of its lowest cell: the cells sit at kLow..kLow + n - 1
  // Level k of the cell at place 1..n.
  int level(int place) const { return kLow + place - 1; }
};

// The levels of one corner of a cell: its bottom face and its top face there.
struct CornerLevels {
  double bottom, top;
};

// What one grid algorithm decides for the cells of its columns.
class ColumnRules {
 public:
  virtual ~ColumnRules() = default;
  // Level k of the lowest cell of a column with n cells.
  virtual int lowestLevel(int n) const = 0;
  // The levels of corner q (1..4) of the cell at `place` of column c. The
  // same arguments must give the same bits, and the top of one cell the
  // bits of the bottom of the cell above: faces meet only where their
  // levels are equal.
  virtual CornerLevels levels(const CellColumn& c, int q, int place) const = 0;
  // The place (1..b.n) of the cell in column b that the cell at `place` of
  // column a is joined with on its side `side` (1..4), 0 for none. b has cells.
  virtual int joined(const CellColumn& a, int side, int place, const CellColumn& b) const = 0;
  // A side that the algorithm closes whatever its cells (shallow walls);
  // the same from both sides.
  virtual bool closed(const CellColumn& /*a*/, int /*side*/, const CellColumn& /*b*/) const { return false; }
  // Whether two faces without height are joined (when the rules choose them).
  virtual bool joinsFacesWithoutHeight() const { return true; }
  // Whether every cell the rules join meets the face it is joined to, and
  // every join is made from both sides: the rules' choice is then taken as
  // it is (checked in debug builds), and no face is looked for elsewhere.
  virtual bool facesMeetByDesign() const { return false; }
  // Whether a cell may face several cells of the column beyond, the rules
  // joining it to one of them: their choice is taken as it is, unchecked.
  virtual bool joinsOverlappingFaces() const { return false; }
  // Whether the cell at `place` of column a takes over the face of the cell
  // of column b (its west or south side) that the rules join it with.
  virtual bool reusesFace(const CellColumn& /*a*/, int /*place*/, const CellColumn& /*b*/) const { return true; }
  // Builds the cell of the build record.
  virtual CellBuild build(Model& m, int cell, const CellColumn& c, int place) const = 0;
};

// Builds every cell of block b that numberColumns numbered. Full when a
// capacity of F 65 is reached.
BlockBuild buildColumnCells(Model& m, const Block& b, const ColumnRules& rules);

// ---- steps the algorithms share ----

// Numbers the cells of the block's columns: j outer (from jend down with
// `reversedJ`), i inner; a column with n cells gets Zgrid(i, j, 0) = the
// number of its lowest cell and CellIJK at the levels kLow..kLow+n-1 the
// following numbers, lowest first.
void numberColumns(Model& m, const Block& b, const ColumnRules& rules, bool reversedJ);
// The column (i, j) with its cell count and lowest level.
CellColumn cellColumn(const Model& m, const ColumnRules& rules, int i, int j);
// No cells in the outblocked areas: the column ranges of the G 13 records
// and the columns of the block marked in OutblockedIJ.
void clearOutblockedColumns(Model& m, const Block& b);
// How many cells a steep column loses: with dmax, dmin the largest and
// smallest corner depth, Lmax, Lmin the largest and smallest level count
// and Ld the level count of the deepest corner, when q = dmax - size - dmin
// is positive (and dmax, Ld too), trunc(Ld q / (dmax + 1e-20)), at most
// Lmax - Lmin. `size` is a length of the column in plan.
int steepReduction(const Model& m, int i, int j, double size);
// The length of the shorter of the two grid edges from (i, j) to (i-1, j)
// and to (i, j-1).
double shorterEdge(const Model& m, int i, int j);
// The plan positions of the four corners of column (i, j) into the build
// record, the same for the bottom and the top face.
void planCorners(Model& m, int i, int j);

// A level counted as the fraction t of the depth from the surface down to
// B: t above 0.99999 is 1, below 1e-10 is 0, and 0 where the bed lies
// above the surface (every level of a dry point is its surface).
inline double depthLevel(double t, double B, double bed, double surface) {
  if (t > 0.99999)
    t = 1.0;
  else if (t < 1e-10)
    t = 0.0;
  if (bed > surface) t = 0.0;
  return B * t + (1.0 - t) * surface;
}

// Cells between the levels of the grid points (Zgrid): the cell at level k
// reaches from level k - 1 to level k at each corner, columns are counted
// from level MaxK down, and cells at the same level are joined. The z-level
// grids and the fixed-level blocks.
class LevelTableRules : public ColumnRules {
 public:
  LevelTableRules(Model& m, bool fromNeighbours) : m_(m), fromNeighbours_(fromNeighbours) {}
  int lowestLevel(int n) const override;
  CornerLevels levels(const CellColumn& c, int q, int place) const override;
  int joined(const CellColumn& a, int side, int place, const CellColumn& b) const override;
  bool facesMeetByDesign() const override { return true; }
  CellBuild build(Model& m, int cell, const CellColumn& c, int place) const override;

 private:
  Model& m_;
  bool fromNeighbours_;  // addCellFromNeighbours, else addCell
};

// The place in column b of the cell at the level of the cell at `place` of
// column a; 0 when b has no cell there.
int sameLevelPlace(const CellColumn& a, int place, const CellColumn& b);

// ---- the main algorithm's corners and links (main_algorithm.cpp) ----

// The corner levels and links of the main algorithm, and the forms the
// variants 6, 7, 9, 10 and 12 of F 64 give them.
struct MainCornerOptions {
  int mode = 0;                   // F 159 value 5 as the algorithm reads it (0 for the variants' own marks)
  bool steepPointsGoBelowBed = false;  // F 64 7: at points marked in ColumnFlag3 the levels are
                                       // neither capped nor held above the bed
  bool thickLowestCells = false;  // F 64 9: at points marked in ColumnFlag3 the lowest cells reach
                                  // ColumnWork3 spacings above the bed
  bool singleCellWalls = false;   // F 64 12: no link between single-cell columns of too little water
  bool fromNeighbours = false;    // cells built with addCellFromNeighbours (else addCell)
};

class MainColumnRules : public ColumnRules {
 public:
  MainColumnRules(Model& m, const MainCornerOptions& o);
  int lowestLevel(int n) const override;
  CornerLevels levels(const CellColumn& c, int q, int place) const override;
  int joined(const CellColumn& a, int side, int place, const CellColumn& b) const override;
  bool closed(const CellColumn& a, int side, const CellColumn& b) const override;
  // Squeezed cells meet at the cap of their corners; cut counts and levels
  // below the bed do not keep to it.
  bool facesMeetByDesign() const override { return o_.mode != 4 && !o_.steepPointsGoBelowBed; }
  CellBuild build(Model& m, int cell, const CellColumn& c, int place) const override;
  // Before the cells of block b: the slope marks (F 159 value 5 = 3) or
  // the cut counts of its columns (value 4) into ColumnFlag3.
  void prepare(const Block& b);

 private:
  // Corner cuts of a steep column (F 159 value 5 = 4); the largest of them.
  int cornerCuts(int i, int j, int cut[5]) const;
  double depth(int i, int j) const;

  Model& m_;
  MainCornerOptions o_;
  int MaxK_;
};

// ---- nested grids (F 137 = 1, nested_grid.cpp) ----

// The nested loop for block b in place of the algorithm of F 64: level
// counts by the depth relative to the largest depth, cell counts, per grid
// point the smallest and largest cell count of the columns around it
// (ColumnFlag1, ColumnFlag2), numbering at the levels 2..n+1, then the
// cells. A fixed-level block gets no cells.
BlockBuild generateNestedBlock(Model& m, int b);
// After every block: the top cell of each column beside a deeper column of
// its block lists that column's cells from its own index up (CnoSouth ..
// CwestList); their faces towards it name it, and its own face there names
// the middle one of them and is marked in Fgroup.
void listNestedNeighbours(Model& m);

// ---- the algorithms of F 64 other than the main one ----

// z-levels from G 3 for block b (F 64 0, 30 with `snapped`, else 1, 31).
BlockBuild generateZLevelBlock(Model& m, int b, bool snapped);
// The other variants of F 64 for block b.
BlockBuild generateVariantBlock(Model& m, int b, GridVariant variant);

// Steps of single variants (main_algorithm_variants.cpp, point_columns.cpp).
// Marks in ColumnFlag3 the upper point of every grid line of block b
// whose bed slope exceeds `steepness` (F 159 value 5 = 3: 0.37; F 64 7: 2).
void markSteepPoints(Model& m, const Block& b, double steepness);
// F 64 9: the cell-count steps against the bed slope (F 232) on the lines
// between columns in ColumnWork1 and ColumnWork2; per grid point the
// smallest step of its marked lines in ColumnWork3 and their number in
// ColumnFlag3.
void markSlopeSteps(Model& m, const Block& b);
// F 64 10: moves the dry corners of the lowest cells of the shoreline
// columns of block b along their grid edges to the water line.
void shiftShorelineCorners(Model& m, const Block& b);
// F 64 14, 15: the points of every grid point of block b (PointIJK), then
// the cells on them.
BlockBuild buildPointColumnCells(Model& m, const Block& b, bool raised);

}  // namespace nivra
