// The sediment block of slide and groundwater runs: a copy of block b's plan
// grid placed beyond it in j, whose columns reach from the non-erodible
// level up to block b's bed. Each column holds one layer cell below the
// slide level and the cells of the slide body above it; nothing passes
// between the two at the slide level.
//
// The slide level of every grid point is kept in plane 5 of BedIJ, at the
// extra block's point and at block b's point, so the next build reads it
// back; the slide computation leaves the levels of the previous grid's
// columns in Bthixolevel and SlideColumnMap, reached through BcellIJ.
//
// The filled form (F 289 value 2) places the same block behind whatever was
// generated last and fills each column from the non-erodible level to the
// bed with the cells of the main grid algorithm, without a layer cell.
#include <algorithm>
#include <cmath>

#include "grid/cells.h"
#include "grid/column_cells.h"
#include "grid/generation.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

constexpr int SlidePlane = 5, HardPlane = 3, DiagnosticPlane = 7;

class ExtraBlockBuilder {
 public:
  ExtraBlockBuilder(Model& m, int b)
      : m_(m), MaxK_(m.ctl.MaxK), src_(m.grid.blocks[b]), x_(m.grid.blocks[b + 1]),
        D_(src_.jend - src_.jstart + 3), body_(m, {.mode = 0}) {}

  // Layer cells and slide body.
  void placeBlock(int b);
  void slideLevels();
  void copyPoints(bool filled);
  void levelsAndCounts();
  void number();
  int build();
  // The filled form.
  void placeFilledBlock(int b);
  void filledSlideLevels();
  int buildFilled();

 private:
  double& slide(int i, int j) { return m_.BedIJ(SlidePlane, i, j); }
  double top(int i, int j) const { return m_.Zgrid(i, j, MaxK_); }
  double bottom(int i, int j) const { return m_.Zgrid(i, j, 1); }
  // The column number of the present column tables at (i, j), 0 for none.
  int column(int i, int j) const {
    const int col = m_.BcellIJ(i, j);
    return col > 0 && static_cast<size_t>(col) < m_.SlideColumnMap.size() ? col : 0;
  }
  double slideOf(int col) const {
    return static_cast<size_t>(col) < m_.Bthixolevel.size() ? m_.Bthixolevel[col] : 0.0;
  }
  // Mean slide level of the present columns around grid point (i, j), with
  // how many of them lie in a slide; `withBottom` counts only columns that
  // hold cells.
  double meanAround(int i, int j, int& inSlide, bool withBottom) const;
  bool edge(int i, int j, int side) const {
    return (side == 1 && j == x_.jstart) || (side == 2 && i == x_.iend) || (side == 3 && j == x_.jend) ||
           (side == 4 && i == x_.istart);
  }
  int layerCell(int i, int j) const { return m_.CellIJK(i, j, 2); }
  // Start ranges after the present counts; the block counted in.
  void place(int b);
  // Cell count of every column: the largest level count of its corners
  // minus 1 (at most `most`), none where outblocked.
  void countCells(int most);
  int addLayerCell(int i, int j);
  int addBodyCell(const CellColumn& c, int place);
  int checked(int cell);

  Model& m_;
  const int MaxK_;
  const Block& src_;
  Block& x_;
  const int D_;
  MainColumnRules body_;  // the joins of the slide body: those of the main algorithm
};

void ExtraBlockBuilder::placeBlock(int b) {
  GridState& g = m_.grid;
  g.NoCells = src_.cellend;
  g.NoSurfaces = src_.surfend;
  g.NoPoints = src_.pointend;
  place(b);
  if (b + 1 < static_cast<int>(m_.ctl.G26List.size())) m_.ctl.G26List[b + 1] = 0;
}

// The filled block follows whatever the generator made last.
void ExtraBlockBuilder::placeFilledBlock(int b) { place(b); }

void ExtraBlockBuilder::place(int b) {
  GridState& g = m_.grid;
  if (x_.extra != 1) g.NoColumns = 0;  // the column tables are numbered anew, the extra block included
  // Counted on every build: the generator has dropped the block of the
  // previous grid from NoBlocks.
  g.NoBlocks = b + 1;
  const BlockPlace place = extraBlockPlace(src_);
  x_.istart = place.istart;
  x_.iend = place.iend;
  x_.jstart = place.jstart;
  x_.jend = place.jend;
  x_.cellstart = g.NoCells + 1;
  x_.surfstart = g.NoSurfaces + 1;
  x_.pointstart = g.NoPoints + 1;
  x_.extra = 1;
}

