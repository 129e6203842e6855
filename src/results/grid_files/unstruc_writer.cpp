// Writing the grid file "unstruc" and its companions (run letter H, File >
// Write unstruc file, the divergence report) and the numbered grid
// snapshots "unstruc.%d" of a sediment run.
//
// The grid file holds the unstructured grid the generator built from the
// blocks, so a later run can start from it without generating: see
// results.h for its versions and sections. The companions carry the plan
// grid and levels of the structured grid in the koordina and koomin forms
// the grid reader takes as inputs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/grid_fingerprint.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "model/write_failure.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr int GridFileNotWritten = -4;
constexpr int CompanionNotWritten = -1;

}  // namespace

// ---- sections (shared with the model-state file) ----

void writeGridHeader(FILE* f, const Model& m, const UnstrucContents& c) {
  std::fprintf(f, "%d %d %d %d %d %d %d %d", c.version, c.cells, c.surfaces, c.blocks, c.connections, c.extraSurfaces,
               c.nested, c.points);
  if (c.version == 2) std::fprintf(f, " %d %d", m.ctl.MaxI, m.ctl.MaxJ);
  std::fputc('\n', f);
}

void writeGridPoints(FILE* f, const MeshView& v, const UnstrucContents& c) {
  for (int p = 1; p <= c.points; ++p) {
    constexpr int d = GridPointDecimals;
    std::fprintf(f, "%.*f %.*f %.*f\n", d, v.px[p], d, v.py[p], d, v.pz[p]);
  }
}

void writeGridCell(FILE* f, const MeshView& v, int n) {
  for (int K = 1; K <= 8; ++K) std::fprintf(f, "%d ", v.corner[K][n]);
  for (int d = 1; d <= 6; ++d) std::fprintf(f, "%d ", v.surf[d][n]);
  for (int d = 1; d <= 6; ++d) std::fprintf(f, "%d ", v.nbr[d][n]);
  std::fputc('\n', f);
}

void writeGridCells(FILE* f, const MeshView& v, const UnstrucContents& c) {
  for (int n = 1; n <= c.cells; ++n) writeGridCell(f, v, n);
}

void writeGridFaces(FILE* f, const MeshView& v, const UnstrucContents& c) {
  for (int s = 1; s <= c.surfaces; ++s) {
    for (int k = 1; k <= 4; ++k) std::fprintf(f, "%d ", v.fpoint[k][s]);
    std::fprintf(f, "%d %d \n", v.fcell1[s], v.fcell2[s]);
  }
}

void writeGridBlocks(FILE* f, const Model& m, const UnstrucContents& c) {
  for (int b = 1; b <= c.blocks; ++b) {
    const Block& k = m.grid.blocks[b];
    std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf %lf\n", k.istart, k.iend, k.jstart, k.jend,
                 k.level, k.kstart, k.kend, k.option1, k.option2, k.option3, k.cellstart, k.cellend, k.surfstart,
                 k.surfend, k.pointstart, k.pointend, k.skip, k.thickness, k.zhigh);
  }
  for (int n = 0; n < c.connections; ++n) {
    const Connection& k = m.grid.connections[n];
    std::fprintf(f, "%d %d %d %d\n", k.i1, k.j1, k.i2, k.j2);
  }
  for (int e = 1; e <= c.extraSurfaces; ++e) std::fprintf(f, "%d %d\n", m.ExtraSurface(e, 0), m.ExtraSurface(e, 1));
}

namespace {

// Entries 1..count that a list with slot 0 unused really holds.
int entriesHeld(int count, size_t size) {
  return static_cast<int>(std::clamp<long long>(count, 0, std::max<long long>(static_cast<long long>(size) - 1, 0)));
}

}  // namespace

