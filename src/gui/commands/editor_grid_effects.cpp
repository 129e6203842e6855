// What the block-sizing, circle-sector and surface commands do to the
// structured grid once their questions are answered.
#include <algorithm>
#include <cmath>

#include "gui/commands/editor_commands.h"
#include "gui/commands/editor_messages.h"
#include "grid/initial_bed.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra::gui {

namespace {

// Negative indices are rejected before the casts, which would turn them into huge unsigned values.
// The smaller extent of the two arrays counts, so a true result allows reading both.
bool onGrid(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < std::min(m.Xgrid.rows(), m.Ygrid.rows()) &&
         static_cast<size_t>(j) < std::min(m.Xgrid.cols(), m.Ygrid.cols());
}

}  // namespace

// ---- block sizing ----

std::string sizeBlock(Model& m, const BlockSizing& s, int linesI, int linesJ) {
  BlockTable& t = m.grid;
  if (s.block < 1 || s.block > BlockTable::MaxBlockNumber) return editor_text::NoRoomBlocks;
  const int previousEnd = s.block == 1 ? 0 : t.blocks[s.block - 1].jend;
  // The new limits are tried on a copy, so a refusal below leaves the table entry as it was.
  Block sized = t.blocks[s.block];
  setCreationValues(sized, 2, linesI, previousEnd + 2, previousEnd + linesJ, s.level, m.ctl.MaxK);
  // The grid kernels take a block whose grid points lie on the lines of G 1
  // (blockWithinGrid): the sizing takes no other.
  if (!blockWithinGrid(m, sized) || !onGrid(m, sized.iend, sized.jend)) return editor_text::BlockBeyondGrid;
  if (s.isNew) t.NoBlocks = s.block;
  // The block has to be in the table and selected before the grid kernels run, since they are
  // given only the model and no block number. The selection is cleared again at the end.
  m.view.SelectedBlock = s.block;
  Block& b = t.blocks[s.block];
  b = sized;
  // Corner order is low i and low j, low i and high j, high i and high j, high i and low j.
  // BlockCorners must hold its four points in this same order, or the block is laid out twisted.
  const int ci[4] = {b.istart - 1, b.istart - 1, b.iend, b.iend};
  const int cj[4] = {b.jstart - 1, b.jend, b.jend, b.jstart - 1};
  for (int k = 0; k < 4; ++k) {
    m.Xgrid(ci[k], cj[k]) = m.editor.BlockCorners[k].x;
    m.Ygrid(ci[k], cj[k]) = m.editor.BlockCorners[k].y;
  }
  interpolateBlockGrid(m);
  if (s.interior == BlockInterior::TransfiniteI)
    transfiniteI(m);
  else
    smoothBlock(m);
  setInitialBed(m, s.block);
  m.view.EditorMode = 0;
  m.view.SelectedBlock = 0;
  return {};
}

// ---- circle sector through the last two fixed points ----

namespace {

struct Chord {
  int i1, j1;       // P1, the lower index along the line
  bool alongI;      // the line runs along i (same j)
  int intervals;    // m, the index difference
};

// Reads the last two entries of a table counted from 1, so the caller must first have checked that
// there are at least two. Points (7,4) and (3,4) give start (3,4), alongI true and 4 intervals,
// whichever was picked first. The same point twice, a diagonal pair or an end outside the grid
// gives false.
bool chordOf(const Model& m, Chord& ch) {
  const ControlVars& c = m.ctl;
  const int n = c.NoMovePoints;
  const int ia = c.NoMovePointI[n - 1], ja = c.NoMovePointJ[n - 1];
  const int ib = c.NoMovePointI[n], jb = c.NoMovePointJ[n];
  if (ja == jb && ia != ib) {
    ch = {std::min(ia, ib), ja, true, std::abs(ia - ib)};
  } else if (ia == ib && ja != jb) {
    ch = {ia, std::min(ja, jb), false, std::abs(ja - jb)};
  } else {
    return false;
  }
  const int i2 = ch.alongI ? ch.i1 + ch.intervals : ch.i1, j2 = ch.alongI ? ch.j1 : ch.j1 + ch.intervals;
  return onGrid(m, ch.i1, ch.j1) && onGrid(m, i2, j2);
}

}  // namespace

