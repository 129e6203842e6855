// Building the cells of a block column by column (see column_cells.h):
// corners from the rules of the grid algorithm, links kept only where two
// faces meet exactly, reused faces, the kernel and the capacity check.
//
// Nothing is allocated; a link costs a few level evaluations, and a face
// whose chosen partner does not meet it a walk up the column beyond.
#include "grid/cells.h"
#include "grid/column_cells.h"

#include <algorithm>
#include <cmath>

#include "grid/generation.h"
#include "model/invariant.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// The corners of side d (1 s, 2 e, 3 n, 4 w) of a column at the two grid
// points it shares with the column beyond: {this column's corner, the
// other column's corner}.
constexpr int SharedCorner[5][2][2] = {
    {{0, 0}, {0, 0}}, {{1, 4}, {2, 3}}, {{2, 1}, {3, 4}}, {{4, 1}, {3, 2}}, {{1, 2}, {4, 3}},
};

// The part of a lateral face at the two shared grid points: bottom and top
// level at the first point, then at the second.
struct FaceLevels {
  double z[4];
  bool operator==(const FaceLevels& o) const {
    return z[0] == o.z[0] && z[1] == o.z[1] && z[2] == o.z[2] && z[3] == o.z[3];
  }
  // No height at either vertical edge: the face has no area.
  bool flat() const { return !(z[1] > z[0]) && !(z[3] > z[2]); }
};

class BlockBuilder {
 public:
  BlockBuilder(Model& m, const Block& b, const ColumnRules& r) : m_(m), b_(b), r_(r) {}
  BlockBuild build();

 private:
  bool blockEdge(const CellColumn& c, int side) const {
    return (side == 1 && c.j == b_.jstart) || (side == 2 && c.i == b_.iend) || (side == 3 && c.j == b_.jend) ||
           (side == 4 && c.i == b_.istart);
  }
  CellColumn beyond(const CellColumn& c, int side) const {
    return cellColumn(m_, r_, c.i + SideDi[side], c.j + SideDj[side]);
  }
  // Levels of side `side` of the cell at `place` of column c, at the shared
  // points in the order of SharedCorner; `which` 0 reads c's own corners
  // of that side, 1 the corners of the column beyond it.
  FaceLevels face(const CellColumn& c, int side, int place, int which) const {
    FaceLevels f;
    for (int p = 0; p < 2; ++p) {
      const CornerLevels z = r_.levels(c, SharedCorner[side][p][which], place);
      f.z[2 * p] = z.bottom;
      f.z[2 * p + 1] = z.top;
    }
    return f;
  }
  // The same from the corner levels of the cell in the build record.
  FaceLevels ownFace(int side) const {
    const auto& Z = m_.grid.BuildCornerZ;
    FaceLevels f;
    for (int p = 0; p < 2; ++p) {
      const int q = SharedCorner[side][p][0];
      f.z[2 * p] = Z[q];
      f.z[2 * p + 1] = Z[q + 4];
    }
    return f;
  }
  int partnerOnce(const CellColumn& a, int side, int place, const FaceLevels& own, const CellColumn& b) const;
  int neighbour(const CellColumn& a, int side, int place) const;

  Model& m_;
  const Block& b_;
  const ColumnRules& r_;
};

// The place in column b of the cell that the side of the cell at `place`
// of column a meets: the rules' choice when the faces meet; else, for a
// face with height, the one cell of b whose face it is.
int BlockBuilder::partnerOnce(const CellColumn& a, int side, int place, const FaceLevels& own,
                              const CellColumn& b) const {
  const int chosen = r_.joined(a, side, place, b);
  if (chosen >= 1 && chosen <= b.n && face(b, side, chosen, 1) == own)
    return !own.flat() || r_.joinsFacesWithoutHeight() ? chosen : 0;
  if (own.flat()) return 0;
  for (int p = 1; p <= b.n; ++p)
    if (face(b, side, p, 1) == own) return p;
  return 0;
}

