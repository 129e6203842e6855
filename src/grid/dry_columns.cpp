// Dry and nearly dry grid points and columns of the depth-following grid.
//
// cleanDryColumns corrects the level counts of single points and pairs of
// points that are dry among wet ones (or wet among dry ones) before the
// cell counts are taken; columnWetDryHelper then empties, keeps or deepens
// whole cell columns by the wet/dry rules of F 64, F 380 and F 159.
//
// A level count of 1 is a dry point, 2 a shallow point, more a wet one. A
// grid point outside the structured arrays counts as dry with no levels
// and is never written: the rules look up to two points beyond a block.
#include <algorithm>
#include <cmath>

#include "grid/generation.h"
#include "model/grid_algorithms.h"
#include "model/model.h"

namespace nivra {

namespace {

// Raw view of the level counts, cell counts and levels of the structured grid.
struct PointGrid {
  int* levels;        // NoLevelsIJ
  const int* cells;   // NoCellsIJ
  double* z;          // Zgrid
  int ni, nj, nk;     // extents: i 0..ni-1, j 0..nj-1, k 0..nk-1
  int MaxK;

  explicit PointGrid(Model& m)
      : levels(m.NoLevelsIJ.row(0)),
        cells(m.NoCellsIJ.row(0)),
        z(&m.Zgrid(0, 0, 0)),
        ni(static_cast<int>(m.NoLevelsIJ.rows())),
        nj(static_cast<int>(m.NoLevelsIJ.cols())),
        nk(static_cast<int>(m.Zgrid.extent(2))),
        MaxK(m.ctl.MaxK) {}

  bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < ni && j < nj; }
  // Level count of a point; 0 outside the grid.
  int L(int i, int j) const { return inside(i, j) ? levels[i * nj + j] : 0; }
  // Cell count of a column; 0 outside the grid.
  int n(int i, int j) const { return inside(i, j) ? cells[i * nj + j] : 0; }
  double& bed(int i, int j) { return z[(static_cast<size_t>(i) * nj + j) * nk + 1]; }
  double& surface(int i, int j) { return z[(static_cast<size_t>(i) * nj + j) * nk + MaxK]; }
  double depth(int i, int j) { return surface(i, j) - bed(i, j); }
  void set(int i, int j, int v) {
    if (inside(i, j)) levels[i * nj + j] = v;
  }
  void limitTo2(int i, int j) {
    if (inside(i, j)) levels[i * nj + j] = std::min(levels[i * nj + j], 2);
  }
  void raiseTo(int i, int j, int v) {
    if (inside(i, j)) levels[i * nj + j] = std::max(levels[i * nj + j], v);
  }
  // Two levels, and a bed just deeper than the dry depth below the surface.
  void makeJustWet(int i, int j, double MinDepth) {
    if (!inside(i, j)) return;
    levels[i * nj + j] = 2;
    bed(i, j) = std::min(bed(i, j), surface(i, j) - 1e-6 - MinDepth);
  }
};

// The four corner grid points of cell column (i, j), in the order
// (i-1, j-1), (i, j-1), (i, j), (i-1, j).
constexpr int CornerDi[4] = {-1, 0, 0, -1};
constexpr int CornerDj[4] = {-1, -1, 0, 0};

}  // namespace

