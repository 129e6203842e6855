// Diagnostics of a solved two-dimensional water-level equation: columns
// whose coefficients or solution look wrong, and the mean centre
// coefficient, source and solution over the columns of the equation.
#include <algorithm>
#include <cmath>
#include <string>

#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra {

namespace {

// Sums over the columns of the equation (held columns left out).
struct ColumnSums {
  int n = 0;
  double cap = 0.0, source = 0.0, cf = 0.0;
};

// A column is held at a value with a centre coefficient of 1e20; the sums
// take only the columns the equation really solves.
void addColumns(const Model& m, const double* cf, const Block& blk, ColumnSums& s) {
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int c = bottomCell(m, i, j);
      if (c <= 0 || static_cast<size_t>(c) >= m.Cap.size() || !(m.Cap[c] < 1e10)) continue;
      ++s.n;
      s.cap += m.Cap[c];
      s.source += m.Csource[c];
      s.cf += cf[c];
    }
}

// A bottom cell whose level change is not a number, or that moves while a
// coefficient is out of its range or the change itself is huge.
bool strange(const Model& m, const double* cf, int c) {
  const double f = cf[c];
  if (std::isnan(f)) return true;
  if (!(std::fabs(f) > 1e-10)) return false;
  const double side = -1e-10;
  return m.Cap[c] < 1e-5 || m.Cae[c] < side || m.Caw[c] < side || m.Cas[c] < side || m.Can[c] < side || f > 1000.0 ||
         f < -1000.0;
}

void reportStrangeCells(const Model& m, const double* cf, const Block& blk, int location, std::string& text) {
  const int last = std::min<long long>(blk.cellend, static_cast<long long>(m.Cap.size()) - 1);
  for (int c = std::max(blk.cellstart, 1); c <= last; ++c) {
    if (!isBottomCell(m.mesh, c) || !strange(m, cf, c)) continue;
    appendf(text, "Warning, strange values in surface algorithm, F 36 %d, cell %d\n", m.ctl.FreeSurfaceAlgorithm, c);
    appendf(text, "Called from location %d\n", location);
    appendf(text, "Cap, Cae, Caw, Cas, Can, Cf, Csource = %lf %lf %lf %lf %lf %lf %lf\n", m.Cap[c], m.Cae[c], m.Caw[c],
            m.Cas[c], m.Can[c], cf[c], m.Csource[c]);
    appendf(text, "Froude no.: %lf\n", valueAt(m.Bfroude, valueAt(m.Cbedcell, c)));
  }
}

}  // namespace

void LogSurfaceAlgorithm(Model& m, int location) {
  const double* cf = m.Cf ? m.Cf : m.CfStorage.data();
  if (!cf || m.Cap.null()) return;
  const ControlVars& c = m.ctl;
  ColumnSums sums;
  std::string text;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    if (!blockTakesPart(m, b)) continue;
    const Block& blk = m.grid.blocks[b];
    addColumns(m, cf, blk, sums);
    reportStrangeCells(m, cf, blk, location, text);
  }
  if (location == 9 && c.RunLetter == 'D') {
    text += "Special data for F 369 1: \n";
    for (int b = 1; b <= 12; ++b)
      appendf(text, "Block %d, cellstart %d, cellend %d\n", b, m.grid.blocks[b].cellstart, m.grid.blocks[b].cellend);
    text += "\n";
  }
  if (c.FreeSurfaceAlgorithm == 4 || c.FreeSurfaceAlgorithm == 7)
    appendf(text, "Surface sums: Cap = %lf, Csource = %lf, Cf = %lf\n", sums.cap / sums.n, sums.source / sums.n,
            sums.cf / sums.n);
  if (!text.empty()) m.log.text(text);
}

}  // namespace nivra