int BlockBuilder::neighbour(const CellColumn& a, int side, int place) const {
  if (blockEdge(a, side)) return 0;
  const CellColumn b = beyond(a, side);
  const int opposite = MeshView::opposite(side);
  if (b.n <= 0 || r_.closed(a, side, b)) return 0;
  if (r_.joinsOverlappingFaces()) {
    const int p = r_.joined(a, side, place, b);
    return p >= 1 && p <= b.n ? m_.CellIJK(b.i, b.j, b.level(p)) : 0;
  }
  const FaceLevels own = ownFace(side);
  if (r_.facesMeetByDesign()) {
    const int p = r_.joined(a, side, place, b);
    if (p < 1 || p > b.n || (own.flat() && !r_.joinsFacesWithoutHeight())) return 0;
    NV_ASSERT(face(b, side, p, 1) == own && r_.joined(b, opposite, p, a) == place,
              "the rules' joins meet their faces from both sides");
    return m_.CellIJK(b.i, b.j, b.level(p));
  }
  const int p = partnerOnce(a, side, place, own, b);
  if (p == 0) return 0;
  // A link is made from both sides alike, or not at all. A face with height
  // meets one face of the column beyond only, which meets it back; a face
  // without height is joined where the rules of both sides choose it.
  if (own.flat() && partnerOnce(b, opposite, p, face(b, opposite, p, 0), a) != place) return 0;
  return m_.CellIJK(b.i, b.j, b.level(p));
}

BlockBuild BlockBuilder::build() {
  GridTopology& t = m_.grid;
  for (int j = b_.jstart; j <= b_.jend; ++j)
    for (int i = b_.istart; i <= b_.iend; ++i) {
      const CellColumn c = cellColumn(m_, r_, i, j);
      if (c.n <= 0) continue;
      for (int place = 1; place <= c.n; ++place) {
        const int k = c.level(place);
        const int cell = m_.CellIJK(i, j, k);
        planCorners(m_, i, j);
        for (int q = 1; q <= 4; ++q) {
          const CornerLevels z = r_.levels(c, q, place);
          t.BuildCornerZ[q] = z.bottom;
          t.BuildCornerZ[q + 4] = z.top;
        }
        // The links read the levels of the record.
        auto& nb = t.BuildNeighbour;
        for (int side = 1; side <= 4; ++side) nb[side] = neighbour(c, side, place);
        nb[5] = place > 1 ? m_.CellIJK(i, j, k - 1) : 0;
        nb[6] = place < c.n ? m_.CellIJK(i, j, k + 1) : 0;

        // Faces already made by the west, south and lower neighbours.
        auto& S = t.BuildSurface;
        S.fill(0);
        const MeshView& v = m_.mesh;
        if (nb[West] != 0 && i > b_.istart && r_.reusesFace(c, place, beyond(c, West)))
          S[West] = v.surf[East][nb[West]];
        if (nb[South] != 0 && j > b_.jstart && r_.reusesFace(c, place, beyond(c, South)))
          S[South] = v.surf[North][nb[South]];
        if (place > 1) S[Bottom] = v.surf[Top][nb[Bottom]];

        if (r_.build(m_, cell, c, place) != CellBuild::Added || unstructuredArraysFull(m_)) return BlockBuild::Full;
      }
    }
  return BlockBuild::Done;
}

}  // namespace

CellColumn cellColumn(const Model& m, const ColumnRules& rules, int i, int j) {
  CellColumn c;
  c.i = i;
  c.j = j;
  c.n = m.NoCellsIJ(i, j);
  c.kLow = c.n > 0 ? rules.lowestLevel(c.n) : 0;
  return c;
}

BlockBuild buildColumnCells(Model& m, const Block& b, const ColumnRules& rules) {
  return BlockBuilder(m, b, rules).build();
}

void numberColumns(Model& m, const Block& b, const ColumnRules& rules, bool reversedJ) {
  GridTopology& t = m.grid;
  const int MaxK = m.ctl.MaxK;
  for (int jj = b.jstart; jj <= b.jend; ++jj) {
    const int j = reversedJ ? b.jend + b.jstart - jj : jj;
    for (int i = b.istart; i <= b.iend; ++i) {
      const CellColumn c = cellColumn(m, rules, i, j);
      if (c.n <= 0) continue;
      NV_ASSERT(c.kLow >= 1 && c.level(c.n) <= MaxK, "a column's cells lie on the levels 1..MaxK");
      if (c.kLow < 1 || c.level(c.n) > MaxK) continue;
      m.Zgrid(i, j, 0) = t.NoCells + 1;
      for (int place = 1; place <= c.n; ++place) m.CellIJK(i, j, c.level(place)) = ++t.NoCells;
    }
  }
}