void cleanDryColumns(Model& m, int i0, int i1, int j0, int j1) {
  if (m.NoLevelsIJ.null() || m.NoCellsIJ.null() || m.Zgrid.null()) return;
  PointGrid g(m);
  const ControlVars& c = m.ctl;
  const double MinDepth = c.MinDepth;
  auto depthAt = [&](int i, int j) { return g.inside(i, j) ? g.depth(i, j) : 0.0; };

  // Columns cut diagonally by two dry corners keep at most two levels at
  // the other two corners.
  if (c.F383Option == 1)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        if (!g.inside(i - 1, j - 1) || !g.inside(i, j)) continue;
        const int largest = std::max({g.L(i - 1, j - 1), g.L(i, j - 1), g.L(i - 1, j), g.L(i, j)});
        if (largest <= 1) continue;
        if (depthAt(i, j) < MinDepth && depthAt(i - 1, j - 1) < MinDepth) {
          g.limitTo2(i, j - 1);
          g.limitTo2(i - 1, j);
        }
        if (depthAt(i - 1, j) < MinDepth && depthAt(i, j - 1) < MinDepth) {
          g.limitTo2(i, j);
          g.limitTo2(i - 1, j - 1);
        }
      }

  const int mode = c.WetDryColumnMode;
  // A dry pair between wet points is made just wet.
  if (mode == 2 || mode == 3 || mode == 11) {
    for (int j = j0 + 1; j <= j1 - 1; ++j)
      for (int i = i0 + 1; i <= i1; ++i)
        if (g.L(i, j) == 1 && g.L(i + 1, j) == 1 && g.L(i, j - 1) > 1 && g.L(i, j + 1) > 1 &&
            g.L(i + 1, j - 1) > 1 && g.L(i + 1, j + 1) > 1) {
          g.makeJustWet(i + 1, j, MinDepth);
          g.makeJustWet(i, j, MinDepth);
        }
    for (int j = j0 + 1; j <= j1; ++j)
      for (int i = i0 + 1; i <= i1 - 1; ++i)
        if (g.L(i, j) == 1 && g.L(i, j + 1) == 1 && g.L(i - 1, j) > 1 && g.L(i + 1, j) > 1 &&
            g.L(i - 1, j + 1) > 1 && g.L(i + 1, j + 1) > 1) {
          g.makeJustWet(i, j + 1, MinDepth);
          g.makeJustWet(i, j, MinDepth);
        }
  }

  // Water that changes sign between two neighbouring points and is very
  // shallow on the sum: both points dry.
  if (mode == 3) {
    auto signChange = [&](double a, double b) { return a * b < 0.0 && a + b < 0.1 * MinDepth; };
    for (int j = j0 + 1; j <= j1 - 1; ++j)
      for (int i = i0 + 1; i <= i1; ++i) {
        if (!g.inside(i, j) || !g.inside(i + 1, j)) continue;
        if (signChange(g.depth(i, j), g.surface(i + 1, j) - g.bed(i, j))) {
          g.set(i + 1, j, 1);
          g.set(i, j, 1);
        }
      }
    for (int j = j0 + 1; j <= j1; ++j)
      for (int i = i0 + 1; i <= i1 - 1; ++i) {
        if (!g.inside(i, j) || !g.inside(i, j + 1)) continue;
        if (signChange(g.depth(i, j), g.depth(i, j + 1))) {
          g.set(i, j + 1, 1);
          g.set(i, j, 1);
        }
      }
  }

  // A dry pair on a dry line between wet sides is made just wet.
  if (mode == 11 || mode == 12) {
    for (int j = j0 + 1; j <= j1 - 1; ++j)
      for (int i = i0 + 1; i <= i1; ++i)
        if (g.L(i, j) == 1 && g.L(i + 1, j) == 1 && g.L(i - 1, j) < 2 && g.L(i + 2, j) < 2 &&
            (g.L(i, j + 1) > 1 || g.L(i + 1, j + 1) > 1) && (g.L(i, j - 1) > 1 || g.L(i + 1, j - 1) > 1)) {
          g.makeJustWet(i + 1, j, MinDepth);
          g.makeJustWet(i, j, MinDepth);
        }
    for (int j = j0 + 1; j <= j1; ++j)
      for (int i = i0 + 1; i <= i1 - 1; ++i)
        if (g.L(i, j) == 1 && g.L(i, j + 1) == 1 && g.L(i, j - 1) < 2 && g.L(i, j + 2) < 2 &&
            (g.L(i - 1, j) > 1 || g.L(i - 1, j + 1) > 1) && (g.L(i + 1, j) > 1 || g.L(i + 1, j + 1) > 1)) {
          g.makeJustWet(i, j + 1, MinDepth);
          g.makeJustWet(i, j, MinDepth);
        }
  }

  // A point whose four edge neighbours are all dry becomes dry itself.
  if (c.PressureDebugMode != 2)
    for (int j = j0 - 1; j <= j1; ++j)
      for (int i = i0 - 1; i <= i1; ++i) {
        if (!g.inside(i, j)) continue;
        if (g.L(i - 1, j) < 2 && g.L(i + 1, j) < 2 && g.L(i, j - 1) < 2 && g.L(i, j + 1) < 2 && g.L(i, j) > 0)
          g.set(i, j, 1);
      }

  // Levels carried out to the west, east, south and north grid lines.
  if (c.F159Value4 == 2)
    for (int j = j0; j <= j1; ++j) {
      g.raiseTo(i0 - 1, j, g.L(i0, j));
      for (int i = i0; i <= i1; ++i) {
        if (i == i1) g.raiseTo(i, j, g.L(i - 1, j));
        g.raiseTo(i, j - 1, g.L(i, j));
        if (j == j1) g.raiseTo(i, j, g.L(i, j - 1));
      }
    }

  // Columns standing out of the water keep at most two levels at their corners.
  if (dryColumnsKeepTwoLevels(c.GridAlgorithm))
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        if (g.n(i, j) <= 0 || !g.inside(i - 1, j - 1) || !g.inside(i, j)) continue;
        if (g.depth(i, j) + g.depth(i - 1, j) + g.depth(i - 1, j - 1) + g.depth(i, j - 1) < 0.0)
          for (int q = 0; q < 4; ++q) g.limitTo2(i + CornerDi[q], j + CornerDj[q]);
      }
}