std::string circleSectorThroughFixedPoints(Model& m, double value, bool fixedPoints) {
  ControlVars& c = m.ctl;
  EditorRecords& e = m.editor;
  const bool leftCentre = value >= 0;
  e.SectorFixedPoints = fixedPoints ? 1 : 0;
  e.SectorRadius = std::abs(value);
  Chord ch{};
  if (c.NoMovePoints < 2 || c.NoMovePoints > ControlVars::MovePointsMax) {
    m.view.EditorMode = 10;
    return editor_text::TwoFixedPoints;
  }
  if (!chordOf(m, ch)) {
    m.view.EditorMode = 10;
    return editor_text::SameLine;
  }
  // Only the points between the ends are added: 4 intervals give 3, neighbouring points give none.
  // The room is checked before any grid point moves.
  const int added = ch.intervals - 1;
  if (fixedPoints && added > 0 && c.NoMovePoints + added > ControlVars::MovePointsMax)
    return editor_text::NoRoomFixedPoints;
  auto at = [&](int k, int& i, int& j) {
    i = ch.alongI ? ch.i1 + k : ch.i1;
    j = ch.alongI ? ch.j1 : ch.j1 + k;
  };
  int i2, j2;
  at(ch.intervals, i2, j2);
  const double x1 = m.Xgrid(ch.i1, ch.j1), y1 = m.Ygrid(ch.i1, ch.j1);
  const double dx = m.Xgrid(i2, j2) - x1, dy = m.Ygrid(i2, j2) - y1;
  const double Mx = x1 + 0.5 * dx, My = y1 + 0.5 * dy;
  // The tiny term keeps the chord above zero when both ends coincide, as it is a divisor below.
  const double chord = std::sqrt(dx * dx + 1e-30 + dy * dy), half = chord / 2;
  // A circle through both ends needs a radius of at least half the chord. A smaller one, zero
  // included, is raised to that, which gives a half circle and keeps the root below real.
  const double R = std::max(e.SectorRadius, half);
  e.SectorRadius = R;
  const double rise = std::sqrt(R * R - half * half);
  // The centre lies at distance rise from the chord's midpoint, square to the chord. From (0,0) to
  // (6,0) with value 5, half is 3 and rise is 4, so the centre is (3,4); with -5 it is (3,-4).
  const double Cx = leftCentre ? Mx - dy * rise / chord : Mx + dy * rise / chord;
  const double Cy = leftCentre ? My + dx * rise / chord : My - dx * rise / chord;
  // atan covers only the right half plane, so the next two lines move the angle of P1 to its true
  // quadrant. In the example P1 lies at (-3,-4) from the centre: atan gives 0.927, and adding pi
  // makes it 4.069.
  double t0 = std::atan((y1 - Cy) / (x1 + 1e-20 - Cx));
  if (y1 - Cy < 0 && x1 - Cx > 0) t0 += 2.0 * PiTenDigits;
  if (x1 - Cx < 0) t0 += PiTenDigits;
  // Half the angle the arc spans, at most a quarter turn, hence the shorter arc. The cap at 1
  // keeps rounding from pushing asin out of its domain when R equals half the chord.
  const double a = std::asin(std::min(1.0, chord / (R + 1e-30 + R)));
  const double delta = (leftCentre ? 1 : -1) * 2 * a / (ch.intervals + 1e-30);
  // Both ends are left out and keep their exact coordinates; the points between are spaced by
  // equal angles.
  for (int k = 1; k <= ch.intervals - 1; ++k) {
    int i, j;
    at(k, i, j);
    m.Xgrid(i, j) = R * std::cos(t0 + k * delta) + Cx;
    m.Ygrid(i, j) = R * std::sin(t0 + k * delta) + Cy;
    if (fixedPoints) {
      // Raised before use because entries count from 1. A repeated command then starts from the
      // two newest entries, not from the original pair.
      ++c.NoMovePoints;
      c.NoMovePointI[c.NoMovePoints] = i;
      c.NoMovePointJ[c.NoMovePoints] = j;
    }
  }
  return {};
}

// ---- Generate > Surface ----

namespace {

// The level of the plane through the triangle (a, b, d) at (x, y), when
// the point lies strictly inside it (either orientation).
bool planeLevel(const EditorRecords::SurfacePoint& p1, const EditorRecords::SurfacePoint& p2,
                const EditorRecords::SurfacePoint& p3, double x, double y, double& z) {
  // Each product tells on which side of an edge the point lies. All three must share a sign, so a
  // point exactly on an edge counts as outside.
  const double c1 = (y - p1.y) * (p2.x - p1.x) - (x - p1.x) * (p2.y - p1.y);
  const double c2 = (y - p2.y) * (p3.x - p2.x) - (x - p2.x) * (p3.y - p2.y);
  const double c3 = (y - p3.y) * (p1.x - p3.x) - (x - p3.x) * (p1.y - p3.y);
  if (!(c1 * c2 > 0 && c2 * c3 > 0)) return false;
  // A, B and C are the components of the plane's normal. For levels 1, 2 and 3 at (0,0), (1,0) and
  // (0,1) they are -1, -2 and 1, so the level is 1 + x + 2y, or 1.75 at (0.25, 0.25).
  const double A = (p1.y - p2.y) * (p1.level - p3.level) - (p1.y - p3.y) * (p1.level - p2.level);
  const double B = (p1.level - p2.level) * (p1.x - p3.x) - (p1.level - p3.level) * (p1.x - p2.x);
  const double C = (p1.y - p3.y) * (p1.x - p2.x) - (p1.x - p3.x) * (p1.y - p2.y);
  z = (p1.level * C - (x - p1.x) * A - (y - p1.y) * B) / (C + 1e-20);
  return true;
}

}  // namespace

void generateSurface(Model& m) {
  const int n = std::min(m.view.SurfacePointCount, EditorRecords::MaxSurfacePoints);
  const auto& s = m.editor.SurfacePoints;
  const int K = m.ctl.MaxK;
  // Both K and K + 1 are written below, so the level array must reach K + 1.
  if (m.Zgrid.null() || K < 0 || static_cast<size_t>(K) + 1 >= m.Zgrid.extent(2)) return;
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  for (int b = 1; b <= blocks; ++b) {
    const Block& B = m.grid.blocks[b];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j) {
        if (!onGrid(m, i, j) || static_cast<size_t>(i) >= m.Zgrid.extent(0) || static_cast<size_t>(j) >= m.Zgrid.extent(1))
          continue;
        const double x = m.Xgrid(i, j), y = m.Ygrid(i, j);
        // Successive points share edges: five points give triangles 1-2-3, 2-3-4 and 3-4-5. The
        // search does not stop at a hit, so where triangles overlap the last one sets the level; a
        // point in none keeps its level.
        for (int t = 1; t <= n - 2; ++t) {
          double z = 0.0;
          if (!planeLevel(s[t], s[t + 1], s[t + 2], x, y, z)) continue;
          m.Zgrid(i, j, K) = z;
          m.Zgrid(i, j, K + 1) = z;
        }
      }
  }
}

}  // namespace nivra::gui
