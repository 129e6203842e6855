// Writing the model-state snapshot "alldata.N" (run letter J, File > Write
// alldata file, the sediment loop, and the fatal faults of the geometry
// and of the reference-column update, which save the state they stop in).
//
// The snapshot holds what a computation needs to go on: the grid in the
// sections of the grid file, the flow field and the suspended-sediment
// concentrations of every cell, the bed levels of every grid point, the
// bed cell of its column and the whole bed-layer stack of that column, and
// the simulated time. Version 4 (F 404) adds the accumulated bed movement.
#include <cstdio>
#include <optional>
#include <string>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr int CannotWrite = -3;

int alldataVersion(const Model& m) { return m.ctl.F404Mode == 1 ? 4 : 3; }

UnstrucContents snapshotContents(const Model& m) {
  const GridState& g = m.grid;
  return {alldataVersion(m),    g.NoCellsBase,          g.SavedNoSurfaces,  g.SavedNoBlocks,
          g.SavedNoConnections, g.SavedNoExtraSurfaces, g.NoNestedElements, g.NoPoints};
}

// Each cell: its grid line, then its flow and the concentrations of sizes 0..N.
void writeCellsWithFlow(FILE* f, const Model& m, const MeshView& v, const UnstrucContents& c) {
  const int sizes = m.ctl.NoSizes;
  for (int n = 1; n <= c.cells; ++n) {
    writeGridCell(f, v, n);
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf ", m.Cxvel[n], m.Cyvel[n], m.Czvel[n], m.Pres[n], m.Ckinen[n],
                 m.Cepsilon[n]);
    for (int s = 0; s <= sizes; ++s) std::fprintf(f, "%lg ", m.Cconc(s, n));
    std::fputc('\n', f);
  }
}

// The bed cell of the column of grid point (i, j): that of its bottom cell.
int columnBedCell(const Model& m, int i, int j) {
  const int n = bottomCell(m, i, j);
  return n > 0 ? m.Cbedcell[n] : 0;
}

// Every grid point of every block: the column line and its layer stack.
void writeColumnsWithBed(FILE* f, const Model& m, const UnstrucContents& c) {
  const int MaxK = m.ctl.MaxK, sizes = m.ctl.NoSizes, layers = m.ctl.NoLayers;
  for (int k = 1; k <= c.blocks; ++k) {
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) {
        const int b = columnBedCell(m, i, j);
        std::fprintf(f, "%d %lf %lf %lf %lf ", bottomCell(m, i, j), m.Zgrid(i, j, 1), m.Zgrid(i, j, MaxK),
                     m.Xgrid(i, j), m.Ygrid(i, j));
        for (int row = 0; row <= 3; ++row) std::fprintf(f, "%lf ", m.BedIJ(row, i, j));
        std::fprintf(f, "%d \n", b);
        for (int l = layers - 1; l >= 0; --l)
          for (int s = 0; s <= sizes; ++s) std::fprintf(f, " %lf", m.BSedDistrib(l, s, b));
        std::fputc('\n', f);
      }
  }
}

// Version 4: the accumulated bed movement of every grid point, in mm.
void writeBedMovement(FILE* f, const Model& m, const UnstrucContents& c) {
  for (int k = 1; k <= c.blocks; ++k) {
    const Block& blk = m.grid.blocks[k];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) std::fprintf(f, "%d %d %lf\n", i, j, m.BedIJ(5, i, j) * 1000.0);
  }
}

// Whether the flow, concentration, bed and column arrays hold what the
// snapshot writes (the grid sections are checked by gridContentsFit).
bool stateFits(const Model& m, const UnstrucContents& c) {
  const size_t cells = static_cast<size_t>(c.cells);
  const ControlVars& k = m.ctl;
  // Row 5 of BedIJ (version 4) exists only with F 404.
  if (k.NoSizes < 0 || k.NoLayers < 0 || m.BedIJ.extent(0) < (c.version == 4 ? 6u : 4u)) return false;
  for (const Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon})
    if (a->size() <= cells) return false;
  if (m.Cconc.rows() <= static_cast<size_t>(k.NoSizes) || m.Cconc.cols() <= cells || m.Cbedcell.size() <= cells)
    return false;
  if (m.BSedDistrib.extent(0) < static_cast<size_t>(k.NoLayers) ||
      m.BSedDistrib.extent(1) <= static_cast<size_t>(k.NoSizes))
    return false;
  // Every bed cell a column line names must index the layer stack.
  for (int n = 1; n <= c.cells; ++n)
    if (m.Cbedcell[n] < 0 || static_cast<size_t>(m.Cbedcell[n]) >= m.BSedDistrib.extent(2)) return false;
  return true;
}

std::optional<WriteFailure> writeSnapshot(Model& m, const std::string& name, const MeshView& v,
                                          const UnstrucContents& c) {
  ReplacingFile out(m, OwnName::made(name), nextOutputName(m, OutputFamily::Alldata));
  if (!out) return WriteFailure::Open;
  FILE* f = out.get();
  CLocaleScope cLocale;
  writeGridHeader(f, m, c);
  std::fprintf(f, "%d %d %lf\n", m.ctl.NoSizes, m.ctl.NoLayers, m.flow.stime);
  writeGridPoints(f, v, c);
  writeCellsWithFlow(f, m, v, c);
  writeGridFaces(f, v, c);
  writeGridBlocks(f, m, c);
  writeGridGroups(f, m);
  writeGridSources(f, m);
  writeColumnsWithBed(f, m, c);
  writeGridNested(f, m, c);
  if (c.version == 4) writeBedMovement(f, m, c);
  if (!committedOrRefused(m, out)) return WriteFailure::Write;
  return std::nullopt;
}

}  // namespace

int writeAlldata(Model& m) {
  const UnstrucContents c = snapshotContents(m);
  // Every grid section is written, version 4 too.
  UnstrucContents grid = c;
  grid.version = 3;
  const MeshView v = makeMeshView(m, m.grid);
  const std::string name = outputFileName(m, OutputFamily::Alldata);
  if (!gridContentsFit(m, v, grid) || !stateFits(m, c)) {
    m.log.tryWrite("Error: the model state does not fit its arrays; '%s' not written\n", name.c_str());
    return CannotWrite;
  }
  if (const std::optional<WriteFailure> failed = writeSnapshot(m, name, v, c)) cannotWrite(m, name, *failed);
  return 0;
}

}  // namespace nivra