namespace {

// The wet/dry rules of the cell columns, over the columns i1..i2, j1..j2.
struct ColumnRules {
  Model& m;
  const ControlVars& c;
  int* cells;         // NoCellsIJ
  const int* levels;  // NoLevelsIJ
  double* z;          // Zgrid
  int ni, nj, nk;
  int MaxK;

  explicit ColumnRules(Model& model)
      : m(model),
        c(model.ctl),
        cells(model.NoCellsIJ.row(0)),
        levels(model.NoLevelsIJ.row(0)),
        z(&model.Zgrid(0, 0, 0)),
        ni(static_cast<int>(model.NoCellsIJ.rows())),
        nj(static_cast<int>(model.NoCellsIJ.cols())),
        nk(static_cast<int>(model.Zgrid.extent(2))),
        MaxK(model.ctl.MaxK) {}

  bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < ni && j < nj; }
  int n(int i, int j) const { return inside(i, j) ? cells[i * nj + j] : 0; }
  void empty(int i, int j) { cells[i * nj + j] = 0; }
  bool wet(int i, int j) const { return inside(i, j) && levels[i * nj + j] >= 2; }
  int L(int i, int j) const { return inside(i, j) ? levels[i * nj + j] : 0; }
  double& bed(int i, int j) { return z[(static_cast<size_t>(i) * nj + j) * nk + 1]; }
  double& surface(int i, int j) { return z[(static_cast<size_t>(i) * nj + j) * nk + MaxK]; }
  double depth(int i, int j) { return surface(i, j) - bed(i, j); }
  // A column all of whose corners lie inside the grid.
  bool whole(int i, int j) const { return inside(i - 1, j - 1) && inside(i, j); }

  // Corner depths of column (i, j) in the order (i-1, j-1), (i, j-1), (i, j), (i-1, j).
  void cornerDepths(int i, int j, double d[4]) {
    for (int q = 0; q < 4; ++q) d[q] = depth(i + CornerDi[q], j + CornerDj[q]);
  }
  double meanDepth(int i, int j) {
    double d[4];
    cornerDepths(i, j, d);
    return 0.25 * (d[0] + d[1] + d[2] + d[3]);
  }

  // The edge of the refined window's block (F 130), where its columns open
  // onto the river around the window; empty for every other block.
  struct JoinedEdge {
    int i1 = 1, i2 = 0, j1 = 1, j2 = 0;
  } joined;

  // The sides of a column that lead to water: the column beyond has cells,
  // or the side lies on the joined edge of the refined window, and one of
  // the two grid points of that side has at least two levels.
  int wetSides(int i, int j) const {
    const bool inRing = i >= joined.i1 && i <= joined.i2 && j >= joined.j1 && j <= joined.j2;
    auto beyond = [&](int bi, int bj, bool onEdge) { return n(bi, bj) > 0 || (inRing && onEdge); };
    int sides = 0;
    sides += beyond(i - 1, j, i == joined.i1) && (wet(i - 1, j - 1) || wet(i - 1, j));  // west
    sides += beyond(i + 1, j, i == joined.i2) && (wet(i, j - 1) || wet(i, j));          // east
    sides += beyond(i, j - 1, j == joined.j1) && (wet(i - 1, j - 1) || wet(i, j - 1));  // south
    sides += beyond(i, j + 1, j == joined.j2) && (wet(i - 1, j) || wet(i, j));          // north
    return sides;
  }

  // Roughness against which a shallow column's depth is measured: the bed
  // roughness of the column, at least three diameters of the finest size.
  double roughnessMeasure(int i, int j) const {
    double rough = 0.0;
    if (!m.BcellIJ.null() && !m.Broughness.null() && i < static_cast<int>(m.BcellIJ.rows()) &&
        j < static_cast<int>(m.BcellIJ.cols())) {
      const int b = m.BcellIJ(i, j);
      if (b > 0 && b <= m.grid.NoColumns && static_cast<size_t>(b) < m.Broughness.size()) rough = m.Broughness[b];
    }
    double finest = 0.0;
    if (c.NoSizes >= 1 && c.NoSizes < static_cast<int>(c.SedDiameter.size())) finest = c.SedDiameter[c.NoSizes];
    return std::max(rough, 3.0 * finest);
  }

