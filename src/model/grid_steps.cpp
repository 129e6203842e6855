// Steps along the grid lines across the joins of blocks, the faces of a
// join, the first cell of a cross-section, and the cross-sections along
// the reach.
#include "model/grid_steps.h"

#include <algorithm>

#include "model/model.h"

namespace nivra {

GridStep stepAlongGrid(const Model& m, int block, GridPoint p, int di, int dj, int into) {
  if (block > 0 && (into == 0 || into == block) && holdsPoint(m.grid.blocks[block], p.i + di, p.j + dj))
    return {p, {p.i + di, p.j + dj}, block};
  const JoinedCopies copies = joinedCopies(m, p.i, p.j);
  for (int k = 0; k < copies.n; ++k) {
    const GridPoint c = copies.at[k];
    const int b = blockOfPoint(m, c.i, c.j);
    if (b > 0 && (into == 0 || into == b) && holdsPoint(m.grid.blocks[b], c.i + di, c.j + dj))
      return {c, {c.i + di, c.j + dj}, b};
  }
  return {};
}

GridCell cellBeside(const Model& m, int block, int i, int j, int di, int dj) {
  if (block <= 0 || block > BlockTable::MaxBlockNumber) return {};
  const Block& b = m.grid.blocks[block];
  const int ni = i + di, nj = j + dj;
  if (ni >= b.istart && ni <= b.iend && nj >= b.jstart && nj <= b.jend) return {ni, nj, block};
  // The edge the two cells share, from its two grid points.
  const int ei = di > 0 ? i : i - 1, ej = dj > 0 ? j : j - 1;
  const GridPoint p{ei, ej}, q{di != 0 ? ei : ei + 1, dj != 0 ? ej : ej + 1};
  // Both steps into one block: where three blocks meet at an end of the
  // edge, that end steps into two of them, the other end into one.
  GridStep a = stepAlongGrid(m, block, p, di, dj), c = stepAlongGrid(m, block, q, di, dj, a.block);
  if (c.block == 0) c = stepAlongGrid(m, block, q, di, dj), a = stepAlongGrid(m, block, p, di, dj, c.block);
  if (a.block == 0 || a.block != c.block || a.block == block) return {};
  // The four corners of the cell across: it is the one whose highest corner is theirs.
  const int hi = std::max({a.from.i, a.to.i, c.from.i, c.to.i}), lo = std::min({a.from.i, a.to.i, c.from.i, c.to.i});
  const int hj = std::max({a.from.j, a.to.j, c.from.j, c.to.j}), lj = std::min({a.from.j, a.to.j, c.from.j, c.to.j});
  const Block& across = m.grid.blocks[a.block];
  if (hi - lo != 1 || hj - lj != 1 || hi < across.istart || hi > across.iend || hj < across.jstart || hj > across.jend)
    return {};
  return {hi, hj, a.block};
}

int twinFace(const Model& m, int c, int d) {
  const MeshView& v = m.mesh;
  if (!v.isCell(c) || d < MeshView::South || d > MeshView::West) return 0;
  const int s = v.surf[d][c], n = v.nbr[d][c];
  if (!v.isSurface(s) || !v.isCell(n)) return 0;
  const int back = sideFacing(v, n, c, d), t = v.surf[back][n];
  if (t == s || !v.isSurface(t) || v.nbr[back][n] != c) return 0;
  const bool sameCells = (v.fcell1[t] == c && v.fcell2[t] == n) || (v.fcell1[t] == n && v.fcell2[t] == c);
  return sameCells ? t : 0;
}

namespace {

// The grid lines of all blocks in one direction: j (across) or i (along).
int linesOfAllBlocks(const Model& m, int Block::*first, int Block::*last) {
  int lines = 0;
  for (int k = 1; k <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); ++k)
    lines += std::max(m.grid.blocks[k].*last - m.grid.blocks[k].*first + 1, 0);
  return lines;
}

}  // namespace

int mostCellsOfSection(const Model& m) { return linesOfAllBlocks(m, &Block::jstart, &Block::jend); }

GridCell firstCellOfSection(const Model& m, int block, int i, int j) {
  GridCell first{i, j, block};
  int steps = mostCellsOfSection(m);
  for (GridCell c = cellBeside(m, block, i, j, 0, -1); c.block != 0 && steps-- > 0;
       c = cellBeside(m, c.block, c.i, c.j, 0, -1))
    first = c;
  return first;
}

GridCell sectionBeside(const Model& m, GridCell first, int di) {
  // The first cell of the section that has a cell beside it: where the
  // reach narrows or widens at a join, the bank cells may have none.
  int steps = mostCellsOfSection(m);
  for (GridCell c = first; c.block != 0 && steps-- > 0; c = cellBeside(m, c.block, c.i, c.j, 0, 1))
    if (const GridCell next = cellBeside(m, c.block, c.i, c.j, di, 0); next.block != 0)
      return firstCellOfSection(m, next.block, next.i, next.j);
  return {};
}

int mostSectionsOfReach(const Model& m) { return linesOfAllBlocks(m, &Block::istart, &Block::iend); }

GridCell firstSectionOfReach(const Model& m, int block, int i, int j) {
  GridCell first = firstCellOfSection(m, block, i, j);
  int steps = mostSectionsOfReach(m);
  for (GridCell s = sectionBeside(m, first, -1); s.block != 0 && steps-- > 0; s = sectionBeside(m, s, -1)) first = s;
  return first;
}

}  // namespace nivra