// The nine groups: the group line, the surface list, the polyline. A count
// never claims more entries than the group holds.
void writeGridGroups(FILE* f, const Model& m) {
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    const int surfaces = entriesHeld(g.surfaces, g.surfaceList.size());
    const int xyno =
        std::min(entriesHeld(g.xyno, std::min(g.xPoint.size(), g.yPoint.size())), DischargeGroup::MaxPolylinePoints);
    std::fprintf(f, "%d %d %d %d %d %d %d %lf %lf\n", g.inflow, g.zeroGradient, g.component, g.levelFrom, g.levelTo,
                 surfaces, xyno, g.discharge, g.concentration);
    for (int s = 1; s <= surfaces; ++s) std::fprintf(f, "%d ", g.surfaceList[s]);
    std::fputc('\n', f);
    for (int p = 1; p <= xyno; ++p) std::fprintf(f, "%lf %lf\n", g.xPoint[p], g.yPoint[p]);
  }
}

void writeGridSources(FILE* f, const Model& m) {
  for (const SurfaceSource& s : m.SurfaceSources) {
    const int n = std::clamp(s.noCells, 0, SurfaceSource::MaxCells);
    std::fprintf(f, "%d %d %lf ", s.component, n, s.value);
    for (int k = 0; k < n; ++k) std::fprintf(f, "%d ", s.cells[k]);
    std::fputc('\n', f);
  }
}

namespace {

// Versions 1 and 2: the bottom cell of every column, rows i = 1..MaxI + 1.
void writeCellMatrix(FILE* f, const Model& m, int version) {
  const char* format = version == 1 ? "%d " : " %d";
  for (int i = 1; i <= m.ctl.MaxI + 1; ++i) {
    for (int j = 1; j <= m.ctl.MaxJ + 1; ++j) std::fprintf(f, format, bottomCell(m, i, j));
    std::fputc('\n', f);
  }
}

// Versions 3 and 4: per block, every grid point with its column's bottom
// cell, bed and water level and plan position.
void writeColumnRecords(FILE* f, const Model& m, const UnstrucContents& c) {
  const int MaxK = m.ctl.MaxK;
  for (int b = 1; b <= c.blocks; ++b) {
    const Block& k = m.grid.blocks[b];
    for (int i = k.istart - 1; i <= k.iend; ++i)
      for (int j = k.jstart - 1; j <= k.jend; ++j)
        std::fprintf(f, "%d %lf %lf %lf %lf \n", bottomCell(m, i, j), m.Zgrid(i, j, 1), m.Zgrid(i, j, MaxK),
                     m.Xgrid(i, j), m.Ygrid(i, j));
  }
}

}  // namespace

void writeGridNested(FILE* f, const Model& m, const UnstrucContents& c) {
  for (int e = 1; e <= c.nested; ++e) {
    std::fprintf(f, "%d %d %d %d %lf\n", m.NestInt1[e], m.NestInt2[e], m.NestCell[e], m.NestInt4[e], m.NestFlux[e]);
    for (int d = 0; d < 4; ++d)
      std::fprintf(f, "%d %lf %lf %lf %lf\n", m.NestDonorCell(e, d), m.NestWeight(e, d), m.NestVector(e, d, 0),
                   m.NestVector(e, d, 1), m.NestVector(e, d, 2));
  }
}

namespace {

// Whether the grid points of a block lie inside the structured arrays.
bool blockInsideArrays(const Model& m, const Block& k) {
  const long long ni = static_cast<long long>(std::min(m.Xgrid.rows(), m.Zgrid.extent(0)));
  const long long nj = static_cast<long long>(std::min(m.Xgrid.cols(), m.Zgrid.extent(1)));
  return k.istart >= 1 && k.jstart >= 1 && k.iend < ni && k.jend < nj;
}

}  // namespace