void clearOutblockedColumns(Model& m, const Block& b) {
  const ControlVars& c = m.ctl;
  const int ni = static_cast<int>(m.NoCellsIJ.rows()), nj = static_cast<int>(m.NoCellsIJ.cols());
  const int records = std::min(c.NoOutblocked, static_cast<int>(c.Outblocked.size()) - 1);
  for (int r = 1; r <= records; ++r) {
    const OutblockedRec& o = c.Outblocked[r];
    for (int i = std::max(o.istart, 0); i <= std::min(o.iend, ni - 1); ++i)
      for (int j = std::max(o.jstart, 0); j <= std::min(o.jend, nj - 1); ++j) m.NoCellsIJ(i, j) = 0;
  }
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i)
      if (m.OutblockedIJ(i, j) == 1) m.NoCellsIJ(i, j) = 0;
}

int steepReduction(const Model& m, int i, int j, double size) {
  const int MaxK = m.ctl.MaxK;
  // The deepest corner: ties keep the first of (i, j), (i-1, j), (i, j-1), (i-1, j-1).
  static constexpr int order[4] = {3, 4, 2, 1};
  double dmax = 0.0, dmin = 0.0;
  int Lmax = 0, Lmin = 0, Ld = 0;
  for (int n = 0; n < 4; ++n) {
    const int q = order[n];
    const int pi = i + ColumnCornerDi[q], pj = j + ColumnCornerDj[q];
    const double d = m.Zgrid(pi, pj, MaxK) - m.Zgrid(pi, pj, 1);
    const int L = m.NoLevelsIJ(pi, pj);
    if (n == 0 || d > dmax) {
      dmax = d;
      Ld = L;
    }
    if (n == 0 || d < dmin) dmin = d;
    if (n == 0 || L > Lmax) Lmax = L;
    if (n == 0 || L < Lmin) Lmin = L;
  }
  const double q = dmax - size - dmin;
  if (!(q > 0.0) || !(dmax > 0.0) || Ld <= 0) return 0;
  const double lost = std::trunc(Ld * q / (dmax + Tiny));
  return static_cast<int>(std::min(lost, static_cast<double>(Lmax - Lmin)));
}

double shorterEdge(const Model& m, int i, int j) {
  auto edge = [&](int i2, int j2) { return std::hypot(m.Xgrid(i, j) - m.Xgrid(i2, j2), m.Ygrid(i, j) - m.Ygrid(i2, j2)); };
  return std::min(edge(i - 1, j), edge(i, j - 1));
}

int sameLevelPlace(const CellColumn& a, int place, const CellColumn& b) {
  const int p = a.level(place) - b.kLow + 1;
  return p >= 1 && p <= b.n ? p : 0;
}

int LevelTableRules::lowestLevel(int n) const { return m_.ctl.MaxK - n + 1; }

CornerLevels LevelTableRules::levels(const CellColumn& c, int q, int place) const {
  const int i = c.i + ColumnCornerDi[q], j = c.j + ColumnCornerDj[q], k = c.level(place);
  return {m_.Zgrid(i, j, k - 1), m_.Zgrid(i, j, k)};
}

int LevelTableRules::joined(const CellColumn& a, int /*side*/, int place, const CellColumn& b) const {
  return sameLevelPlace(a, place, b);
}

CellBuild LevelTableRules::build(Model& m, int cell, const CellColumn& c, int place) const {
  return fromNeighbours_ ? addCellFromNeighbours(m, cell, c.i, c.j, c.level(place)) : addCell(m, cell);
}

void planCorners(Model& m, int i, int j) {
  GridTopology& t = m.grid;
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + ColumnCornerDi[q], pj = j + ColumnCornerDj[q];
    t.BuildCornerX[q] = t.BuildCornerX[q + 4] = m.Xgrid(pi, pj);
    t.BuildCornerY[q] = t.BuildCornerY[q + 4] = m.Ygrid(pi, pj);
  }
}

}  // namespace nivra
