// The other grid algorithms of F 64: variations of one frame.
//
//   1. level counts of the grid points from their depth, by the depth law
//      of the variant: one level when dry, two when shallow, else
//      trunc(spread (d / D)^p) + base;
//   2. cell counts of the columns: the largest corner count less one, then
//      the variant's corrections (steep columns, raised edges, wet/dry
//      rules) and the outblocked areas;
//   3. numbering from the top down (the top cell at level MaxK) or, for 3
//      and 4, from the bed up (the lowest cell at level 1);
//   4. the cells with the corners, links and kernel of the variant.
//
// Corner fractions of the variants of their own (2, 3, 4, 5) are defined
// here; 6, 7, 9, 10 and 12 take the main algorithm's corners with their
// own marks (main_algorithm_variants.cpp), 14 and 15 columns of points
// (point_columns.cpp). A fixed-level block gets kend evenly spaced cells
// per column (F 64 9: none); 3, 4, 14 and 15 treat it as bed-following.
#include <algorithm>
#include <cmath>
#include <limits>

#include "grid/cells.h"
#include "grid/column_cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

// ---- 1. level counts ----

struct DepthLaw {
  double dry;         // depth below which a point has one level
  double shallow;     // depth below which it has two (NaN: no such tier)
  double exponent;    // p
  double largest;     // D
  int spread, base;   // levels trunc(spread (d / D)^p) + base
  int atLeast;        // the least count of a point the law counts
};

// D is the largest depth of the grid points of the ordinary blocks (2:
// MaxDepth).
DepthLaw depthLaw(const Model& m, GridVariant v) {
  const ControlVars& c = m.ctl;
  const double largestDepth = m.grid.LargestDepth;
  const int MaxK = c.MaxK;
  const double none = std::numeric_limits<double>::quiet_NaN();
  DepthLaw law{c.MinDepth, c.MinDepth2, c.LevelExponent, largestDepth, MaxK - 2, 2, 1};
  switch (v) {
    case GridVariant::BedCollapse: law.largest = m.grid.MaxDepth + 1e-10; break;
    case GridVariant::Uncapped:
    case GridVariant::SlopeRules: law.exponent = 0.6; break;
    case GridVariant::ThreeLevels: law = {c.F86Value, none, 0.6, largestDepth, MaxK - 2, 2, 3}; break;
    case GridVariant::ShorelineShift: law = {c.F86Value, none, c.LevelExponent, largestDepth, MaxK - 2, 2, 1}; break;
    case GridVariant::PointColumns:
    case GridVariant::PointColumnsRaised:
      law.spread = MaxK - 1;
      law.base = 1;
      break;
    default: break;
  }
  return law;
}

int levelsByLaw(const DepthLaw& law, double d, int MaxK) {
  if (d < law.dry) return 1;
  if (d < law.shallow) return 2;
  const double ratio = law.largest > 0.0 ? std::max(d, 0.0) / law.largest : 0.0;
  const double x = std::trunc(law.spread * std::pow(ratio, law.exponent));
  const int L = (x < MaxK ? static_cast<int>(std::max(x, 0.0)) : MaxK) + law.base;
  return std::clamp(std::max(L, law.atLeast), 1, MaxK);
}

void levelCounts(Model& m, const Block& b, const DepthLaw& law) {
  const int MaxK = m.ctl.MaxK;
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      for (int k = 1; k <= MaxK; ++k) m.CellIJK(i, j, k) = 0;
      m.NoLevelsIJ(i, j) = levelsByLaw(law, pointDepth(m, i, j), MaxK);
    }
}

// ---- 2. cell counts ----

int cornerLevels(const Model& m, int i, int j, int q) {
  return m.NoLevelsIJ(i + ColumnCornerDi[q], j + ColumnCornerDj[q]);
}

void largestCornerCounts(Model& m, const Block& b) {
  const int MaxK = m.ctl.MaxK;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      int largest = 0;
      for (int q = 1; q <= 4; ++q) largest = std::max(largest, cornerLevels(m, i, j, q));
      m.NoCellsIJ(i, j) = std::clamp(largest - 1, 0, MaxK - 1);
    }
}

// Steep columns lose cells at their bottom (2, 14, 15); for 15 the loss
// of each column is kept in ColumnFlag3 for the choice of its corners.
void thinSteepColumns(Model& m, const Block& b, GridVariant v) {
  const bool points = v == GridVariant::PointColumns || v == GridVariant::PointColumnsRaised;
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) {
      int& n = m.NoCellsIJ(i, j);
      if (points) {
        int sum = 0;
        for (int q = 1; q <= 4; ++q) sum += cornerLevels(m, i, j, q);
        if (sum < 2) n = 0;
      }
      const int lost = n > 0 ? steepReduction(m, i, j, shorterEdge(m, i, j)) : 0;
      n = std::max(n - lost, 0);
      if (v == GridVariant::PointColumnsRaised) m.ColumnFlag3(i, j) = lost;
    }
}

