// Water-level reference cells: the cells of G 6 / G 62 become grid columns
// (iPres, jPres and RefI2, RefJ2) once a grid is in place, and the first and
// second reference cells are checked against the discharge groups that must
// hold them.
//
// Every cell, surface and grid position read here comes from input (the
// control file, the grid files): each is checked against the counts and the
// array lengths before it is used as an index.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "grid/bed.h"
#include "model/model.h"

namespace nivra {

namespace {

// A partitioned run reads its own part of the grid: the reference cells of
// the whole river then name no cell of it.
bool partitioned(const Model& m) { return m.ctl.MpiBlocks > 0 && m.flags.MpiPartitionRun == 0; }

// The highest cell number that names a cell of the present grid and of the
// vertical links (0 when there is no grid).
int lastLinkedCell(const Model& m) {
  if (m.Ccellb.null()) return 0;
  const long long held = static_cast<long long>(m.Ccellb.size()) - 1;
  return static_cast<int>(std::clamp<long long>(m.grid.NoCells, 0, held));
}

// The bottom cell of column (i, j) as the generator stores it, or -1 for a
// position outside the structured arrays.
int bottomCellAt(const Model& m, int i, int j) {
  if (m.Zgrid.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= m.Zgrid.extent(0) ||
      static_cast<size_t>(j) >= m.Zgrid.extent(1))
    return -1;
  return static_cast<int>(m.Zgrid(i, j, 0));
}

struct Column {
  int i = 0, j = 0;
};

// The column i = 1..MaxI (outer), j = 1..MaxJ (inner) whose bottom cell is
// `cell`; i = 0 when there is none.
Column columnOfBottomCell(const Model& m, int cell) {
  if (m.Zgrid.null()) return {};
  const int lastI = std::min<long long>(m.ctl.MaxI, static_cast<long long>(m.Zgrid.extent(0)) - 1);
  const int lastJ = std::min<long long>(m.ctl.MaxJ, static_cast<long long>(m.Zgrid.extent(1)) - 1);
  for (int i = 1; i <= lastI; ++i)
    for (int j = 1; j <= lastJ; ++j)
      if (static_cast<int>(m.Zgrid(i, j, 0)) == cell) return {i, j};
  return {};
}

// Replaces a reference cell by the lowest cell of its column and finds that
// column. A cell number that names no cell of the grid is not walked: it is
// not found.
Column referenceColumn(const Model& m, int& cell) {
  if (cell < 1 || cell > lastLinkedCell(m)) return {};
  cell = columnBottom(m.mesh, cell);
  return columnOfBottomCell(m, cell);
}

bool pointInArrays(const Model& m, int i, int j) {
  return !m.Xgrid.null() && !m.Ygrid.null() && i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Xgrid.rows() &&
         static_cast<size_t>(j) < m.Xgrid.cols() && static_cast<size_t>(i) < m.Ygrid.rows() &&
         static_cast<size_t>(j) < m.Ygrid.cols();
}

// Locates the first reference cell from the polyline of discharge group g:
// the point P = slot n + 2 (n = xyno / 3) is the midpoint of one side
// segment of a block, and the column inside the block at that segment is
// the reference column. Leaves iPres, jPres and RefCellGroup alone when no
// segment matches.
void referenceFromPolyline(Model& m, int g) {
  if (g < 1 || static_cast<size_t>(g) >= m.flow.groups.size()) return;  // no such group: no polyline
  const DischargeGroup& group = m.flow.groups[g];
  // Both points the rule uses must lie on the polyline: with three points
  // or fewer the second of them (slot n + 3) is not one of its points.
  const long long held = static_cast<long long>(std::min(group.xPoint.size(), group.yPoint.size())) - 1;
  const int n = group.xyno / 3;
  if (group.xyno < 1 || n + 3 > group.xyno || n + 3 > held) return;
  const double px = group.xPoint[n + 2], py = group.yPoint[n + 2];
  const double tol =
      (std::fabs(group.xPoint[n + 2] - group.xPoint[n + 3]) + std::fabs(group.yPoint[n + 2] - group.yPoint[n + 3])) *
      1e-4;

  // Whether the midpoint of segment (i1, j1)-(i2, j2) lies within tol of P
  // in x and in y, and the column (ci, cj) has a place in the arrays.
  auto matches = [&](int i1, int j1, int i2, int j2, int ci, int cj) {
    if (!pointInArrays(m, i1, j1) || !pointInArrays(m, i2, j2) || bottomCellAt(m, ci, cj) < 0) return false;
    const double mx = 0.5 * (m.Xgrid(i1, j1) + m.Xgrid(i2, j2));
    const double my = 0.5 * (m.Ygrid(i1, j1) + m.Ygrid(i2, j2));
    return std::fabs(mx - px) < tol && std::fabs(my - py) < tol;
  };
  auto take = [&](int ci, int cj) {
    m.ctl.iPres = ci;
    m.ctl.jPres = cj;
    m.ctl.RefCellGroup = bottomCellAt(m, ci, cj);
  };

  const int blocks = std::clamp(m.grid.NoBlocks, 0, BlockTable::MaxBlockNumber);
  for (int b = 1; b <= blocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.option3 != 1) continue;
    // The east line i = iend and the line i = istart, segments along j.
    for (int j = blk.jstart; j <= blk.jend; ++j)
      if (matches(blk.iend, j - 1, blk.iend, j, blk.iend, j)) {
        take(blk.iend, j);
        break;
      }
    for (int j = blk.jstart; j <= blk.jend; ++j)
      if (matches(blk.istart, j - 1, blk.istart, j, blk.istart + 1, j)) {
        take(blk.istart + 1, j);
        break;
      }
    // The north line j = jend and the line j = jstart, segments along i.
    for (int i = blk.istart; i <= blk.iend; ++i)
      if (matches(i - 1, blk.jend, i, blk.jend, i, blk.jend)) {
        take(i, blk.jend);
        break;
      }
    for (int i = blk.istart; i <= blk.iend; ++i)
      if (matches(i - 1, blk.jstart, i, blk.jstart, i, blk.jstart + 1)) {
        take(i, blk.jstart + 1);
        break;
      }
  }
}

// Whether `cell` is the cell of one of the surfaces of discharge group g
// (Fcell1, or Fcell2 where Fcell1 is 0). A group without surfaces, or a
// number that names no group, holds no cell.
bool groupHoldsCell(const Model& m, int g, int cell) {
  if (g < 1 || static_cast<size_t>(g) >= m.flow.groups.size()) return false;
  const DischargeGroup& group = m.flow.groups[g];
  if (m.Fcell1.null() || m.Fcell2.null()) return false;
  const long long lastSurface = std::min<long long>(
      m.grid.NoSurfaces, static_cast<long long>(std::min(m.Fcell1.size(), m.Fcell2.size())) - 1);
  const long long listed =
      std::min<long long>(group.surfaces, static_cast<long long>(group.surfaceList.size()) - 1);
  for (long long e = 1; e <= listed; ++e) {
    const int s = group.surfaceList[e];
    if (s < 1 || s > lastSurface) continue;
    const int c = m.Fcell1[s] != 0 ? m.Fcell1[s] : m.Fcell2[s];
    if (c == cell) return true;
  }
  return false;
}

}  // namespace