  void perColumnRules(int i1, int i2, int j1, int j2);
  void removeIsolatedColumns(int i1, int i2, int j1, int j2);
  void lowerShallowEdges(int i1, int i2, int j1, int j2);
  // Lowers the beds of the two end points of an edge to at most their
  // surface minus `depth` (only points with more than one level when asked).
  void lowerEnds(int ia, int ja, int ib, int jb, double depth, bool onlyWetEnds) {
    if (!onlyWetEnds || L(ia, ja) > 1) bed(ia, ja) = std::min(bed(ia, ja), surface(ia, ja) - depth);
    if (!onlyWetEnds || L(ib, jb) > 1) bed(ib, jb) = std::min(bed(ib, jb), surface(ib, jb) - depth);
  }
};

void ColumnRules::perColumnRules(int i1, int i2, int j1, int j2) {
  // Each rule is one pass over the columns with cells, in the order given,
  // so that a later rule sees every column an earlier one emptied.
  auto pass = [&](auto rule) {
    for (int j = j1; j <= j2; ++j)
      for (int i = i1; i <= i2; ++i) {
        if (!whole(i, j) || n(i, j) <= 0) continue;
        double d[4];
        cornerDepths(i, j, d);
        if (rule(i, j, d)) empty(i, j);
      }
  };
  const int algorithm = c.GridAlgorithm;
  const int option380 = c.F380Option;

  if (emptiesColumnsOutOfWater(algorithm))
    pass([](int, int, const double* d) { return d[0] + d[1] + d[2] + d[3] < 0.0; });
  if (emptiesShallowColumns(algorithm))
    pass([&](int, int, const double* d) { return 0.25 * (d[0] + d[1] + d[2] + d[3]) < c.WettingDepth; });
  // Both corners of one diagonal out of the water.
  if (option380 == 1)
    pass([](int, int, const double* d) { return (d[2] < 0.0 && d[0] < 0.0) || (d[3] < 0.0 && d[1] < 0.0); });
  // Water too shallow against the bed roughness.
  if ((option380 == 2 && m.flow.Iter >= 2) || option380 == 3)
    pass([&](int i, int j, const double* d) {
      double positive = 0.0;
      int count = 0;
      for (int q = 0; q < 4; ++q)
        if (d[q] > 0.0) {
          positive += d[q];
          ++count;
        }
      const double measure = roughnessMeasure(i, j);
      if (measure <= 0.0) return false;  // nothing to measure against
      if (option380 == 2) return positive / measure < 0.4;
      return (count > 0 ? positive / count : 0.0) / measure < 0.1;
    });
  if (option380 == 4)
    pass([&](int, int, const double* d) { return 0.25 * (d[0] + d[1] + d[2] + d[3]) < c.MinDepth; });
  // Newly wet columns: the corner surfaces may differ from that of the
  // deepest corner by at most 2 % of the column's diagonal.
  if (option380 == 5 && !m.OldBottomCellIJ.null())
    pass([&](int i, int j, const double* d) {
      if (m.OldBottomCellIJ(i, j) != 0) return false;
      static constexpr int order[4] = {2, 3, 1, 0};  // (i, j), (i-1, j), (i, j-1), (i-1, j-1)
      int deepest = order[0];
      for (int q : order)
        if (d[q] > d[deepest]) deepest = q;
      const double level = surface(i + CornerDi[deepest], j + CornerDj[deepest]);
      const double dx = m.Xgrid(i, j) - m.Xgrid(i - 1, j - 1), dy = m.Ygrid(i, j) - m.Ygrid(i - 1, j - 1);
      const double band = 0.02 * std::sqrt(dx * dx + dy * dy);
      for (int q = 0; q < 4; ++q) {
        double& s = surface(i + CornerDi[q], j + CornerDj[q]);
        s = std::clamp(s, level - band, level + band);
      }
      return false;
    });
  // A column with three or four dry corners stays only where it closes a
  // gap between wet neighbours.
  if (c.F159Value4 == 5)
    pass([&](int i, int j, const double*) {
      int dryCorners = 0;
      for (int q = 0; q < 4; ++q) dryCorners += !wet(i + CornerDi[q], j + CornerDj[q]);
      if (dryCorners < 3) return false;
      const bool east = n(i + 1, j) == 0 || wet(i, j) || wet(i, j - 1);
      const bool westNorth =
          wet(i - 1, j) || ((n(i - 1, j) > 0 || wet(i - 1, j - 1)) && (n(i, j + 1) > 0 || wet(i, j)));
      const bool south = n(i, j - 1) > 0 || wet(i - 1, j - 1) || wet(i, j - 1);
      return !(east && westNorth && south);
    });
}

