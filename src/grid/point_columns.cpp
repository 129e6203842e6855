// Shared point columns (F 64 = 14, 15): every grid point of a block first
// gets a column of points of its own, one per level, evenly spaced from
// its bed to its surface (a dry point one point at its bed); PointIJK maps
// level k of grid point (i, j) to its point, the levels below the lowest
// repeating the lowest point. The cells are then made on these points:
// cell (i, j, k) reaches from level k - 1 to level k of its four corner
// points, so cells of neighbouring columns share their points.
//
// F 64 15: in a column that lost no cells to its steepness, the corners of
// every face but the bed face of the lowest cell stay at least at the
// first level above the bed, so the lowest cell reaches from the bed to
// that level and the cells above it are squeezed there, not onto the bed.
//
// Cells at the same level are joined where their faces have height.
#include <algorithm>
#include <array>

#include "grid/cells.h"
#include "grid/column_cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

class PointColumnRules : public ColumnRules {
 public:
  PointColumnRules(Model& m, bool raised) : m_(m), raised_(raised), MaxK_(m.ctl.MaxK) {}
  int lowestLevel(int n) const override { return MaxK_ - n + 1; }
  // The point of corner q of the bottom or top face of the cell at `place`.
  int point(const CellColumn& c, int q, int place, bool top) const {
    const int pi = c.i + ColumnCornerDi[q], pj = c.j + ColumnCornerDj[q];
    const int k = c.level(place);
    int level = top ? k : k - 1;
    const bool bedFace = place == 1 && !top;
    if (raised_ && !bedFace && m_.ColumnFlag3(c.i, c.j) == 0)
      level = std::max(level, std::min(MaxK_ - m_.NoLevelsIJ(pi, pj) + 2, MaxK_));
    return m_.PointIJK(pi, pj, level);
  }
  CornerLevels levels(const CellColumn& c, int q, int place) const override {
    return {m_.Pz[point(c, q, place, false)], m_.Pz[point(c, q, place, true)]};
  }
  int joined(const CellColumn& a, int, int place, const CellColumn& b) const override {
    return sameLevelPlace(a, place, b);
  }
  bool joinsFacesWithoutHeight() const override { return false; }
  // 14: the points of a corner depend on its grid point and level k alone.
  bool facesMeetByDesign() const override { return !raised_; }
  CellBuild build(Model& m, int cell, const CellColumn& c, int place) const override {
    std::array<int, 9> corners{};
    for (int q = 1; q <= 4; ++q) {
      corners[q] = point(c, q, place, false);
      corners[q + 4] = point(c, q, place, true);
    }
    return addCellOnPoints(m, cell, corners);
  }

 private:
  Model& m_;
  bool raised_;
  int MaxK_;
};

// The points of every grid point of block b; false when they do not fit
// the point arrays of F 65.
bool makePointColumns(Model& m, const Block& b) {
  GridTopology& t = m.grid;
  const MeshView& v = m.mesh;
  const int MaxK = m.ctl.MaxK;
  const int room = std::min(m.ctl.MaxPoints - 1, v.pointSlots);
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      const int L = std::clamp(m.NoLevelsIJ(i, j), 1, MaxK);
      if (t.NoPoints + L >= room) return false;
      const double bed = m.Zgrid(i, j, 1), d = pointDepth(m, i, j);
      for (int n = 0; n < L; ++n) {
        const int p = ++t.NoPoints;
        v.px[p] = m.Xgrid(i, j);
        v.py[p] = m.Ygrid(i, j);
        v.pz[p] = L == 1 ? bed : bed + d * n / (L - 1);
        m.PointIJK(i, j, MaxK - L + 1 + n) = p;
      }
      for (int k = 1; k <= MaxK - L; ++k) m.PointIJK(i, j, k) = m.PointIJK(i, j, MaxK - L + 1);
    }
  return true;
}

}  // namespace

BlockBuild buildPointColumnCells(Model& m, const Block& b, bool raised) {
  if (m.PointIJK.null() || m.PointIJK.extent(2) <= static_cast<size_t>(m.ctl.MaxK)) {
    // Without the point map (made when F 64 asked for it at allocation) the
    // block gets no cells.
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) m.NoCellsIJ(i, j) = 0;
    return BlockBuild::Done;
  }
  if (!makePointColumns(m, b)) return BlockBuild::Full;
  const PointColumnRules rules(m, raised);
  numberColumns(m, b, rules, false);
  return buildColumnCells(m, b, rules);
}

}  // namespace nivra