double ExtraBlockBuilder::meanAround(int i, int j, int& inSlide, bool withBottom) const {
  double sum = 0.0;
  int present = 0;
  inSlide = 0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int col = column(i + di, j + dj);
      if (col == 0) continue;
      if (withBottom && (m_.Bcellt.null() || static_cast<size_t>(col) >= m_.Bcellt.size() || m_.Bcellt[col] < 1))
        continue;
      sum += slideOf(col);
      ++present;
      if (m_.SlideColumnMap[col] >= 1) ++inSlide;
    }
  return sum / (present + Tiny);
}

void ExtraBlockBuilder::slideLevels() {
  const int i0 = src_.istart, i1 = src_.iend, j0 = src_.jstart, j1 = src_.jend;
  const int jFirst = j1 + 2, jLast = 2 * j1 - j0 + 3;
  int inSlide = 0;
  if (i0 == i1 || j0 == j1) {
    for (int j = jFirst; j <= jLast; ++j)
      for (int i = i0 - 1; i <= i1; ++i) slide(i, j) = meanAround(i, j, inSlide, false);
    return;
  }
  for (int j = jFirst; j <= jLast; ++j)
    for (int i = i0; i <= i1 - 1; ++i) {
      const double mean = meanAround(i, j, inSlide, false);
      const double level = inSlide > 2 ? mean : bottom(i, j - D_);
      slide(i, j) = std::max(level, m_.BedIJ(HardPlane, i, j - D_));
    }
  for (int j : {jFirst, jLast})
    for (int i = i0 - 1; i <= i1; ++i) slide(i, j) = std::max(slide(i, j), m_.BedIJ(HardPlane, i, j - D_));
  for (int j = j1 + 3; j <= jLast; ++j)
    for (int i : {i0 - 1, i1}) slide(i, j) = std::max(bottom(i, j - D_), m_.BedIJ(HardPlane, i, j));
}

// Block b's plan grid into the extra block; each extra column's top is
// block b's bed, and its slide level at most that. The layered form puts
// the bottom at least 1 mm below the slide level and copies the
// non-erodible level to the extra point; the filled form puts the bottom
// at the non-erodible level and leaves the levels of the first build alone.
void ExtraBlockBuilder::copyPoints(bool filled) {
  const bool first = !filled && m_.grid.ExtraBlockBuilt == 0;
  for (int j = src_.jstart - 1; j <= src_.jend; ++j)
    for (int i = src_.istart - 1; i <= src_.iend; ++i) {
      const int jx = j + D_;
      m_.Xgrid(i, jx) = m_.Xgrid(i, j);
      m_.Ygrid(i, jx) = m_.Ygrid(i, j);
      const double bed = bottom(i, j);
      m_.Zgrid(i, jx, MaxK_) = bed;
      const double level = first ? bed : std::min(slide(i, jx), bed);
      slide(i, jx) = slide(i, j) = level;
      if (filled) {
        m_.Zgrid(i, jx, 1) = m_.BedIJ(HardPlane, i, j);
        continue;
      }
      m_.Zgrid(i, jx, 1) = std::min(m_.BedIJ(HardPlane, i, j), level - 0.001);
      m_.BedIJ(HardPlane, i, jx) = m_.BedIJ(HardPlane, i, j);
      if (first) m_.BedIJ(DiagnosticPlane, i, jx) = m_.BedIJ(DiagnosticPlane, i, j) = 0.0;
    }
  if (!filled) m_.grid.ExtraBlockBuilt = 1;
}

void ExtraBlockBuilder::levelsAndCounts() {
  const ControlVars& c = m_.ctl;
  const double upper = MaxK_ - 3;
  for (int j = x_.jstart - 1; j <= x_.jend; ++j)
    for (int i = x_.istart - 1; i <= x_.iend; ++i) {
      for (int k = 1; k <= MaxK_; ++k) m_.CellIJK(i, j, k) = 0;
      const double h = top(i, j) - slide(i, j);
      int levels;
      if (c.SlideMode == 3) {
        levels = h > c.MinDepth2 ? 2 : 1;
      } else if (h < c.MinDepth2) {
        levels = 1;
      } else {
        const double x = std::pow(std::max(h * c.DepthScale / (m_.grid.MaxDepth + 1e-10), 0.0), c.LevelExponent);
        levels = static_cast<int>(std::trunc(std::max(std::min(x * upper, upper), 2.0))) + 2;
      }
      m_.NoLevelsIJ(i, j) = levels;
    }
  countCells(MaxK_ - 2);  // levels 3..MaxK: the layer cell holds level 2
  for (int j = x_.jstart; j <= x_.jend; ++j)
    for (int i = x_.istart; i <= x_.iend; ++i) m_.ColumnFlag2(i, j) = m_.OutblockedIJ(i, j) == 1 ? 0 : 1;
  columnWetDryHelper(m_, x_.istart, x_.iend, x_.jstart, x_.jend);
}

