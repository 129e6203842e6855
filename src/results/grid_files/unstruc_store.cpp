// Reading a grid from "unstruc" (run letter U, File > Read unstruc file):
// the file is read and checked whole (unstruc_reader.cpp), then stored in
// the model here, then the model is completed (grid_completion.cpp).
#include <algorithm>
#include <memory>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

// The structured arrays reach the grid lines and levels of G 1.
bool structuredArraysFitG1(const Model& m) {
  const ControlVars& c = m.ctl;
  if (m.Xgrid.null() || m.Ygrid.null() || m.Zgrid.null() || m.BedIJ.null()) return false;
  const size_t ni = c.MaxI + 2LL, nj = c.MaxJ + 2LL, nk = c.MaxK + 2LL;
  return c.MaxI >= 0 && c.MaxJ >= 0 && c.MaxK >= 1 && m.Xgrid.rows() >= ni && m.Xgrid.cols() >= nj &&
         m.Ygrid.rows() >= ni && m.Ygrid.cols() >= nj && m.Zgrid.extent(0) >= ni && m.Zgrid.extent(1) >= nj &&
         m.Zgrid.extent(2) >= nk && m.BedIJ.extent(1) >= ni && m.BedIJ.extent(2) >= nj;
}

}  // namespace

bool gridArraysReady(Model& m) {
  const bool made = (!m.Xgrid.null() || allocateStructuredArrays(m) == 0) &&
                    (!m.Csurfe.null() || allocateUnstructuredArrays(m) >= -0.01);
  if (made && structuredArraysFitG1(m)) return true;
  m.log.write(
      "Error in allocation of arrays. The array size is probably\n"
      "larger than what is available of memory on your computer\n\n");
  m.WarningText.set(" Error in array allocation       ");
  return false;
}

namespace {

void storeTopology(Model& m, const UnstrucGrid& g) {
  const MeshView v = makeMeshView(m, m.grid);
  for (int p = 1; p <= g.header.points; ++p) {
    m.Px[p] = g.px[p];
    m.Py[p] = g.py[p];
    m.Pz[p] = g.pz[p];
  }
  // A cell line: corners 1..8, then surfaces and neighbours by direction code 1..6.
  for (int c = 1; c <= g.header.cells; ++c) {
    const std::array<int, 20>& r = g.cells[c];
    for (int K = 1; K <= 8; ++K) v.corner[K][c] = r[K - 1];
    for (int d = 1; d <= 6; ++d) {
      v.surf[d][c] = r[7 + d];
      v.nbr[d][c] = r[13 + d];
    }
  }
  for (int s = 1; s <= g.header.surfaces; ++s) {
    for (int k = 1; k <= 4; ++k) v.fpoint[k][s] = g.faces[s][k - 1];
    v.fcell1[s] = g.faces[s][4];
    v.fcell2[s] = g.faces[s][5];
  }
}

void storeBlocks(Model& m, const UnstrucGrid& g) {
  GridState& t = m.grid;
  for (int b = 1; b <= g.header.blocks; ++b) t.blocks[b] = g.blocks[b];
  for (int n = 0; n < g.header.connections; ++n) t.connections[n] = g.connections[n];
  for (int e = 1; e <= g.header.extraSurfaces; ++e) {
    m.ExtraSurface(e, 0) = g.extraSurfaces[e][0];
    m.ExtraSurface(e, 1) = g.extraSurfaces[e][1];
  }
}

void storeGroupsAndSources(Model& m, const UnstrucGrid& g) {
  for (int k = 1; k <= 9; ++k) {
    const UnstrucGroup& from = g.groups[k];
    DischargeGroup& to = m.flow.groups[k];
    to.inflow = from.inflow;
    to.zeroGradient = from.zeroGradient;
    to.component = from.component;
    to.levelFrom = from.levelFrom;
    to.levelTo = from.levelTo;
    to.discharge = from.discharge;
    to.concentration = from.concentration;
    to.surfaceList = from.surfaceList;
    to.surfaces = static_cast<int>(from.surfaceList.size()) - 1;
    // The levels behind the surfaces come with the geometry, the columns
    // under them with the column tables of this grid.
    to.surfaceLevel.assign(from.surfaceList.size(), 0);
    to.columnList.clear();
    to.noColumns = 0;
    to.xPoint = from.xPoint;
    to.yPoint = from.yPoint;
    to.xyno = static_cast<int>(from.xPoint.size()) - 1;
  }
  m.SurfaceSources = g.sources;
}

// Versions 0 to 2: the corners of every column with cells come from its
// bottom cell (plan position and bed) and its top cell (water surface).
void storeCellMatrix(Model& m, const UnstrucGrid& g, PlanExtent& extent) {
  const int MaxI = m.ctl.MaxI, MaxJ = m.ctl.MaxJ, MaxK = m.ctl.MaxK;
  const MeshView v = makeMeshView(m, m.grid);
  for (int i = 1; i <= MaxI + 1; ++i)
    for (int j = 1; j <= MaxJ + 1; ++j) {
      const int n = g.bottomCells[static_cast<size_t>(i) * (MaxJ + 2) + j];
      m.Zgrid(i, j, 0) = n;
      if (n <= 0) continue;
      const int top = columnTop(v, n);
      // Corners 1..4 of a column (i, j) are the grid points (i-1, j-1), (i, j-1), (i, j), (i-1, j).
      const int ci[4] = {i - 1, i, i, i - 1}, cj[4] = {j - 1, j - 1, j, j};
      for (int K = 1; K <= 4; ++K) {
        const int p = v.corner[K][n], q = v.corner[K + 4][top];
        const int a = ci[K - 1], b = cj[K - 1];
        m.Xgrid(a, b) = v.px[p];
        m.Ygrid(a, b) = v.py[p];
        m.Zgrid(a, b, 1) = m.BedIJ(0, a, b) = v.pz[p];
        m.Zgrid(a, b, MaxK) = m.Zgrid(a, b, MaxK + 1) = v.pz[q];
      }
      extent.widen(m.Xgrid(i, j), m.Ygrid(i, j));
    }
}

// Versions 3 and 4: the records give every grid point of every block.
void storeColumnRecords(Model& m, const UnstrucGrid& g, PlanExtent& extent) {
  const int MaxK = m.ctl.MaxK;
  for (const UnstrucColumn& c : g.columns) {
    m.Zgrid(c.i, c.j, 0) = c.cell;
    m.Zgrid(c.i, c.j, 1) = m.BedIJ(0, c.i, c.j) = c.bed;
    m.Zgrid(c.i, c.j, MaxK) = m.Zgrid(c.i, c.j, MaxK + 1) = c.water;
    m.Xgrid(c.i, c.j) = c.x;
    m.Ygrid(c.i, c.j) = c.y;
    extent.widen(c.x, c.y);
  }
}

void storeNested(Model& m, const UnstrucGrid& g) {
  for (int e = 1; e <= g.header.nested; ++e) {
    const UnstrucNested& n = g.nested[e];
    m.NestInt1[e] = n.int1;
    m.NestInt2[e] = n.surface;
    m.NestCell[e] = n.cell;
    m.NestInt4[e] = n.block;
    m.NestFlux[e] = n.flux;
    for (int d = 0; d < 4; ++d) {
      m.NestDonorCell(e, d) = n.donor[d];
      m.NestWeight(e, d) = n.weight[d];
      for (int x = 0; x < 3; ++x) m.NestVector(e, d, x) = n.vector[d][x];
    }
  }
}

}  // namespace