// F 231 = 1 (3, 4, 33): where two columns share a grid edge and both have
// at least as many cells as the edge's end points have levels, the deeper
// end point gets that many levels; then the counts are formed again.
void raiseEdges(Model& m, const Block& b) {
  auto raise = [&](int c, int i1, int j1, int i2, int j2) {
    if (c < std::max(m.NoLevelsIJ(i1, j1), m.NoLevelsIJ(i2, j2))) return;
    const bool first = pointDepth(m, i1, j1) > pointDepth(m, i2, j2);
    m.NoLevelsIJ(first ? i1 : i2, first ? j1 : j2) = c;
  };
  for (int j = b.jstart; j <= b.jend - 1; ++j)
    for (int i = b.istart; i <= b.iend - 1; ++i) {
      raise(std::min(m.NoCellsIJ(i, j), m.NoCellsIJ(i + 1, j)), i, j, i, j - 1);
      raise(std::min(m.NoCellsIJ(i, j), m.NoCellsIJ(i, j + 1)), i, j, i - 1, j);
    }
  largestCornerCounts(m, b);
}

void cellCounts(Model& m, const Block& b, GridVariant v) {
  largestCornerCounts(m, b);
  switch (v) {
    case GridVariant::BedCollapse:
    case GridVariant::PointColumns:
    case GridVariant::PointColumnsRaised: thinSteepColumns(m, b, v); break;
    case GridVariant::BottomUp:
    case GridVariant::BottomUpSpaced:
      if (m.ctl.F231Option == 1) raiseEdges(m, b);
      columnWetDryHelper(m, b.istart, b.iend, b.jstart, b.jend);
      break;
    default: break;
  }
  clearOutblockedColumns(m, b);
}

// ---- 4. corners of the variants of their own ----

// 2 and 5: counted from the top, every corner's depth divided into L - 1
// parts, with no cap: cells a shallower corner does not have collapse onto
// its bed. Cells at the same level are joined.
class TopDownRules : public ColumnRules {
 public:
  // 2: parts of L - 1 + 1e-20 of the depth down to the lower of bed and
  // surface, built from the neighbours; 5: L - 1 + 1e-10 down to the bed.
  TopDownRules(Model& m, bool bedCollapse) : m_(m), bedCollapse_(bedCollapse), MaxK_(m.ctl.MaxK) {}
  int lowestLevel(int n) const override { return MaxK_ - n + 1; }
  CornerLevels levels(const CellColumn& c, int q, int place) const override {
    const int pi = c.i + ColumnCornerDi[q], pj = c.j + ColumnCornerDj[q];
    const int L = m_.NoLevelsIJ(pi, pj);
    const double b = m_.Zgrid(pi, pj, 1), s = m_.Zgrid(pi, pj, MaxK_);
    const int k = c.level(place);
    const double parts = L - 1 + (bedCollapse_ ? 1e-20 : 1e-10);
    const double B = bedCollapse_ ? std::min(b, s) : b;
    return {depthLevel((MaxK_ + 1 - k) / parts, B, b, s), depthLevel((MaxK_ - k) / parts, B, b, s)};
  }
  int joined(const CellColumn& a, int, int place, const CellColumn& b) const override {
    return sameLevelPlace(a, place, b);
  }
  // Levels of a corner depend on its grid point and level k alone.
  bool facesMeetByDesign() const override { return true; }
  CellBuild build(Model& m, int cell, const CellColumn& c, int place) const override {
    return bedCollapse_ ? addCellFromNeighbours(m, cell, c.i, c.j, c.level(place)) : addCell(m, cell);
  }

 private:
  Model& m_;
  bool bedCollapse_;
  int MaxK_;
};

// 3 and 4: counted from the bed, the cell at place m reaching from m - 1
// to m parts of its corner's depth above the bed; cells a shallower corner
// does not have collapse onto its surface (4: one part below it, the top
// cell reaching the surface). Cells at the same place are joined, the top
// cells of two columns with each other.
class BottomUpRules : public ColumnRules {
 public:
  BottomUpRules(Model& m, bool spaced) : m_(m), spaced_(spaced), MaxK_(m.ctl.MaxK) {}
  int lowestLevel(int) const override { return 1; }
  CornerLevels levels(const CellColumn& c, int q, int place) const override {
    const int pi = c.i + ColumnCornerDi[q], pj = c.j + ColumnCornerDj[q];
    const int L = m_.NoLevelsIJ(pi, pj);
    const double b = m_.Zgrid(pi, pj, 1), s = m_.Zgrid(pi, pj, MaxK_);
    const double parts = L - 1 + 1e-10;
    // One spacing below the surface, written as the level L - 2 spacings
    // above the bed is, so that the two meet with the same bits.
    const double floor = spaced_ && L > 2 ? 1.0 - (L - 2) / parts : 0.0;
    const double tBottom = std::max(1.0 - (place - 1) / parts, floor);
    double tTop = 1.0 - place / parts;
    if (!(place == c.n && place > L - 2)) tTop = std::max(tTop, floor);
    return {depthLevel(tBottom, b, b, s), depthLevel(tTop, b, b, s)};
  }
  int joined(const CellColumn& a, int, int place, const CellColumn& b) const override {
    if (place == a.n) return b.n;
    return place < b.n ? place : 0;
  }
  CellBuild build(Model& m, int cell, const CellColumn&, int) const override { return addCell(m, cell); }