void ExtraBlockBuilder::countCells(int most) {
  for (int j = x_.jstart; j <= x_.jend; ++j)
    for (int i = x_.istart; i <= x_.iend; ++i) {
      int largest = 0;
      for (int q = 1; q <= 4; ++q)
        largest = std::max(largest, m_.NoLevelsIJ(i + ColumnCornerDi[q], j + ColumnCornerDj[q]));
      m_.NoCellsIJ(i, j) = m_.OutblockedIJ(i, j) == 1 ? 0 : std::clamp(largest - 1, 0, most);
    }
}

void ExtraBlockBuilder::number() {
  GridState& g = m_.grid;
  auto layer = [&](int i, int j) {
    // An outblocked column has no layer cell: its neighbours see a wall.
    if (m_.ColumnFlag2(i, j) != 1) return;
    m_.CellIJK(i, j, 2) = ++g.NoCells;
    m_.Zgrid(i, j, 0) = g.NoCells;
  };
  auto upper = [&](int i, int j) {
    const int n = m_.NoCellsIJ(i, j);
    for (int k = MaxK_ - n + 1; k <= MaxK_; ++k) m_.CellIJK(i, j, k) = ++g.NoCells;
  };
  const bool layersFirst = m_.ctl.SlideBlockOffset != 0;
  for (int j = x_.jstart; j <= x_.jend; ++j)
    for (int i = x_.istart; i <= x_.iend; ++i) {
      layer(i, j);
      if (!layersFirst) upper(i, j);
    }
  if (layersFirst)
    for (int j = x_.jstart; j <= x_.jend; ++j)
      for (int i = x_.istart; i <= x_.iend; ++i) upper(i, j);
}

int ExtraBlockBuilder::checked(int cell) {
  const CellBuild r = addCell(m_, cell);
  return r != CellBuild::Added || unstructuredArraysFull(m_) ? capacityOverflow(m_) : 0;
}

// The layer cell from the bottom of the column up to the slide level; its
// lateral neighbours are the layer cells beside it.
int ExtraBlockBuilder::addLayerCell(int i, int j) {
  GridState& g = m_.grid;
  planCorners(m_, i, j);
  for (int q = 1; q <= 4; ++q) {
    const int pi = i + ColumnCornerDi[q], pj = j + ColumnCornerDj[q];
    g.BuildCornerZ[q] = bottom(pi, pj);
    g.BuildCornerZ[q + 4] = slide(pi, pj);
  }
  auto& nb = g.BuildNeighbour;
  for (int side = 1; side <= 4; ++side)
    nb[side] = edge(i, j, side) ? 0 : layerCell(i + SideDi[side], j + SideDj[side]);
  nb[5] = nb[6] = 0;  // the slide body above is joined after it is built
  auto& S = g.BuildSurface;
  S.fill(0);
  const MeshView& v = m_.mesh;  // the faces the cells beside it already made
  if (nb[West] != 0) S[West] = v.surf[East][nb[West]];
  if (nb[South] != 0) S[South] = v.surf[North][nb[South]];
  return checked(layerCell(i, j));
}

// A cell of the slide body: the corner levels of the main algorithm between
// the slide level and block b's bed, the joins of the main algorithm with
// the bodies beside it.
int ExtraBlockBuilder::addBodyCell(const CellColumn& c, int place) {
  GridState& g = m_.grid;
  const int k = c.level(place);
  planCorners(m_, c.i, c.j);
  for (int q = 1; q <= 4; ++q) {
    const int pi = c.i + ColumnCornerDi[q], pj = c.j + ColumnCornerDj[q];
    const double parts = m_.NoLevelsIJ(pi, pj) - 1 + 1e-10;
    const double cap = 1.0 - 1.0 / parts;
    double tBottom = (MaxK_ + 1 - k) / parts, tTop = std::min((MaxK_ - k) / parts, cap);
    if (place > 1) tBottom = std::min(tBottom, cap);
    const double B = slide(pi, pj), s = top(pi, pj);
    g.BuildCornerZ[q] = depthLevel(tBottom, B, B, s);
    g.BuildCornerZ[q + 4] = depthLevel(tTop, B, B, s);
  }
  auto& nb = g.BuildNeighbour;
  for (int side = 1; side <= 4; ++side) {
    nb[side] = 0;
    if (edge(c.i, c.j, side)) continue;
    const CellColumn b = cellColumn(m_, body_, c.i + SideDi[side], c.j + SideDj[side]);
    if (b.n <= 0) continue;
    const int p = body_.joined(c, side, place, b);
    if (p >= 1 && p <= b.n) nb[side] = m_.CellIJK(b.i, b.j, b.level(p));
  }
  nb[5] = place > 1 ? m_.CellIJK(c.i, c.j, k - 1) : 0;
  nb[6] = place < c.n ? m_.CellIJK(c.i, c.j, k + 1) : 0;
  auto& S = g.BuildSurface;
  S.fill(0);
  const MeshView& v = m_.mesh;  // the faces the cells beside and below it already made
  if (nb[West] != 0) S[West] = v.surf[East][nb[West]];
  if (nb[South] != 0) S[South] = v.surf[North][nb[South]];
  if (nb[Bottom] != 0) S[Bottom] = v.surf[Top][nb[Bottom]];
  return checked(m_.CellIJK(c.i, c.j, k));
}

