// Baroclinic pressure of a temperature layering. In every water column the
// hydrostatic head of the water above each cell is integrated from the
// temperature (density) field and compared with the neighbouring columns;
// the horizontal force enters the U and V equations less its depth mean,
// which the water-level computation carries. For W, stable layering damps
// vertical motion implicitly.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "discretisation/momentum/momentum.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using D = MeshView::Direction;
constexpr int Sides[4] = {D::South, D::East, D::North, D::West};

// Relative density (density / 1000 kg/m3) of cell x from its temperature.
double relDensity(const Model& m, int x) { return waterDensity(m.Cquality(0, x)) / WaterDensity; }
// Half the cell's height times its relative density; 0 for no cell.
double halfHead(const Model& m, int x) { return x > 0 ? m.Ckdist[x] * relDensity(m, x) : 0.0; }

// Pressure heads (m of water times relative density, from the surface to
// the centre) of a cell and of its four layer neighbours, built down the
// column one layer at a time. Index 0 is the cell itself, 1..4 the
// direction codes.
struct LayerHeads {
  double P[5] = {};
  int prev[5] = {};
  int cell[5] = {};
  void stepDown(const Model& m, int k) {
    cell[0] = k;
    for (int d : Sides) cell[d] = m.mesh.nbr[d][k];
    for (int i = 0; i < 5; ++i) {
      P[i] += halfHead(m, prev[i]) + halfHead(m, cell[i]);
      prev[i] = cell[i];
    }
  }
};

// Difference across the cell from the values of its neighbours on the
// sides `plus` and `minus`: central when both exist, one-sided otherwise.
double across(const int cell[5], const double P[5], int plus, int minus) {
  if (cell[plus] && cell[minus]) return (P[plus] - P[minus]) / 2.0;
  if (cell[plus]) return P[plus] - P[0];
  if (cell[minus]) return P[0] - P[minus];
  return 0.0;
}

// The area component of the equation in hand on face s (0 for no face).
double areaOf(const Model& m, int s) {
  if (!m.mesh.isSurface(s)) return 0.0;
  return m.eq.Equation == 1 ? m.Fareax[s] : m.Fareay[s];
}

// Horizontal force of the head differences dPx, dPy on cell k: rho g / 2,
// as the two opposite face areas are summed.
double force(const Model& m, int k, double dPx, double dPy) {
  const MeshView& v = m.mesh;
  return HalfWaterWeight * ((areaOf(m, v.surf[D::East][k]) + areaOf(m, v.surf[D::West][k])) * dPx +
                            (areaOf(m, v.surf[D::North][k]) + areaOf(m, v.surf[D::South][k])) * dPy);
}

// Whether a layer neighbour of k has its centre at another height.
bool unlevel(const Model& m, int k) {
  for (int d : Sides) {
    const int n = m.mesh.nbr[d][k];
    if (n > 0 && std::fabs(m.Czcenter[n] - m.Czcenter[k]) > 1e-7) return true;
  }
  return false;
}

// Column sums of the layer-neighbour force, with the depth means the face
// fluxes use.
struct ColumnSums {
  double H = 0, F = 0, Px = 0, Py = 0;
  double eastH = 0, east = 0, northH = 0, north = 0;
};

// Layer neighbours (grid algorithms 0 and 1200): first pass the column sums,
// second pass the source and the per-cell and per-face head deviations. With
// `levelOnly` the column stops at its first unlevel cell.
void layerNeighbourColumn(Model& m, int top, bool levelOnly) {
  const double sf = m.ctl.StratificationFactor;
  ColumnSums sum;
  LayerHeads h;
  for (int k : cellsDown(m.mesh, top)) {
    if (levelOnly && unlevel(m, k)) break;
    h.stepDown(m, k);
    const double dPx = across(h.cell, h.P, D::East, D::West), dPy = across(h.cell, h.P, D::North, D::South);
    const double w = m.Ckdist[k];
    sum.H += w, sum.F += force(m, k, dPx, dPy), sum.Px += w * dPx, sum.Py += w * dPy;
    if (h.cell[D::East]) sum.eastH += w, sum.east += w * (h.P[D::East] - h.P[0]);
    if (h.cell[D::North]) sum.northH += w, sum.north += w * (h.P[D::North] - h.P[0]);
  }
  if (sum.H <= 0.0) return;
  LayerHeads g;
  for (int k : cellsDown(m.mesh, top)) {
    if (levelOnly && unlevel(m, k)) break;
    g.stepDown(m, k);
    const double dPx = across(g.cell, g.P, D::East, D::West), dPy = across(g.cell, g.P, D::North, D::South);
    m.Csource[k] -= sf * (force(m, k, dPx, dPy) - sum.F * m.Ckdist[k] / sum.H);
    m.CrcCell1[k] = dPx - sum.Px / sum.H;
    m.CrcCell2[k] = dPy - sum.Py / sum.H;
    if (g.cell[D::East]) m.FrcSurf[m.mesh.surf[D::East][k]] = g.P[D::East] - g.P[0] - sum.east / (sum.eastH + 1e-30);
    if (g.cell[D::North])
      m.FrcSurf[m.mesh.surf[D::North][k]] = g.P[D::North] - g.P[0] - sum.north / (sum.northH + 1e-30);
  }
}

