// The water-level equations of F 36 = 4 (five points) and F 36 = 8 (nine
// points): the change of every column's level pulled towards the head
// differences to its neighbour columns, each neighbour weighted by the
// flow direction towards it and the column's Froude number.
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "model/not_available.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The head difference towards a neighbour of F 36 = 4 raised to the
// limiting depth hc minus the depth h: on the dispatch route towards every
// neighbour upstream of the flow (a < 0); on the own route as F 246 #1
// asks (1 upstream only, 2 always, otherwise never).
double headFloor4(const Model& m, LevelRoute route, double d, double a, double hc, double h) {
  const int floor = m.ctl.F246Value1;
  const bool raise = route == LevelRoute::Dispatch ? a < 0.0 : floor == 2 || (floor == 1 && a < 0.0);
  return raise ? std::max(d, hc - h) : d;
}

}  // namespace

void assembleColumn4(Model& m, int b, LevelRoute route) {
  const MeshView& v = m.mesh;
  const bool own = route == LevelRoute::Own;
  const int c = columnTop(v, b);
  const int x = m.ctl.SurfaceLevelFlag == 1 ? c : b;
  const ColumnFlow flow = columnFlow(m, b);
  const double h = 2.0 * flow.H;
  const double Fr = flow.U / std::sqrt(Gravity * h);
  const double e = inverseSpeed(m, c);
  const double hc = columnLimitingDepth(m, b, flow, Fr);
  const int sides[4] = {MeshView::West, MeshView::East, MeshView::South, MeshView::North};
  Array<double>* coefficient[4] = {&m.Caw, &m.Cae, &m.Cas, &m.Can};
  int top[4] = {};
  double dx[4] = {}, dy[4] = {}, L[4] = {}, sumL = 0.0;
  for (int n = 0; n < 4; ++n) {
    const int nb = v.nbr[sides[n]][x];
    if (nb <= 0) continue;
    top[n] = columnTop(v, nb);
    dx[n] = m.Cxcenter[top[n]] - m.Cxcenter[c], dy[n] = m.Cycenter[top[n]] - m.Cycenter[c];
    L[n] = std::sqrt(dx[n] * dx[n] + dy[n] * dy[n]);
    sumL += L[n];
  }
  // The own route assembles a column reached twice afresh; the dispatch
  // route adds to what the first visit left.
  if (own) m.Csource[b] = 0.0;
  for (int n = 0; n < 4; ++n) {
    if (own) (*coefficient[n])[b] = 0.0;
    if (top[n] == 0) continue;
    const double a = (dx[n] * m.Cxvel[c] + dy[n] * m.Cyvel[c]) * e / L[n];
    const double d = headFloor4(m, route, headDifference(m, top[n], c, L[n]), a, hc, h);
    double f = directionFroudeWeight(m, a, Fr);
    if (!own)
      f /= L[n];
    else if (m.ctl.F422Option == 1)
      f *= sumL / (L[n] + Tiny);
    (*coefficient[n])[b] += f;
    m.Csource[b] += d * f;
  }
  m.Cap[b] = m.Caw[b] + m.Cae[b] + m.Cas[b] + m.Can[b] + Tiny;
}

ColumnFlow columnFlow(const Model& m, int b) {
  double H = 0.0, q = 0.0;
  for (int c : cellsUp(m.mesh, b)) {
    H += m.Ckdist[c];
    q += (m.Cxvel[c] * m.Cxvel[c] + m.Cyvel[c] * m.Cyvel[c]) * m.Ckdist[c];
  }
  return {H, std::sqrt(q / H)};
}

double halfDepth(const Model& m, int b) {
  double H = 0.0;
  for (int c : cellsUp(m.mesh, b)) H += m.Ckdist[c];
  return H;
}

double inverseSpeed(const Model& m, int c) {
  return 1.0 / std::sqrt(m.Cxvel[c] * m.Cxvel[c] + Tiny + m.Cyvel[c] * m.Cyvel[c]);
}

double columnLimitingDepth(const Model& m, int b, const ColumnFlow& f, double Fr) {
  if (Fr <= 1.0) return 0.0;
  const double nz = m.Fvec_z[m.mesh.surf[MeshView::Bottom][b]];
  const double h = 2.0 * f.H;
  if (nz > 0.9) return std::pow(2.0 / std::sqrt(Gravity) * f.U * f.H, 0.666666673);
  if (nz < 0.9) {
    const double strickler = 26.0 / std::pow(m.Croughness[b], 1.0 / 6.0);
    return std::pow(f.U * h / (strickler * std::sqrt(bedSlopeAngle(nz)) + Tiny), 0.6);
  }
  return 0.0;
}

void assembleColumn8(Model& m, int b, LevelRoute route) {
  const MeshView& v = m.mesh;
  const NineCells nine = nineCells(v, b);
  const int c = columnTop(v, b);
  const double Fr = m.Bfroude[m.Cbedcell[b]];
  const double e = inverseSpeed(m, c);
  const double h = 2.0 * halfDepth(m, b);
  m.Cap[b] = Tiny;
  m.Csource[b] = 0.0;
  for (int k = 1; k <= 8; ++k) {
    double coefficient = 0.0;
    if (nine.cell[k] > 0) {
      const int t = columnTop(v, nine.cell[k]);
      const double dx = m.Cxcenter[t] - m.Cxcenter[c], dy = m.Cycenter[t] - m.Cycenter[c];
      const double r = 1.0 / std::sqrt(dx * dx + Tiny + dy * dy);
      const double cosine = r * e * (dx * m.Cxvel[c] + dy * m.Cyvel[c]);
      const double L = 1.0 / (r + Tiny);
      double d = headDifference(m, t, c, L);
      if (cosine < 0.0) d = std::max(d, -h);
      coefficient = (route == LevelRoute::Own ? r : L) * directionFroudeWeight(m, cosine, Fr);
      m.Csource[b] += d * coefficient;
      m.Cap[b] += coefficient;
    }
    (*ninePointCoefficient(m, k))[b] = coefficient;
  }
}

int levelCoefficientsOption4(Model& m) {
  clearLevelEquation(m, {&m.Caw, &m.Cas, &m.Can, &m.Cae, &m.Cat, &m.Cab, &m.Csource}, 0.0001);
  forEachLevelColumn(m, true, [&](int, int, int b) { assembleColumn4(m, b, LevelRoute::Dispatch); });
  return waterLevelBoundaryTerms(m);
}

int levelCoefficientsOption8(Model& m) {
  if (!cornerArraysMade(m, "levelCoefficientsOption8")) return NotAvailable;
  clearNinePointEquation(m);
  forEachLevelColumn(m, true, [&](int, int, int b) { assembleColumn8(m, b, LevelRoute::Dispatch); });
  return waterLevelBoundaryTerms(m);
}

}  // namespace nivra