// Whether the counts and blocks to be written lie inside the arrays, so
// the writer never reads past them.
bool gridContentsFit(const Model& m, const MeshView& v, const UnstrucContents& c) {
  if (c.cells < 0 || c.surfaces < 0 || c.points < 0 || c.blocks < 0 || c.connections < 0 || c.extraSurfaces < 0 ||
      c.nested < 0 || c.blocks > BlockTable::MaxBlockNumber || c.connections > BlockTable::MaxConnections ||
      m.Xgrid.null() || m.Zgrid.null())
    return false;
  const bool grid = c.version == 4 || (c.cells < v.cellSlots && c.surfaces < v.surfaceSlots &&
                                       c.points < v.pointSlots && static_cast<size_t>(c.nested) < m.NestCell.size());
  if (!grid || static_cast<size_t>(c.extraSurfaces) >= std::max<size_t>(m.ExtraSurface.rows(), 1)) return false;
  if (c.extraSurfaces > 0 && m.ExtraSurface.null()) return false;
  if (static_cast<size_t>(m.ctl.MaxK) >= m.Zgrid.extent(2)) return false;
  const long long ni = static_cast<long long>(m.Xgrid.rows()), nj = static_cast<long long>(m.Xgrid.cols());
  if (c.version <= 2 && (m.ctl.MaxI + 1LL >= ni || m.ctl.MaxJ + 1LL >= nj)) return false;
  for (int b = 1; b <= c.blocks; ++b)
    if (!blockInsideArrays(m, m.grid.blocks[b])) return false;
  return true;
}

namespace {

// Writes the grid file; how it failed when it cannot be written whole (then
// the file of that name is left as it was). `next`: a file of a numbered series.
std::optional<WriteFailure> writeGridFile(Model& m, const OwnName& name, const UnstrucContents& c,
                                          NextName next = {}) {
  ReplacingFile out(m, name, std::move(next));
  if (!out) return WriteFailure::Open;
  FILE* f = out.get();
  CLocaleScope cLocale;
  const MeshView v = makeMeshView(m, m.grid);
  writeGridHeader(f, m, c);
  if (c.version != 4) {
    writeGridPoints(f, v, c);
    writeGridCells(f, v, c);
    writeGridFaces(f, v, c);
  }
  writeGridBlocks(f, m, c);
  writeGridGroups(f, m);
  writeGridSources(f, m);
  if (c.version <= 2)
    writeCellMatrix(f, m, c.version);
  else
    writeColumnRecords(f, m, c);
  if (c.version != 4) writeGridNested(f, m, c);
  if (!committedOrRefused(m, out)) return WriteFailure::Write;
  return std::nullopt;
}

// ---- companions ----

// A companion name with the partition number of F 308 before its ending.
std::string partitionName(const Model& m, const char* base, const char* ending) {
  return m.ctl.MpiBlocks != 0 ? cformat("%s.mpi%d%s", base, m.ctl.MpiBlocks, ending) : cformat("%s%s", base, ending);
}

// One companion of the grid points i = i0..i1 (outer), j = j0..j1; `line`
// writes one point. A companion that cannot be written whole ends the run.
template <class Line>
void writeCompanion(Model& m, const OwnName& name, int i0, int i1, int j0, int j1, Line line) {
  ReplacingFile out(m, name);
  requireCreated(m, out, name.str());
  {
    CLocaleScope cLocale;
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) line(out.get(), i, j);
  }
  commitOrEnd(m, out, name.str());
}

// The companions in their order; -1 when the blocks do not lie inside the
// arrays (the block companions are then not written), else 0.
int writeCompanions(Model& m) {
  const ControlVars& c = m.ctl;
  const int MaxI = c.MaxI, MaxJ = c.MaxJ, MaxK = c.MaxK;
  auto bed = [&](FILE* f, int i, int j) {
    std::fprintf(f, "%d %d %lf %lf %lf\n", i, j, m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1));
  };
  auto levels = [&](FILE* f, int i, int j) {
    std::fprintf(f, "%d %d %lf %lf %lf %lf\n", i, j, m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1),
                 m.Zgrid(i, j, MaxK));
  };
  writeCompanion(m, OwnName::made(partitionName(m, "koomin", ".bed")), 1, MaxI - 1, 1, MaxJ - 1, bed);
  writeCompanion(m, OwnName::made(partitionName(m, "koordina", ".t")), 1, MaxI - 1, 1, MaxJ - 1, levels);
  const GridState& g = m.grid;
  if (g.NoBlocks < 1 || g.NoBlocks > BlockTable::MaxBlockNumber || !blockInsideArrays(m, g.blocks[1]) ||
      (g.NoBlocks > 1 && !blockInsideArrays(m, g.blocks[2])))
    return g.NoBlocks < 1 ? 0 : CompanionNotWritten;
  // The last two grid lines of this partition go to the next partition's block editor.
  const Block& b1 = g.blocks[1];
  if (c.MpiBlocks > 0) {
    const OwnName seam = OwnName::made(cformat("koordina.mpi%d.m", c.MpiBlocks + 1));
    writeCompanion(m, seam, b1.iend - 1, b1.iend, 1, MaxJ - 1, levels);
  }
  writeCompanion(m, "koordina.si1", b1.istart - 1, b1.iend, b1.jstart - 1, b1.jend, bed);
  if (g.NoBlocks > 1) {
    const Block& b2 = g.blocks[2];
    auto shifted = [&](FILE* f, int i, int j) {
      std::fprintf(f, "%d %d %lf %lf %lf\n", i, j - b1.jend, m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1));
    };
    writeCompanion(m, "koordina.si2", b2.istart - 1, b2.iend, b2.jstart - 1, b2.jend, shifted);
  }
  return 0;
}

