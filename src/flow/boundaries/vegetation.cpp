// Vegetation in the water: the vegetation value of every cell from the
// tables of "vegdata" (interpolated in the vertical and in time), and the
// drag the plants exert on the flow in the velocity equations.
#include <algorithm>
#include <cmath>
#include <string>

#include "flow/boundaries/boundaries.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/log.h"
#include "model/physics.h"

namespace nivra {

double vegetationProfile(const double* L, const double* V, int n, double z) {
  if (n <= 0) return 0.0;
  if (z < L[0]) return V[0];
  if (z > L[n - 1]) return 0.0;
  for (int k = 1; k < n; ++k)
    if (z < L[k] || k == n - 1) {
      const double f = (L[k] - z) / (L[k] + Tiny - L[k - 1]);
      return f * V[k - 1] + (1.0 - f) * V[k];
    }
  return V[0];  // a single level, z on it
}

namespace {

// The pair of time records a simulated time lies between, and the weight
// of the later one.
struct TimeWeight {
  int record;     // the later record
  double weight;  // of `record`; 1 - weight for record - 1
};

TimeWeight timeWeight(const Model& m) {
  const int steps = static_cast<int>(std::min<size_t>(m.ctl.VegdataSteps, m.Bvegtime.size()));
  if (steps <= 1) return {0, 1.0};
  const double t = m.flow.stime;
  const double* T = m.Bvegtime.data();
  // Before the first time the first record holds, from the last time on the last.
  if (t < T[0]) return {1, 0.0};
  for (int n = steps - 1; n >= 1; --n)
    if (T[n - 1] <= t && t < T[n]) return {n, (t - T[n - 1]) / (T[n] + Tiny - T[n - 1])};
  return {steps - 1, 1.0};
}

// F 1 = D: a vegetation value far outside what a table can give is
// reported with the tables it came from.
void reportOddValue(Model& m, int cell, int i, int j, int b, TimeWeight w) {
  const int levels = m.ctl.VegdataParam2;
  std::string s = cformat("Error in setting porosity: value (%d) = %le \n", cell, m.Cporosity[cell]) +
                  cformat("i=%d,j=%d,b=%d,nx=%d,ny=%d,iTime=%d\n", i, j, b, m.ctl.MaxI, m.ctl.MaxJ, w.record) +
                  cformat("midt = %le,\n", w.weight);
  const int earlier = w.record > 0 ? w.record - 1 : 0;
  for (int n = 0; n < levels; ++n) {
    appendf(s, "Bveg[b][iTime][0][%d] = %le,Bveg[b][iTime][1][%d] = %le\n", n, m.Bveg(b, w.record, 0, n), n,
            m.Bveg(b, w.record, 1, n));
    appendf(s, "Bveg[b][iTime-1][0][%d] = %le,Bveg[b][iTime-1][1][%d] = %le\n", n, m.Bveg(b, earlier, 0, n), n,
            m.Bveg(b, earlier, 1, n));
  }
  m.log.text(s);
}

// Cporosity of every cell of the columns i = 2..MaxI+1, j = 2..MaxJ+1 that
// have cells and a bed-column number.
void interpolateVegetation(Model& m) {
  const ControlVars& c = m.ctl;
  const TimeWeight w = timeWeight(m);
  const int levels = c.VegdataParam2;
  const int earlier = w.record > 0 ? w.record - 1 : 0;
  const size_t columns = m.Bveg.extent(0);
  for (int i = 2; i <= c.MaxI + 1; ++i)
    for (int j = 2; j <= c.MaxJ + 1; ++j) {
      const int bottom = bottomCell(m, i, j);
      if (bottom <= 0) continue;
      const int b = m.BcellIJ(i, j);
      if (b <= 0 || static_cast<size_t>(b) >= columns) continue;
      const double* Ln = &m.Bveg(b, w.record, 0, 0);
      const double* Vn = &m.Bveg(b, w.record, 1, 0);
      const double* Lp = &m.Bveg(b, earlier, 0, 0);
      const double* Vp = &m.Bveg(b, earlier, 1, 0);
      for (int cell : cellsUp(m.mesh, bottom)) {
        const double z = m.Czcenter[cell];
        m.Cporosity[cell] = w.weight * vegetationProfile(Ln, Vn, levels, z) +
                            (1.0 - w.weight) * vegetationProfile(Lp, Vp, levels, z);
        if (c.RunLetter == 'D' && !(m.Cporosity[cell] >= -1e7 && m.Cporosity[cell] <= 1e6))
          reportOddValue(m, cell, i, j, b, w);
      }
    }
}

// The drag of the plants on the velocity of equation e (1 U, 2 V, 3 W):
// 1000 h P |u| A per cell, h half the cell height, P the vegetation value,
// A the bed area of the cell or 1.
void vegetationDrag(Model& m, int e) {
  const int mode = m.ctl.VegetationMode;
  if (e < 1 || e > 3 || (mode != 1 && mode != 2) || (mode == 2 && e == 3)) return;
  const double* u = e == 1 ? m.Cxvel.data() : e == 2 ? m.Cyvel.data() : m.Czvel.data();
  const int* bottom = m.mesh.surf[MeshView::Bottom];
  const bool bedArea = m.flow.VegdataBedArea == 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double A = bedArea ? m.Farea[bottom[c]] : 1.0;
    const double k = WaterDensity * m.Ckdist[c] * m.Cporosity[c] * A;
    if (mode == 1)
      m.Cap[c] += k * std::fabs(u[c]);
    else
      m.Csource[c] += k * u[c] * std::fabs(u[c]);
  }
}

}  // namespace

int ReadVegdata(Model& m) {
  const ControlVars& c = m.ctl;
  const Array4<double>& B = m.Bveg;
  if (m.Cporosity.size() <= static_cast<size_t>(m.grid.NoCells) || B.extent(1) < static_cast<size_t>(c.VegdataSteps) ||
      B.extent(2) < 2 || B.extent(3) < static_cast<size_t>(c.VegdataParam2) ||
      m.Bvegtime.size() < static_cast<size_t>(c.VegdataSteps))
    fatal(m.log, 1,
          "Input error: F 115 asks for vegetation, but the vegetation arrays of F 201 were not made.\n"
          "Give F 115 and F 201 in the control file that starts the run.\n");
  if (m.flow.VegdataRead == 0) readVegdataFile(m);
  interpolateVegetation(m);
  vegetationDrag(m, m.eq.Equation);
  return 0;
}

}  // namespace nivra