void findReferenceCellIndexes(Model& m) {
  ControlVars& c = m.ctl;
  m.log.text("");  // the log must open before anything is changed
  const bool split = partitioned(m);

  // The first reference cell, only while F 91 gives no column.
  if (c.FreeSurfaceAlgorithm >= 2 && c.iPres == 0) {
    if (c.RefCellGroup > 0 && !split) {
      const Column col = referenceColumn(m, c.RefCellGroup);
      if (col.i == 0)
        fatal(m.log, -1,
              "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
              "for cell number %d, first integer on the data set.\n"
              "Searched areas i=%d,%d; j=%d,%d\n\n",
              c.RefCellGroup, 1, c.MaxI, 1, c.MaxJ);
      c.iPres = col.i;
      c.jPres = col.j;
    } else if (c.RefCellGroup == 0 && c.RefCell2 > 0 && !split) {
      referenceFromPolyline(m, c.RefCell2);
    }
  }

  // The second reference cell.
  if (c.FreeSurfaceAlgorithm >= 2 && c.FreeSurfaceAlgorithm <= 10 && c.RefCell1 > 0 && c.RefI2 == 0 && !split) {
    const Column col = referenceColumn(m, c.RefCell1);
    if (col.i == 0)
      fatal(m.log, -1,
            "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
            "for cell number %d, second integer on data set.\n\n",
            c.RefCell1);
    c.RefI2 = col.i;
    c.RefJ2 = col.j;
  }

  m.log.write("G 6/62 2D reference indexes: %d %d %d %d\n", c.iPres, c.jPres, c.RefI2, c.RefJ2);

  // Each reference cell must lie behind a surface of its discharge group
  // (not checked for a grid read from a version 4 grid file).
  if (split || m.grid.UnstrucVersion == 4) return;
  if (c.RefCell2 > 0 && !groupHoldsCell(m, c.RefCell2, c.RefCellGroup))
    fatal(m.log, -4,
          "Error in G 6 or G 62 data set: Cell number %d is not in discharge group %d\n"
          "This error can be caused by a too low 'to' value the 'Vertical level' \n"
          "part in the input dialog box of the discharge editor, when the unstruc file was made.\n",
          c.RefCellGroup, c.RefCell2);
  if (c.RefGroup2 > 0 && !groupHoldsCell(m, c.RefGroup2, c.RefCell1))
    fatal(m.log, -4, "Error in G 62 data set: Cell number %d is not in discharge group %d\n", c.RefCell1,
          c.RefGroup2);
}

}  // namespace nivra