// Block positions whose column has no cells (written only with versions
// below 3, which cannot say so otherwise).
int countDryColumns(const Model& m) {
  int dry = 0;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& k = m.grid.blocks[b];
    for (int i = k.istart; i <= k.iend; ++i)
      for (int j = k.jstart; j <= k.jend; ++j) dry += bottomCell(m, i, j) < 1;
  }
  return dry;
}

}  // namespace

int writeUnstruc(Model& m) {
  const ControlVars& c = m.ctl;
  const GridState& g = m.grid;
  const UnstrucContents contents{c.F297Option,         g.NoCellsBase,          g.SavedNoSurfaces,  g.SavedNoBlocks,
                                 g.SavedNoConnections, g.SavedNoExtraSurfaces, g.NoNestedElements, g.NoPoints};

  int dry = 0;
  if (c.F297Option < 3 && (dry = countDryColumns(m)) > 0)
    m.log.write(
        "WARNING: You are writing an unstruc file which does not cover the whole domain\n"
        "This unstruc file should not be used as a start for a wetting/drying computation\n"
        "It should only be used for debugging purposes and display of graphics\n\n");

  const std::string name = c.DebugFiles >= 2  ? "unstruc.dbg"
                           : dry > 0          ? "unstruc.dry"
                           : c.MpiBlocks != 0 ? cformat("unstruc.mpi%d", c.MpiBlocks)
                                              : "unstruc";
  const MeshView v = makeMeshView(m, m.grid);
  if (contents.version < 2 || contents.version > 4 || !gridContentsFit(m, v, contents)) {
    m.log.write("Error: the grid does not fit its arrays, or F 297 %d names no grid file version; '%s' not written\n",
                contents.version, name.c_str());
    return GridFileNotWritten;
  }
  FileSet grid(m);  // the grid file and its companions, put in place together
  if (const std::optional<WriteFailure> failed = writeGridFile(m, OwnName::made(name), contents))
    cannotWrite(m, name, *failed);
  m.WarningText.set(" Have written unstruc file       ");
  const int companions = writeCompanions(m);
  placeOrEnd(m, grid);
  return companions != 0 ? CompanionNotWritten : dry;
}

void writeUnstrucStep(Model& m) {
  const ControlVars& c = m.ctl;
  if (std::abs(std::fmod(static_cast<double>(m.flow.Iter), static_cast<double>(c.F101Option))) > 0.001) return;
  const GridState& g = m.grid;
  const UnstrucContents contents{
      1, g.NoCells, g.NoSurfaces, g.NoBlocks, g.NoConnections, g.NoExtraSurfaces, g.NoNestedElements, g.NoPoints};
  const MeshView v = makeMeshView(m, m.grid);
  const std::string name = outputFileName(m, OutputFamily::GridSnapshot);
  if (!gridContentsFit(m, v, contents)) {
    m.log.tryWrite("Error: the grid does not fit its arrays; '%s' not written\n", name.c_str());
    return;
  }
  if (const std::optional<WriteFailure> failed =
          writeGridFile(m, OwnName::made(name), contents, nextOutputName(m, OutputFamily::GridSnapshot)))
    cannotWrite(m, name, *failed);
}

}  // namespace nivra
