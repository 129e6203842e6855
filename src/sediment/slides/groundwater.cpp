// Groundwater under the river banks: one level per column of the extra
// groundwater block, a two-dimensional Darcy storage equation
//   A dh/dt = sum over the four sides of K (h_n - h),
//   K = k (face area of the bottom cell + of the cell above) / 2 / distance,
// solved by Gauss-Seidel sweeps. Where the main-grid column beside (the same
// i, j shifted back by the difference of the two blocks' last j lines) is
// under water the level is held at its water surface; where it is dry the
// level may not rise above the ground of the groundwater column.
#include <algorithm>
#include <cmath>
#include <memory>

#include "flow/free_surface/free_surface.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/text_file.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr double HeldLimit = 1e10;           // a centre coefficient this large holds its cell
constexpr double DefaultStartLevel = 1.1;    // start level without "wlinit" (m)
constexpr int IterationsPerCall = 20;
constexpr int StandAloneMode = 1;            // F 262 value 1: one call is the whole run
constexpr int SurfaceUpdateInterval = 100;   // iterations between surface updates of a stand-alone run

// The groundwater block and the j shift to its main-grid partner columns.
struct GroundwaterBlock {
  const Block& blk;
  int dj;
};

GroundwaterBlock groundwaterBlock(const Model& m, int k) {
  const Block& blk = m.grid.blocks[k];
  const int before = k > 1 ? m.grid.blocks[k - 1].jend : blk.jend;
  return {blk, blk.jend - before};
}

bool onStructured(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && i < static_cast<int>(m.BcellIJ.rows()) && j < static_cast<int>(m.BcellIJ.cols());
}

int columnAt(const Model& m, int i, int j) { return onStructured(m, i, j) ? m.BcellIJ(i, j) : 0; }

int bottomCell(const Model& m, int b) { return b > 0 ? m.Bcellt[b] : 0; }

double topLevel(const Model& m, int c) {
  const int t = columnTop(m.mesh, c);
  return m.Czcenter[t] + m.Ckdist[t];
}

// Mean of level k of Zgrid over the four corners of column (i, j).
double cornerMean(const Model& m, int i, int j, int k) {
  return 0.25 * (m.Zgrid(i, j, k) + m.Zgrid(i - 1, j, k) + m.Zgrid(i, j - 1, k) + m.Zgrid(i - 1, j - 1, k));
}

template <class Fn>
void forEachColumn(const Model& m, const GroundwaterBlock& g, Fn&& fn) {
  for (int j = g.blk.jstart; j <= g.blk.jend; ++j)
    for (int i = g.blk.istart; i <= g.blk.iend; ++i) fn(i, j, columnAt(m, i, j));
}

std::array<int, 8> blockLayout(const Model& m, int k) {
  const Block& blk = m.grid.blocks[std::max(k, 0)];
  return {k, m.grid.NoBlocks, blk.istart, blk.iend, blk.jstart, blk.jend, m.ctl.MaxI, m.ctl.MaxJ};
}

void readStartFile(Model& m) {
  SlideGroundwaterState& s = m.slides;
  std::unique_ptr<TextFile> in = TextFile::open(m.path("wlinit"), m.log);
  if (!in) {
    m.WarningText.set("have not used 'wlinit' file ");
    for (int b = 1; b <= m.grid.NoColumns && b < static_cast<int>(m.Bgroundwater.size()); ++b)
      m.Bgroundwater[b] = DefaultStartLevel;
    s.wlinit = SlideGroundwaterState::StartFile::Missing;
    return;
  }
  const int used = readWlinitRecords(m, *in);
  m.log.write("Have read %d water level points from wlinit file\n", used);
  s.wlinit = SlideGroundwaterState::StartFile::Read;
}

// Start levels of a grid: from "wlinit", or from the water surface of the
// main grid beside; the bed level of the main grid as the column's slide level.
void setUpGroundwater(Model& m, int k) {
  readStartFile(m);
  if (k <= 0) {
    m.log.write("Error in groundwater computation: groundwater grid not generated\n");
    fatal(m.log, -9, "Data sets F ??? are missing in your control file\n\n");
  }
  const GroundwaterBlock g = groundwaterBlock(m, k);
  const bool fromSurface = m.slides.wlinit == SlideGroundwaterState::StartFile::Missing && m.grid.blocks[2].extra == 1;
  const int top = m.ctl.MaxK;
  forEachColumn(m, g, [&](int i, int j, int b) {
    if (b <= 0 || j - g.dj < 1) return;
    if (fromSurface) m.Bgroundwater[b] = cornerMean(m, i, j - g.dj, top);
    m.Bthixolevel[b] = cornerMean(m, i, j - g.dj, 1);
  });
  computeBlockCellAreas(m);
  m.slides.groundwaterReady = true;
  m.slides.groundwaterLayout = blockLayout(m, k);
}