void ColumnRules::removeIsolatedColumns(int i1, int i2, int j1, int j2) {
  // A width-averaged (one column wide) grid would vanish here: each of its
  // columns has at most two wet sides, the end ones only one.
  if (c.F159Mode == 1 && j1 < j2)
    for (int sweep = 0; sweep < 30; ++sweep)
      for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i)
          if (n(i, j) > 0 && wetSides(i, j) < 2) empty(i, j);

  if ((c.F159Value4 == 1 || c.F159Value4 >= 5) && i1 < i2 && j1 < j2) {
    auto total = [&] {
      long long sum = 0;
      for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i) sum += n(i, j);
      return sum;
    };
    long long before = total();
    for (int sweep = 0; sweep < 30; ++sweep) {
      for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i)
          if (n(i, j) > 0 && wetSides(i, j) == 0) empty(i, j);
      const long long after = total();
      if (after == before) break;
      before = after;
    }
  }
}

void ColumnRules::lowerShallowEdges(int i1, int i2, int j1, int j2) {
  const int mode = c.WetDryColumnMode;
  if (!(mode == 1 || mode == 4 || mode == 5 || mode == 6 || mode == 7 || mode == 8)) return;
  const double MinDepth = c.MinDepth, MinDepth2 = c.MinDepth2;

  // One grid edge between the columns (ia, ja) and (ib, jb), with the end
  // points (pa) and (pb) and the columns beyond each column away from the edge.
  auto edge = [&](int ia, int ja, int ib, int jb, int pai, int paj, int pbi, int pbj, int oai, int oaj, int obi,
                  int obj) {
    if (n(ia, ja) <= 0 || n(ib, jb) <= 0 || !inside(pai, paj) || !inside(pbi, pbj)) return;
    const double da = depth(pai, paj), db = depth(pbi, pbj);
    if (mode == 1 || mode == 4 || mode == 7) {
      const double limit = mode == 1 ? 1.6 * MinDepth : mode == 4 ? 4.0 * MinDepth : MinDepth2;
      const double keep = mode == 1 ? 0.8 * MinDepth : mode == 4 ? 2.0 * MinDepth : MinDepth2;
      if (da + db < limit) lowerEnds(pai, paj, pbi, pbj, keep, false);
    } else if (mode == 5 || mode == 8) {
      double r = mode == 5 ? MinDepth : MinDepth2;
      if (n(ia, ja) == 1 && n(oai, oaj) == 0 && whole(ia, ja)) r = std::max(r, 0.25 * meanDepth(ia, ja));
      if (n(ib, jb) == 1 && n(obi, obj) == 0 && whole(ib, jb)) r = std::max(r, 0.25 * meanDepth(ib, jb));
      if (0.5 * (da + db) < r) lowerEnds(pai, paj, pbi, pbj, r, mode == 8);
    } else {  // 6
      double r = MinDepth;
      if (whole(ia, ja)) r = std::max(r, meanDepth(ia, ja) / 4.0);
      if (whole(ib, jb)) r = std::max(r, meanDepth(ib, jb) / 4.0);
      if (r > 0.5 * (da + db)) lowerEnds(pai, paj, pbi, pbj, r, false);
    }
  };
  // Edges along i (between the columns (i, j) and (i, j+1)), then along j
  // (between (i, j) and (i+1, j)).
  for (int j = j1; j <= j2 - 1; ++j)
    for (int i = i1; i <= i2; ++i) edge(i, j, i, j + 1, i - 1, j, i, j, i, j - 1, i, j + 2);
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2 - 1; ++i) edge(i, j, i + 1, j, i, j - 1, i, j, i - 1, j, i + 2, j);
}

}  // namespace

void columnWetDryHelper(Model& m, int i1, int i2, int j1, int j2) {
  if (m.NoLevelsIJ.null() || m.NoCellsIJ.null() || m.Zgrid.null()) return;
  ColumnRules rules(m);
  // The columns that open the refined window onto the river stand alone in
  // their block (one wet side inside it); the river lies beyond their edge.
  const GridState& g = m.grid;
  if (g.RefinedBlock > 0 && g.RefinedBlock <= g.NoBlocks && g.NoConnections > 0) {
    const Block& b = g.blocks[g.RefinedBlock];
    if (b.istart == i1 && b.iend == i2 && b.jstart == j1 && b.jend == j2) rules.joined = {i1, i2, j1, j2};
  }
  rules.perColumnRules(i1, i2, j1, j2);
  rules.removeIsolatedColumns(i1, i2, j1, j2);
  rules.lowerShallowEdges(i1, i2, j1, j2);
}

}  // namespace nivra
