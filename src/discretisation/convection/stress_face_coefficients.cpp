// Face coefficients of the elastic displacement equations of the bed
// (one component at a time), by the boundary mode of F 259: a constant
// stiffness per face instead of a diffusivity and a flux.
#include <cmath>

#include "discretisation/convection/convection.h"
#include "model/model.h"
#include "discretisation/equation/face_kernels.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

bool lateral(int code) { return code >= South && code <= West; }

// Mode 9: the stiffness of normal strain across the face for the component
// along its normal, of shear for the others.
void stiffnessMode9(Model& m, const kernels::SideTables& t, int component, int s) {
  const double E = m.ctl.YoungsModulus, nu = m.ctl.PoissonRatio;
  const MeshView& mesh = m.mesh;
  const int c1 = mesh.fcell1[s], c2 = mesh.fcell2[s], t1 = mesh.ftype1[s], t2 = mesh.ftype2[s];
  const bool inside = isInteriorFace(mesh, s);
  const double d = m.Fdist1[s] + m.Fdist2[s];
  const double a = inside ? E * m.Farea[s] / ((1.0 - nu * nu) * d) : 0.0;
  const double b = inside ? E * m.Farea[s] / ((2.0 + nu) * d) : 0.0;
  auto value = [&](int code) { return (component == 3) == lateral(code) ? b : a; };
  if (lateral(t1) || t1 == Top) t.store(t1, c1, value(t1));
  if (lateral(t2) || t2 == Bottom) t.store(t2, c2, value(t2));
}

// Mode 5: the stress scale of the elastic computation on the plan area.
void stiffnessMode5(Model& m, const kernels::SideTables& t, int s) {
  const MeshView& mesh = m.mesh;
  const int c1 = mesh.fcell1[s], c2 = mesh.fcell2[s], t1 = mesh.ftype1[s], t2 = mesh.ftype2[s];
  const bool inside = isInteriorFace(mesh, s);
  const double v = inside ? m.sed.StressScale * m.Fareaz[s] : 0.0;
  const double d = m.Fdist1[s] + m.Fdist2[s];
  if (t1 == South || t1 == East) t.store(t1, c1, v);
  if (t1 == Top) t.store(t1, c1, inside ? v / d : 0.0);
  if (t2 == Bottom) t.store(t2, c2, inside ? v / d : 0.0);
}

// Mode 2: the upstream side by the sign of Fflux, and the vertical
// stiffness of the top face.
void stiffnessMode2(Model& m, const kernels::SideTables& t, int component, int s) {
  const double E = m.ctl.YoungsModulus;
  const MeshView& mesh = m.mesh;
  const int c1 = mesh.fcell1[s], c2 = mesh.fcell2[s], t1 = mesh.ftype1[s], t2 = mesh.ftype2[s];
  const bool inside = isInteriorFace(mesh, s);
  const double v = inside ? 0.5 * E * m.Farea[s] : 0.0;
  const double F = m.Fflux[s];
  if (lateral(t1)) t.store(t1, c1, F < 0.0 && inside ? v / m.Fdist1[s] : 0.0);
  if (t1 == Top && c1 > 0) {
    if (component == 3) {
      const int above = mesh.nbr[Top][c1];
      const double span = above > 0 ? m.Ckdist[c1] + m.Ckdist[above] : m.Ckdist[c1];
      t.store(Top, c1, E * m.Fareaz[s] / span);
    } else if (component == 2 && F < 0.0) {
      t.store(Top, c1, 0.5 * E * std::fabs(m.Fareay[s]) / m.Fdist1[s]);
    }
  }
  if (lateral(t2)) t.store(t2, c2, F > 0.0 && inside ? v / m.Fdist2[s] : 0.0);
  if (t2 == Bottom) t.store(Bottom, c2, 0.0);
}

}  // namespace

void constantDiffusionFaceCoefficients(Model& m, int component, int firstSurface, int lastSurface) {
  const int mode = m.ctl.StressBoundaryMode;
  if (mode != 9 && mode != 5 && mode != 2) return;
  const kernels::SideTables t(m);
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fflux) - 1);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    if (mode == 9)
      stiffnessMode9(m, t, component, s);
    else if (mode == 5)
      stiffnessMode5(m, t, s);
    else
      stiffnessMode2(m, t, component, s);
  }
}

}  // namespace nivra
