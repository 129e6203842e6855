// The column mask of a regenerated grid (F 394): block 1 keeps only the
// water columns that are joined, through columns that will have cells, to
// the columns under the discharge groups' surfaces. A wet pocket that no
// inflow or outflow reaches gets no cells.
#include <algorithm>

#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

// The column number of structured cell (i, j), 0 outside BcellIJ.
int columnAt(const Model& m, int i, int j) {
  if (i < 0 || j < 0 || static_cast<size_t>(i) >= m.BcellIJ.rows() || static_cast<size_t>(j) >= m.BcellIJ.cols())
    return 0;
  return m.BcellIJ(i, j);
}

// Whether the generator gave structured cell (i, j) cells.
bool willHaveCells(const Model& m, int i, int j) {
  return static_cast<size_t>(i) < m.NoCellsIJ.rows() && static_cast<size_t>(j) < m.NoCellsIJ.cols() &&
         m.NoCellsIJ(i, j) >= 1;
}

bool flagged(const Model& m, int b) { return b >= 1 && static_cast<size_t>(b) < m.Bgroupflag.size() && m.Bgroupflag[b] != 0; }

// Marks the columns of every group's list (every entry: the last one too).
void seedGroupColumns(Model& m) {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& d = m.flow.groups[g];
    if (d.surfaces < 1) continue;
    const int n = std::min<long long>(d.noColumns, static_cast<long long>(d.columnList.size()) - 1);
    for (int e = 1; e <= n; ++e) {
      const int b = d.columnList[e];
      if (b >= 1 && static_cast<size_t>(b) < m.Bgroupflag.size()) m.Bgroupflag[b] = 1;
    }
  }
}

// Passes the mark of flagged column (i, j) to its four neighbours that
// will have cells.
void spreadFrom(Model& m, int i, int j) {
  if (!flagged(m, columnAt(m, i, j))) return;
  const int next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
  for (const auto& n : next) {
    const int b = columnAt(m, n[0], n[1]);  // (i, j) >= 0 here, so n >= -1: columnAt refuses -1
    if (b >= 1 && static_cast<size_t>(b) < m.Bgroupflag.size() && willHaveCells(m, n[0], n[1])) m.Bgroupflag[b] = 1;
  }
}

}  // namespace

void markGroupSurfaceColumns(Model& m) {
  if (m.flow.groups[1].noColumns == 0 || m.Bgroupflag.null() || m.BcellIJ.null() || m.NoCellsIJ.null()) return;
  const Block& b = m.grid.blocks[1];
  for (size_t c = 0; c < m.Bgroupflag.size(); ++c) m.Bgroupflag[c] = 0;
  seedGroupColumns(m);
  for (int sweep = 0; sweep < m.ctl.F394Option; ++sweep) {
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int i = b.istart; i <= b.iend; ++i) spreadFrom(m, i, j);
    for (int j = b.jend; j >= b.jstart; --j)
      for (int i = b.iend; i >= b.istart; --i) spreadFrom(m, i, j);
  }
  for (int j = b.jstart; j <= b.jend; ++j)
    for (int i = b.istart; i <= b.iend; ++i)
      if (!flagged(m, columnAt(m, i, j)) && willHaveCells(m, i, j)) m.NoCellsIJ(i, j) = 0;
}

}  // namespace nivra