 private:
  Model& m_;
  bool spaced_;
  int MaxK_;
};

// ---- the variants ----

bool fromNeighbours(GridVariant v) {
  return v == GridVariant::BedCollapse || v == GridVariant::SteepMarks || v == GridVariant::SlopeRules;
}

bool pointColumns(GridVariant v) { return v == GridVariant::PointColumns || v == GridVariant::PointColumnsRaised; }

// A fixed-level block: bed and surface of its grid points from its extent,
// kend evenly spaced levels, kend cells per column (none when its levels
// cannot be set).
BlockBuild fixedLevelBlock(Model& m, int bn, GridVariant v) {
  const Block& b = m.grid.blocks[bn];
  const int MaxK = m.ctl.MaxK;
  const bool levels = b.kend >= 1 && b.kend <= MaxK - 1 && setFixedBlockLevels(m, bn) == 0;
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      if (levels) {
        m.Zgrid(i, j, 1) = b.zhigh - b.thickness;
        m.Zgrid(i, j, MaxK) = b.zhigh;
      }
      m.NoLevelsIJ(i, j) = levels ? b.kend + 1 : 0;
    }
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i) m.NoCellsIJ(i, j) = levels ? b.kend : 0;
  const LevelTableRules rules(m, fromNeighbours(v));
  numberColumns(m, b, rules, false);
  return buildColumnCells(m, b, rules);
}

BlockBuild numberAndBuild(Model& m, const Block& b, const ColumnRules& rules) {
  numberColumns(m, b, rules, false);
  return buildColumnCells(m, b, rules);
}

// The main algorithm's corners with the marks of variants 6, 7, 9, 10, 12.
BlockBuild mainCornerBlock(Model& m, const Block& b, GridVariant v) {
  const ControlVars& c = m.ctl;
  MainCornerOptions o;
  o.fromNeighbours = fromNeighbours(v);
  // 6, 7 and 9 build as F 159 value 5 = 0; 7 and 9 set marks of their own.
  if (v == GridVariant::ShorelineShift || v == GridVariant::ShallowPairWalls) o.mode = c.GridCheckMode;
  o.steepPointsGoBelowBed = v == GridVariant::SteepMarks;
  o.thickLowestCells = v == GridVariant::SlopeRules;
  o.singleCellWalls = v == GridVariant::ShallowPairWalls;
  MainColumnRules rules(m, o);
  numberColumns(m, b, rules, false);
  rules.prepare(b);
  if (v == GridVariant::SteepMarks) markSteepPoints(m, b, 2.0);
  if (v == GridVariant::SlopeRules) markSlopeSteps(m, b);
  const BlockBuild built = buildColumnCells(m, b, rules);
  if (built == BlockBuild::Done && v == GridVariant::ShorelineShift) shiftShorelineCorners(m, b);
  return built;
}

}  // namespace

BlockBuild generateVariantBlock(Model& m, int bn, GridVariant v) {
  ControlVars& c = m.ctl;
  const Block& b = m.grid.blocks[bn];
  if (c.MinColumnDepth < 0.0) c.MinColumnDepth = c.MinDepth;
  const bool bedFollowing = !isFixedLevelBlock(b) || v == GridVariant::BottomUp ||
                            v == GridVariant::BottomUpSpaced || pointColumns(v);
  if (v == GridVariant::SlopeRules && (b.extra != 0 || !bedFollowing)) return BlockBuild::Done;
  if (!bedFollowing) return fixedLevelBlock(m, bn, v);

  levelCounts(m, b, depthLaw(m, v));
  if (v == GridVariant::BottomUp || v == GridVariant::BottomUpSpaced || v == GridVariant::SteepMarks)
    cleanDryColumns(m, b.istart, b.iend, b.jstart, b.jend);
  cellCounts(m, b, v);

  switch (v) {
    case GridVariant::BedCollapse: return numberAndBuild(m, b, TopDownRules(m, true));
    case GridVariant::Uncapped: return numberAndBuild(m, b, TopDownRules(m, false));
    case GridVariant::BottomUp: return numberAndBuild(m, b, BottomUpRules(m, false));
    case GridVariant::BottomUpSpaced: return numberAndBuild(m, b, BottomUpRules(m, true));
    case GridVariant::PointColumns:
    case GridVariant::PointColumnsRaised: return buildPointColumnCells(m, b, v == GridVariant::PointColumnsRaised);
    case GridVariant::None: return BlockBuild::Done;
    default: return mainCornerBlock(m, b, v);
  }
}

}  // namespace nivra