// Layer neighbours with the depth-averaged density difference carried as
// the column's mean (F 69 value 1 = 2 or 3).
void depthAveragedColumn(Model& m, int top) {
  const double sf = m.ctl.StratificationFactor;
  double rho[5] = {}, depth[5] = {};
  double H = 0.0, sumF = 0.0;
  int bed = top;
  LayerHeads h;
  for (int k : cellsDown(m.mesh, top)) {
    h.stepDown(m, k);
    for (int i = 0; i < 5; ++i)
      if (h.cell[i]) rho[i] += halfHead(m, h.cell[i]), depth[i] += m.Ckdist[h.cell[i]];
    H += m.Ckdist[k];
    sumF += force(m, k, across(h.cell, h.P, D::East, D::West), across(h.cell, h.P, D::North, D::South));
    bed = k;
  }
  if (H <= 0.0) return;
  int bedCells[5] = {bed};
  for (int d : Sides) bedCells[d] = m.mesh.nbr[d][bed];
  for (int i = 0; i < 5; ++i) rho[i] /= depth[i] + 1e-30;
  const double mean = H * H * force(m, bed, across(bedCells, rho, D::East, D::West),
                                    across(bedCells, rho, D::North, D::South)) / m.Ckdist[bed];
  double scale = 1.0;
  if (m.ctl.F69Value1 == 3) scale = std::clamp(-mean / (-sf * sumF + 1e-30), 0.1, 1.0);
  LayerHeads g;
  for (int k : cellsDown(m.mesh, top)) {
    g.stepDown(m, k);
    const double F = force(m, k, across(g.cell, g.P, D::East, D::West), across(g.cell, g.P, D::North, D::South));
    m.Csource[k] -= sf * (scale * F - mean * m.Ckdist[k] / H);
  }
}

// Half-cell head of the water of the neighbouring column (of its cell nb)
// at the depth of cell j below its own surface `level`: nb itself when it
// lies at j's height, else the temperature interpolated between the two
// cells of that column around the same depth (its top or bed cell beyond
// its ends), with j's thickness.
double equalDepthHalfHead(const Model& m, int j, int nb, double level) {
  if (std::fabs(m.Czcenter[nb] - m.Czcenter[j]) <= 1e-7) return halfHead(m, nb);
  const int top = columnTop(m.mesh, nb);
  const double dEta = level - (m.Czcenter[top] + m.Ckdist[top]);
  const double target = m.Czcenter[j] - dEta;
  int u = 0, n = 0;  // the last cell down to the target level and the first one below it
  for (int x : cellsDown(m.mesh, top)) {
    if (m.Czcenter[x] < target) {
      n = x;
      break;
    }
    u = x;
  }
  double T;
  if (n == 0) T = m.Cquality(0, u);       // deeper than the neighbour column: its bed cell
  else if (u == 0) T = m.Cquality(0, n);  // above its top centre: its top cell
  else {
    const double f = (m.Czcenter[u] - target) / (m.Czcenter[u] - m.Czcenter[n] + 1e-30);
    T = f * m.Cquality(0, n) + (1.0 - f) * m.Cquality(0, u);
  }
  return m.Ckdist[j] * waterDensity(T) / WaterDensity;
}

// Head of the neighbouring water on side d at the depth of cell k, summed
// over the cells of k's column from the top; it stops at a cell with no
// neighbour on that side.
double equalDepthHead(const Model& m, int top, int k, int d, double level) {
  double P = 0.0;
  for (int j : cellsDown(m.mesh, top)) {
    const int nb = m.mesh.nbr[d][j];
    if (nb <= 0) break;
    P += (j == k ? 1.0 : 2.0) * equalDepthHalfHead(m, j, nb, level);
    if (j == k) break;
  }
  return P;
}