PlanExtent storeUnstruc(Model& m, const UnstrucGrid& g) {
  GridState& t = m.grid;
  const UnstrucHeader& h = g.header;
  t.UnstrucVersion = h.version;
  t.NoPoints = h.points;
  t.NoCells = t.NoCellsBase = h.cells;
  t.NoSurfaces = t.SavedNoSurfaces = h.surfaces;
  t.NoBlocks = t.SavedNoBlocks = h.blocks;
  t.NoConnections = t.SavedNoConnections = h.connections;
  t.NoExtraSurfaces = t.SavedNoExtraSurfaces = h.extraSurfaces;
  t.NoNestedElements = h.nested;
  // The columns of the blocks read are numbered anew by the column tables.
  t.NoColumns = 0;

  if (h.version != 4) storeTopology(m, g);
  storeBlocks(m, g);
  storeGroupsAndSources(m, g);
  // No column of an earlier grid keeps its bottom cell.
  for (size_t i = 0; i < m.Zgrid.extent(0); ++i)
    for (size_t j = 0; j < m.Zgrid.extent(1); ++j) m.Zgrid(i, j, 0) = 0.0;
  PlanExtent extent;
  if (h.version <= 2)
    storeCellMatrix(m, g, extent);
  else
    storeColumnRecords(m, g, extent);
  if (h.version != 4) storeNested(m, g);
  refreshMeshView(m);
  if (!g.warnings.empty()) m.log.text(g.warnings);
  return extent;
}

int ReadUnstructure(Model& m) {
  if (!gridArraysReady(m)) return -1;
  const std::string name =
      m.ctl.MpiBlocks != 0 && m.flags.MpiPartitionRun != 1 ? cformat("unstruc.mpi%d", m.ctl.MpiBlocks) : "unstruc";
  std::unique_ptr<TextFile> f = TextFile::open(m.path(name), m.log);
  if (!f) {
    m.WarningText.set(cformat("have not read '%s' file", name.c_str()));
    m.log.write("Error: can not open '%s' file\n", name.c_str());
    return 1;
  }
  // The whole file is read and checked before any of it is stored.
  auto grid = std::make_unique<UnstrucGrid>();
  switch (parseUnstruc(m, *f, name, *grid)) {
    case UnstrucRead::BlockBeyondJ:
      return -54;
    case UnstrucRead::BlockBeyondI:
      return -55;
    case UnstrucRead::Read:
      break;
  }
  f.reset();
  const PlanExtent extent = storeUnstruc(m, *grid);
  grid.reset();
  return completeGridAfterRead(m, extent);
}

}  // namespace nivra
