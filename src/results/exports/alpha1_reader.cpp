// Water levels from the volume fraction of water that a two-phase OpenFOAM
// run computed on the exported grid ("alpha1", the internal field of its
// alpha file: a List<scalar> of one value per cell).
//
// A column of block 1 is wet when its bottom cell holds more water than
// air (fraction 0.5 or more); its water level lies where the fraction
// passes 0.5 going up the column, interpolated linearly between the
// centres of the two cells on either side. A dry column gets its bed
// level. The grid points then take the mean of the columns around them.
#include <cmath>
#include <memory>
#include <vector>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/exports/exports.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr const char* Alpha1Name = "alpha1";
// The characters searched for the end of the type word of the list.
constexpr long MaxSkipped = 100'000;
// A volume fraction lies in 0..1; a bounded two-phase solver may overshoot
// by round-off, which this allows.
constexpr double FractionOvershoot = 1e-3;

bool isFraction(double a) { return a >= -FractionOvershoot && a <= 1.0 + FractionOvershoot; }

// Reads the fraction of every cell 1..NoCells (slot 0 unused); a file that
// does not hold them, or a value that is no number or no fraction, is
// refused.
std::vector<double> readFractions(Model& m, TextFile& f) {
  long skipped = 0;
  int ch = 0;
  while ((ch = f.get()) != EOF && ch != '>' && ++skipped < MaxSkipped) {
  }
  int count = 0;
  if (ch != '>' || f.scan("\n%d\n", &count) != 1)
    fatalText(m.log, -89, "Error in reading number of cells from alpha 1 file\n");
  if (count != m.grid.NoCells)
    fatalText(m.log, -89,
                      cformat("Error in reading alpha 1 file: number of cells is %d, not %d\n", count, m.grid.NoCells));
  char open = 0;
  if (f.scan(" %c\n", &open) != 1 || open != '(')
    fatalText(m.log, -90, "Error in reading alpha 1 file at cell no. 1\n");
  std::vector<double> alpha(static_cast<size_t>(count) + 1, 0.0);
  for (int c = 1; c <= count; ++c)
    if (f.scan("%lf\n", &alpha[static_cast<size_t>(c)]) != 1 || !isFraction(alpha[static_cast<size_t>(c)]))
      fatalText(m.log, -90, cformat("Error in reading alpha 1 file at cell no. %d\n", c));
  return alpha;
}

// The water level of the column above bottom cell n: its bed level when
// dry, the level where the fraction passes 0.5 between two cell centres,
// or `kept` when it does not pass it.
double columnLevel(const Model& m, int n, double bed, double kept) {
  const MeshView& v = m.mesh;
  auto alpha = [&](int c) { return valueAt(m.Cconc, 0, c); };
  if (alpha(n) < 0.5) return bed;
  for (int c : cellsUp(v, n)) {
    const int t = v.nbr[MeshView::Top][c];
    if (!v.isCell(t) || !(alpha(c) > 0.5 && alpha(t) < 0.5)) continue;
    const double d = (alpha(c) - 0.5) / (alpha(c) - alpha(t));
    return (1.0 - d) * m.Czcenter[c] + d * m.Czcenter[t];
  }
  return kept;
}

// The grid-point water levels of block b from the column levels (level
// MaxK + 1): the mean of the four columns around an inner point, of the
// two along an edge, the one column at a corner.
void pointLevelsFromColumns(Model& m, const Block& b) {
  const int K = m.ctl.MaxK, C = K + 1;
  auto col = [&](int i, int j) { return m.Zgrid(i, j, C); };
  for (int i = b.istart; i <= b.iend - 1; ++i)
    for (int j = b.jstart; j <= b.jend - 1; ++j)
      m.Zgrid(i, j, K) = 0.25 * (col(i, j) + col(i + 1, j) + col(i, j + 1) + col(i + 1, j + 1));
  for (int i = b.istart; i <= b.iend - 1; ++i) {
    m.Zgrid(i, b.jstart - 1, K) = 0.5 * (col(i, b.jstart) + col(i + 1, b.jstart));
    m.Zgrid(i, b.jend, K) = 0.5 * (col(i, b.jend) + col(i + 1, b.jend));
  }
  for (int j = b.jstart; j <= b.jend - 1; ++j) {
    m.Zgrid(b.istart - 1, j, K) = 0.5 * (col(b.istart, j) + col(b.istart, j + 1));
    m.Zgrid(b.iend, j, K) = 0.5 * (col(b.iend, j) + col(b.iend, j + 1));
  }
  m.Zgrid(b.istart - 1, b.jstart - 1, K) = col(b.istart, b.jstart);
  m.Zgrid(b.iend, b.jstart - 1, K) = col(b.iend, b.jstart);
  m.Zgrid(b.istart - 1, b.jend, K) = col(b.istart, b.jend);
  m.Zgrid(b.iend, b.jend, K) = col(b.iend, b.jend);
  for (int i = b.istart - 1; i <= b.iend - 1; ++i)
    for (int j = b.jstart - 1; j <= b.jend - 1; ++j) m.Zgrid(i, j, C) = m.Zgrid(i, j, K);
}

// Whether the block's grid points and the column level fit the arrays.
bool blockFitsArrays(const Model& m, const Block& b) {
  return b.istart >= 1 && b.jstart >= 1 && b.iend <= m.ctl.MaxI && b.jend <= m.ctl.MaxJ && !m.Zgrid.null() &&
         static_cast<size_t>(m.ctl.MaxI) + 1 < m.Zgrid.extent(0) && static_cast<size_t>(m.ctl.MaxJ) + 1 < m.Zgrid.extent(1) &&
         static_cast<size_t>(m.ctl.MaxK) + 1 < m.Zgrid.extent(2);
}

}  // namespace

int readAlpha1(Model& m) {
  std::unique_ptr<TextFile> f = TextFile::open(m.path(Alpha1Name), m.log);
  if (!f) fatalText(m.log, -88, "Error: can not open alpha1 file\n");
  const std::vector<double> alpha = readFractions(m, *f);
  // Everything is checked before the fractions are stored.
  if (m.Cconc.null() || m.Cconc.extent(1) < alpha.size())
    fatalText(
        m.log, -89,
        cformat("Error in reading alpha 1 file: there is no room for the fractions of %d cells\n", m.grid.NoCells));
  const Block& b = m.grid.blocks[1];
  if (m.grid.NoBlocks >= 1 && !blockFitsArrays(m, b))
    fatalText(m.log, -89, "Error in reading alpha 1 file: block 1 lies outside the grid arrays\n");
  for (size_t c = 1; c < alpha.size(); ++c) m.Cconc(0, c) = alpha[c];
  if (m.grid.NoBlocks < 1) return 0;

  refreshMeshView(m);
  const int K = m.ctl.MaxK;
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j)
      m.Zgrid(i, j, K + 1) = columnLevel(m, bottomCell(m, i, j), m.Zgrid(i, j, 1), m.Zgrid(i, j, K));

  const int ci = m.ctl.OpenFoamLevels, cj = m.ctl.F354Value2;
  if (ci > 0) {
    if (ci <= m.ctl.MaxI + 1 && cj >= 0 && cj <= m.ctl.MaxJ + 1)
      m.log.write("water level alpha1(%d,%d): %lf\n", ci, cj, m.Zgrid(ci, cj, K + 1));
    else
      m.log.write("water level alpha1(%d,%d): F 354 names a column outside the grid\n", ci, cj);
    return 0;
  }
  pointLevelsFromColumns(m, b);
  return 0;
}

}  // namespace nivra