// One Gauss-Seidel update of the level of bottom cell c.
void updateLevel(Model& m, int c) {
  const MeshView& v = m.mesh;
  double sum = m.Csource[c];
  const auto add = [&](const Array<double>& a, int d) {
    const int n = v.nbr[d][c];
    if (n > 0) sum += a[c] * m.Cf[n];
  };
  add(m.Cae, MeshView::East), add(m.Caw, MeshView::West), add(m.Can, MeshView::North), add(m.Cas, MeshView::South);
  if (m.Cap[c] != 0.0) m.Cf[c] = sum / m.Cap[c];
}

// Storage source of an unheld column: the old level, or the mean of the old
// and the new one after a backward sweep.
void storageSource(Model& m, int b, int c, double level) {
  if (m.Cap[c] >= HeldLimit) return;
  m.Cf_old[c] = m.Bgroundwater[b];
  m.Csource[c] = level * m.Fareaz[m.Csurfb[c]] / m.ctl.TimeStep;
}

void iterate(Model& m, const GroundwaterBlock& g) {
  forEachColumn(m, g, [&](int, int, int b) {
    if (const int c = bottomCell(m, b)) storageSource(m, b, c, m.Bgroundwater[b]);
  });
  for (int n = 0; n < std::max(m.ctl.InnerIterations, 0); ++n) {
    forEachColumn(m, g, [&](int, int, int b) {
      if (const int c = bottomCell(m, b)) updateLevel(m, c);
    });
    for (int j = g.blk.jend; j >= g.blk.jstart; --j)
      for (int i = g.blk.iend; i >= g.blk.istart; --i) {
        const int b = columnAt(m, i, j);
        const int c = bottomCell(m, b);
        if (!c) continue;
        updateLevel(m, c);
        storageSource(m, b, c, (m.Bgroundwater[b] + m.Cf[c]) * 0.5);
      }
  }
  forEachColumn(m, g, [&](int i, int j, int b) {
    const int c = bottomCell(m, b);
    if (!c) return;
    m.Bgroundwater[b] = m.Cf[c];
    if (const int bm = columnAt(m, i, j - g.dj); bm > 0) m.Bgroundwater[bm] = m.Cf[c];
  });
}

// Darcy coefficient between bottom cell c and its side d: the mean face
// area of c and of the cell above it, over the distance across c.
double darcy(const Model& m, int c, int t, const Array<int>& surf, const Array<double>& dist) {
  const double k = m.ctl.F262Value2;
  return k * 0.5 * (m.Farea[surf[c]] + m.Farea[t > 0 ? surf[t] : 0]) / dist[c];
}

void assemble(Model& m, int i, int j, int c, const Block& blk) {
  const int t = m.Ccellt[c];
  m.Cas[c] = j > blk.jstart ? darcy(m, c, t, m.Csurfs, m.Cjdist) : 0.0;
  m.Can[c] = j < blk.jend ? darcy(m, c, t, m.Csurfn, m.Cjdist) : 0.0;
  m.Caw[c] = i > blk.istart ? darcy(m, c, t, m.Csurfw, m.Cidist) : 0.0;
  m.Cae[c] = i < blk.iend ? darcy(m, c, t, m.Csurfe, m.Cidist) : 0.0;
  const double storage = m.m_armap(i, j) / m.ctl.TimeStep;
  m.Cap[c] = m.Cas[c] + m.Can[c] + m.Caw[c] + m.Cae[c] + storage;
  m.Csource[c] = storage * m.Cf_old[c];
}

// Held at the water surface of a wet main-grid partner; on a dry bank
// capped at the ground of the groundwater column.
void boundaryLevel(Model& m, int i, int j, int b, int c, int bm) {
  const int cm = bottomCell(m, bm);
  if (cm > 0) {
    const double s = topLevel(m, cm);
    m.Cap[c] = ImposedCoefficient;
    m.Csource[c] = ImposedCoefficient * s;
    m.Cf[c] = s;
    return;
  }
  const int t = columnTop(m.mesh, c);
  const double g = m.Czcenter[t] + m.Ckdist[t];
  m.Bgroundwater[b] = std::min(m.Bgroundwater[b], g);
  m.Cf[t] = m.Cf_old[t] = m.Bgroundwater[b];
  m.Csource[t] = m.m_armap(i, j) * m.Bgroundwater[b] / m.ctl.TimeStep;
  if (bm > 0) m.Bgroundwater[bm] = std::min(m.Bgroundwater[bm], g);
}

}  // namespace