// The force on cell k whose own head is `own`, against the neighbouring
// water at equal depth below the surface.
double equalDepthForce(const Model& m, int top, int k, double own, double level) {
  int cell[5] = {k};
  double P[5] = {own};
  for (int d : Sides) {
    cell[d] = m.mesh.nbr[d][k];
    P[d] = cell[d] ? equalDepthHead(m, top, k, d, level) : 0.0;
  }
  return force(m, k, across(cell, P, D::East, D::West), across(cell, P, D::North, D::South));
}

// Equal-depth interpolation (F 69 value 2 = 3): the neighbouring heads are
// taken at the same depth below each column's own surface.
void equalDepthColumn(Model& m, int top) {
  const double level = m.Czcenter[top] + m.Ckdist[top];
  double H = 0.0, sumF = 0.0, own = 0.0;
  int above = 0;
  for (int k : cellsDown(m.mesh, top)) {
    own += halfHead(m, above) + halfHead(m, k);
    H += m.Ckdist[k];
    sumF += equalDepthForce(m, top, k, own, level);
    above = k;
  }
  if (H <= 0.0) return;
  own = 0.0;
  above = 0;
  for (int k : cellsDown(m.mesh, top)) {
    own += halfHead(m, above) + halfHead(m, k);
    const double F = equalDepthForce(m, top, k, own, level);
    m.Csource[k] -= m.ctl.StratificationFactor * (F - sumF * m.Ckdist[k] / H);
    above = k;
  }
}

// Vertical gradient of the relative density at cell k (lower minus upper
// over their distance); 0 in a one-cell column.
double densityGradient(const Model& m, int k) {
  const int t = m.mesh.nbr[D::Top][k], b = m.mesh.nbr[D::Bottom][k];
  if (t == 0 && b > 0) return (relDensity(m, b) - relDensity(m, k)) / (m.Ckdist[k] + m.Ckdist[b]);
  if (b == 0 && t > 0) return (relDensity(m, k) - relDensity(m, t)) / (m.Ckdist[k] + m.Ckdist[t]);
  if (t > 0 && b > 0) return (relDensity(m, b) - relDensity(m, t)) / (m.Czcenter[t] - m.Czcenter[b]);
  return 0.0;
}

// Buoyancy damping of the vertical velocity in stably layered water: the
// term -S W goes into the source as far as the source can carry it, the
// rest into the centre coefficient.
void buoyancyDamping(Model& m, int first, int last) {
  const double dt = m.ctl.TimeStep;
#pragma omp parallel for schedule(static)
  for (int k = first; k <= last; ++k) {
    const double S = std::max(0.0, dt * WaterWeight * m.Cvol[k] * densityGradient(m, k));
    if (S == 0.0) continue;
    const double W = m.Czvel[k], split = W * S + 1e-10;
    const double f = split != 0.0 ? std::clamp(m.Csource[k] / split, 0.0, 1.0) : 0.0;
    m.Csource[k] -= W * f * S;
    m.Cap[k] += (1.0 - f) * S;
  }
}

}  // namespace

int densityPressureSource(Model& m) {
  const ControlVars& c = m.ctl;
  if (c.TemperatureComponent != 1 || !(c.StratificationFactor > 0.0) || m.Cquality.rows() == 0) return 0;
  const int eq = m.eq.Equation, first = m.grid.FirstCell, last = m.grid.LastCell;
  if (eq == 3) {
    if (c.F69Value1 >= 1 && c.G40Value > 0) buoyancyDamping(m, first, last);
    return 0;
  }
  if (eq != 1 && eq != 2) return 0;
  int algorithm = 0;  // 'A' .. 'D', 0 none
  if (c.F69Value2 == 3) algorithm = 'A';
  else if (c.F69Value1 == 2 || c.F69Value1 == 3) algorithm = 'B';
  else if (c.F69Value1 <= 1 && c.GridAlgorithm == 0) algorithm = 'C';
  else if (c.F69Value1 <= 1 && c.GridAlgorithm == 1200) algorithm = 'D';
  if (algorithm == 0) return 0;
  const int* above = m.mesh.nbr[D::Top];
#pragma omp parallel for schedule(dynamic, 16)
  for (int top = first; top <= last; ++top) {
    if (above[top] != 0) continue;
    if (algorithm == 'A') equalDepthColumn(m, top);
    else if (algorithm == 'B') depthAveragedColumn(m, top);
    else layerNeighbourColumn(m, top, algorithm == 'C');
  }
  return 0;
}

}  // namespace nivra