int ExtraBlockBuilder::build() {
  for (int j = x_.jstart; j <= x_.jend; ++j)
    for (int i = x_.istart; i <= x_.iend; ++i) {
      const CellColumn c = cellColumn(m_, body_, i, j);
      const bool layer = m_.ColumnFlag2(i, j) == 1 && layerCell(i, j) != 0;
      if (!layer && c.n <= 0) continue;
      if (layer)
        if (const int r = addLayerCell(i, j); r != 0) return r;
      for (int place = 1; place <= c.n; ++place)
        if (const int r = addBodyCell(c, place); r != 0) return r;
      // The walk upwards leads from the layer cell into the body, while the
      // body's lowest cell has its own face at the slide level and no
      // bottom neighbour: nothing flows between them.
      if (layer && c.n > 0) m_.mesh.nbr[Top][layerCell(i, j)] = m_.CellIJK(i, j, c.level(1));
    }
  return 0;
}

// ---- the filled block ----

// The mean slide level of the columns around each grid point that held
// cells in the previous grid, 0 where none did.
void ExtraBlockBuilder::filledSlideLevels() {
  const int jFirst = src_.jend + 2, jLast = 2 * src_.jend - src_.jstart + 3;
  int inSlide = 0;
  for (int j = jFirst; j <= jLast; ++j)
    for (int i = src_.istart - 1; i <= src_.iend; ++i) slide(i, j) = meanAround(i, j, inSlide, true);
}

// The levels and cells of the main algorithm over the whole thickness of
// each column.
int ExtraBlockBuilder::buildFilled() {
  const ControlVars& c = m_.ctl;
  levelsPerColumn(m_, x_.istart, x_.iend, x_.jstart, x_.jend, c.DepthScale / (m_.grid.MaxDepth + 1e-10));
  countCells(MaxK_ - 1);
  numberColumns(m_, x_, body_, false);
  return buildColumnCells(m_, x_, body_) == BlockBuild::Full ? capacityOverflow(m_) : 0;
}

// Whether the arrays a sediment block reads and writes exist.
bool sedimentBlockArrays(const Model& m, int b) {
  return b >= 1 && b + 1 <= BlockTable::MaxBlockNumber && !m.BedIJ.null() && m.BedIJ.extent(0) > DiagnosticPlane &&
         !m.ColumnFlag2.null() && !m.NoLevelsIJ.null() && !m.NoCellsIJ.null() && !m.BcellIJ.null() &&
         !m.SlideColumnMap.null() && !m.OutblockedIJ.null();
}

void checkBlockFitsGrid(Model& m, const Block& x) {
  if (x.jend >= m.ctl.MaxJ)
    fatal(m.log, -44, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
}

// The end ranges of the finished block.
void closeBlock(GridState& g, Block& x) {
  x.cellend = g.NoCells;
  x.surfend = g.NoSurfaces;
  x.pointend = g.NoPoints;
}

}  // namespace

int buildExtraBlockAlt(Model& m, int b) {
  if (!sedimentBlockArrays(m, b)) return -1;  // the arrays of a slide or groundwater run are missing: no grid
  ExtraBlockBuilder x(m, b);
  x.placeFilledBlock(b);
  checkBlockFitsGrid(m, m.grid.blocks[b + 1]);
  x.filledSlideLevels();
  x.copyPoints(true);
  if (const int r = x.buildFilled(); r != 0) return r;
  closeBlock(m.grid, m.grid.blocks[b + 1]);
  return 0;
}

int buildExtraBlock(Model& m, int b) {
  GridState& g = m.grid;
  if (!sedimentBlockArrays(m, b)) return -1;  // the arrays of a slide or groundwater run are missing: no grid
  ExtraBlockBuilder x(m, b);
  x.placeBlock(b);
  checkBlockFitsGrid(m, g.blocks[b + 1]);
  x.slideLevels();
  x.copyPoints(false);
  x.levelsAndCounts();
  x.number();
  if (const int r = x.build(); r != 0) return r;
  closeBlock(g, g.blocks[b + 1]);
  m.services.ComputeRange(m);
  return 0;
}

}  // namespace nivra