int lastExtraBlock(const Model& m) { return lastExtraBlock(m.grid); }

int readWlinitRecords(Model& m, TextFile& in) {
  const long long most = 5LL * m.grid.NoCells;
  int used = 0;
  long long r = 0;
  for (; r < most; ++r) {
    int i = 0, j = 0;
    double level = 0.0;
    if (in.scan("%d %d %lf\n", &i, &j, &level) != 3) break;
    if (!std::isfinite(level)) {
      m.log.write("Warning: wlinit file, record no. %lld: the level of i=%d, j=%d is no number; the reading ends there\n",
                  r + 1, i, j);
      in.recordRefused();
      break;
    }
    const int b = i <= 0 || j <= 0 || i >= m.ctl.MaxI || j >= m.ctl.MaxJ ? 0 : columnAt(m, i, j);
    const bool column = b > 0 && b < static_cast<int>(m.Bgroundwater.size());
    in.onTheGrid(column, "column");
    if (!column) continue;
    m.Bgroundwater[b] = level;
    ++used;
  }
  in.recordsRead(r);
  return used;
}

void groundwaterCoefficients(Model& m) {
  const int k = lastExtraBlock(m);
  if (k <= 0) fatal(m.log, -8, "Error in groundwater computation: no extra block in the grid\n");
  assembleGroundwater(m, k);
}

void assembleGroundwater(Model& m, int k) {
  const GroundwaterBlock g = groundwaterBlock(m, k);
  forEachColumn(m, g, [&](int, int, int b) {
    if (const int c = bottomCell(m, b)) m.Cf[c] = m.Cf_old[c] = m.Bgroundwater[b];
  });
  m.Farea[0] = 0.0;
  forEachColumn(m, g, [&](int i, int j, int b) {
    if (const int c = bottomCell(m, b)) assemble(m, i, j, c, g.blk);
  });
  forEachColumn(m, g, [&](int i, int j, int b) {
    if (const int c = bottomCell(m, b)) boundaryLevel(m, i, j, b, c, j - g.dj >= 0 ? columnAt(m, i, j - g.dj) : 0);
  });
}

namespace {

// The column arrays the groundwater computes on that the control file did
// not ask for, with the data sets that make them; nullptr: none is missing.
const char* missingGroundwaterArrays(const Model& m) {
  if (m.Bgroundwater.null()) return "the groundwater levels (F 262)";
  if (m.Bthixolevel.null()) return "the bed levels of the groundwater columns (F 236 or F 248)";
  return nullptr;
}

}  // namespace

int computeGroundwater(Model& m) {
  m.StatusText.set(" Groundwater ");
  if (const char* missing = missingGroundwaterArrays(m))
    fatal(m.log, -9, "Error in groundwater computation: the groundwater arrays are missing: %s\n", missing);
  const bool standAlone = m.ctl.GroundwaterMode == StandAloneMode;
  const int count = standAlone ? m.ctl.iterGlobalMax : IterationsPerCall;
  const int k = lastExtraBlock(m);
  m.slides.groundwaterBlock = k > 0 ? k : -1;
  if (!m.slides.groundwaterReady || m.slides.groundwaterLayout != blockLayout(m, k)) setUpGroundwater(m, k);
  SolutionAliases aliases(m);
  groundwaterCoefficients(m);
  const GroundwaterBlock g = groundwaterBlock(m, k);
  for (int n = 1; n <= count; ++n) {
    iterate(m, g);
    m.flags.noteStepComputed(Computed::Groundwater);
    if (!standAlone) continue;
    m.flow.stime += m.ctl.TimeStep;
    if (n % SurfaceUpdateInterval != 0) continue;
    m.grid.blocks[2].extra = 0;
    if (const int r = SurfaceUpdateDispatch(m); r < 0) return r;
    // The groundwater block stays the one found at the start of the run,
    // though its extra mark is gone now.
    assembleGroundwater(m, k);
    pauseBeforeCorrections(m);
  }
  pausePoint(m, 3, "PauseFlag = 3");
  return 0;
}

}  // namespace nivra
