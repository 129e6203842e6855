// Mass fluxes through the cell faces from the cell velocities and
// pressures (Rhie-Chow interpolation).
//
// The flux of an interior face is 1000 x (u_f . A + RC): the distance-
// weighted face velocity through the area vector plus a correction that
// compares the pressure difference across the face with the interpolated
// pressure gradients of its two cells, weighted by the interpolated
// inverse centre coefficient of the U equation. A smooth pressure field
// (linear on a uniform grid) gives no correction; a pressure oscillating
// from cell to cell gives a flux from the high to the low cells that damps
// it. Boundary faces carry no flux.
//
// The variant (F 36 = 11, F 235 = 13, F 113, F 69 value 6) is chosen once
// per call, outside the surface loop; each variant is its own instance of
// the loop.
#include <cmath>

#include "discretisation/convection/convection.h"
#include "model/model.h"
#include "grid/generation.h"
#include "model/physics.h"
#include "model/transient.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

enum class Variant {
  Default,          // F 113 0 or 1 (and any value without a rule of its own)
  ThinFaces,        // F 113 2: lateral faces thinner than F 86 carry nothing
  OneSided,         // F 113 3: the face difference for a missing back cell
  OneSidedLimited,  // F 113 4: as 3, correction at most 0.2 |u_f . A|
  Quadratic,        // F 113 5: missing back pressure extrapolated quadratically
  QuadraticMean,    // F 113 6: gradients of 5, unweighted mean
  BothBacks,        // F 113 7: both back cells needed, limited as 4
  BothBacksTriangles,  // F 113 8: as 7, limited only at triangular cells
  Piezometric,      // F 36 11: lateral faces with the piezometric pressure
  Triangles,        // F 235 13: doubled correction at triangular cells
  Density,          // F 69 value 6 > 0: density corrections of the gradients
  Keep,             // F 69 value 6 < 0: the face loop computes nothing
};

Variant chooseVariant(const ControlVars& c) {
  if (c.FreeSurfaceAlgorithm == 11) return Variant::Piezometric;
  if (c.SpecialTreatment == 13) return Variant::Triangles;
  switch (c.F113Option) {
    case 2: return Variant::ThinFaces;
    case 3: return Variant::OneSided;
    case 4: return Variant::OneSidedLimited;
    case 5: return Variant::Quadratic;
    case 6: return Variant::QuadraticMean;
    case 7: return Variant::BothBacks;
    case 8: return Variant::BothBacksTriangles;
    default: break;
  }
  if (c.F113Option >= 1 && c.F113Option <= 8) return Variant::Default;  // 1
  if (c.F69Value6 > 0) return Variant::Density;
  if (c.F69Value6 < 0) return Variant::Keep;
  return Variant::Default;
}

// The face velocity of the triangular-cell forms and of 5 and 8 takes no
// mean with the previous time step.
constexpr bool averagesOldVelocity(Variant v) {
  return v != Variant::Triangles && v != Variant::Quadratic && v != Variant::BothBacksTriangles;
}
// Those of 13 and 8 keep their correction on bed-side faces under F 69 value 2.
constexpr bool hasVerticalRule(Variant v) { return v != Variant::Triangles && v != Variant::BothBacksTriangles; }

// What the face loop reads, taken once per call.
struct Fields {
  const int *cell1, *cell2, *back1, *back2, *type1, *type2, *trekant;
  const double *dist1, *dist2, *area, *ax, *ay, *az, *dz;
  const double *u, *v, *w, *uOld, *vOld, *wOld, *P, *z, *kdist, *invAp, *rc1, *rc2, *rcSurf;
  const int *above, *below;
  double relax;      // |F 21| x 1 / velocity relaxation
  double thinFace;   // F 86
  double minDepth;   // F 94
  bool oldMean;      // mean with the previous time step's velocities (F 61, transient runs)
  bool verticalRule; // F 69 value 2 above 9: no correction on bed-side faces
  double* flux;
};

Fields fieldsOf(Model& m) {
  const ControlVars& c = m.ctl;
  const MeshView& mesh = m.mesh;
  Fields f{};
  f.cell1 = mesh.fcell1, f.cell2 = mesh.fcell2;
  f.back1 = m.Fcell1back.data(), f.back2 = m.Fcell2back.data();
  f.type1 = mesh.ftype1, f.type2 = mesh.ftype2;
  f.trekant = m.Ctrekant.null() ? nullptr : m.Ctrekant.data();
  f.dist1 = m.Fdist1.data(), f.dist2 = m.Fdist2.data(), f.area = m.Farea.data();
  f.ax = m.Fareax.data(), f.ay = m.Fareay.data(), f.az = m.Fareaz.data(), f.dz = m.Fdz.data();
  f.u = m.Cxvel.data(), f.v = m.Cyvel.data(), f.w = m.Czvel.data();
  f.P = m.Pres.data(), f.z = m.Czcenter.data(), f.kdist = m.Ckdist.data(), f.invAp = m.CinvAp.data();
  f.rc1 = m.CrcCell1.data(), f.rc2 = m.CrcCell2.data(), f.rcSurf = m.FrcSurf.data();
  f.above = mesh.nbr[Top], f.below = mesh.nbr[Bottom];
  const bool transient = isTransient(c) && !m.Cxvel_old.null() && !m.Cyvel_old.null() && !m.Czvel_old.null();
  f.oldMean = transient && c.F61Value > 1e-8;
  if (f.oldMean) f.uOld = m.Cxvel_old.data(), f.vOld = m.Cyvel_old.data(), f.wOld = m.Czvel_old.data();
  f.relax = std::fabs(c.RhieChowRelax) * m.eq.VelocityRelaxInverse;
  f.thinFace = c.F86Value;
  f.minDepth = c.MinDepth;
  f.verticalRule = c.F69Value2 > 9;
  f.flux = m.Fflux.data();
  return f;
}

bool triangular(const Fields& f, int c) { return f.trekant && f.trekant[c] > 0; }
// A cell alone in its column (no cell above or below).
bool aloneInColumn(const Fields& f, int c) { return f.above[c] == 0 && f.below[c] == 0; }

// The correction is at most 0.2 times the convective flow, with its own sign.
double limited(double rc, double flow) {
  const double cap = 0.2 * std::fabs(flow);
  return std::fabs(rc) > cap ? std::copysign(cap, rc) : rc;
}

// The pressure differences across c1 (G1 = P2 - P[b1]) and across c2
// (G2 = P[b2] - P1), with a missing back pressure extrapolated quadratically.
void quadraticGradients(const Fields& f, int b1, int b2, double P1, double P2, double& G1, double& G2) {
  G1 = b1 > 0 ? P2 - f.P[b1] : 4.0 * P2 - 3.0 * P1 - f.P[b2];
  G2 = b2 > 0 ? f.P[b2] - P1 : 3.0 * P2 - 4.0 * P1 + f.P[b1];
}

template <Variant V>
void faceLoop(const Fields& f, int first, int last) {
  for (int s = first; s <= last; ++s) {
    const int c1 = f.cell1[s], c2 = f.cell2[s];
    if (c1 <= 0 || c2 <= 0) {
      f.flux[s] = 0.0;
      continue;
    }
    const int b1 = f.back1[s] > 0 ? f.back1[s] : 0, b2 = f.back2[s] > 0 ? f.back2[s] : 0;
    const int t1 = f.type1[s], t2 = f.type2[s];
    const double w1 = f.dist2[s] / (f.dist1[s] + f.dist2[s]), w2 = 1.0 - w1;
    const double K = f.relax * f.area[s] * f.area[s] * (w1 * f.invAp[c1] + w2 * f.invAp[c2]);
    const double P1 = f.P[c1], P2 = f.P[c2], dP = P2 - P1;

    double uf = w1 * f.u[c1] + w2 * f.u[c2], vf = w1 * f.v[c1] + w2 * f.v[c2], wf = w1 * f.w[c1] + w2 * f.w[c2];
    if (averagesOldVelocity(V) && f.oldMean) {
      uf = 0.5 * (uf + w1 * f.uOld[c1] + w2 * f.uOld[c2]);
      vf = 0.5 * (vf + w1 * f.vOld[c1] + w2 * f.vOld[c2]);
      wf = 0.5 * (wf + w1 * f.wOld[c1] + w2 * f.wOld[c2]);
    }
    const double flow = uf * f.ax[s] + vf * f.ay[s] + wf * f.az[s];

    double rc = 0.0;
    if constexpr (V == Variant::Default || V == Variant::ThinFaces || V == Variant::Triangles ||
                  V == Variant::Piezometric) {
      if (b1 > 0 && b2 > 0) {
        const double G1 = P2 - f.P[b1], G2 = f.P[b2] - P1;
        double k = K;
        if constexpr (V == Variant::Triangles) k = triangular(f, c1) || triangular(f, c2) ? 2.0 * K : K;
        if (V == Variant::Piezometric && t1 < MeshView::Bottom) {
          const double z1 = f.z[c1], z2 = f.z[c2];
          rc = k * (w1 * (0.5 * G1 + HalfWaterWeight * (z2 - f.z[b1])) +
                    w2 * (0.5 * G2 + HalfWaterWeight * (f.z[b2] - z1)) - dP - WaterWeight * (z2 - z1));
        } else {
          rc = k * (0.5 * (w1 * G1 + w2 * G2) - dP);
        }
      }
    } else if constexpr (V == Variant::OneSided || V == Variant::OneSidedLimited) {
      if (b1 > 0 || b2 > 0) {
        const double g1 = b1 > 0 ? 0.5 * (P2 - f.P[b1]) : dP;
        const double g2 = b2 > 0 ? 0.5 * (f.P[b2] - P1) : dP;
        rc = K * (w1 * g1 + w2 * g2 - dP);
        if constexpr (V == Variant::OneSidedLimited) rc = limited(rc, flow);
      }
    } else if constexpr (V == Variant::Quadratic || V == Variant::QuadraticMean || V == Variant::Density) {
      if (b1 > 0 || b2 > 0) {
        double G1, G2;
        quadraticGradients(f, b1, b2, P1, P2, G1, G2);
        if constexpr (V == Variant::Quadratic) {
          const bool flat = aloneInColumn(f, c1) && aloneInColumn(f, c2) &&
                            (f.kdist[c1] < f.minDepth || f.kdist[c2] < f.minDepth);
          rc = flat ? 0.0 : K * (0.5 * (w1 * G1 + w2 * G2) - dP);
        } else if constexpr (V == Variant::QuadraticMean) {
          rc = K * (0.25 * (G1 + G2) - dP);
        } else {
          // The density pressure terms act across the lateral faces: the
          // j-direction correction on north-south faces, the i-direction
          // one on east-west faces.
          const double* C = (t1 == South || t2 == South) ? f.rc2 : (t1 == East || t2 == East) ? f.rc1 : nullptr;
          if (C)
            rc = K * (w1 * 0.5 * (G1 + C[c1]) + w2 * 0.5 * (G2 + C[c2]) - dP - f.rcSurf[s]);
          else
            rc = K * (0.5 * (w1 * G1 + w2 * G2) - dP);
        }
      }
    } else if constexpr (V == Variant::BothBacks || V == Variant::BothBacksTriangles) {
      if (b1 > 0 && b2 > 0) {
        rc = K * (0.25 * ((P2 - f.P[b1]) + (f.P[b2] - P1)) - dP);
        if (V == Variant::BothBacks || triangular(f, c1) || triangular(f, c2)) rc = limited(rc, flow);
      }
    }

    if (hasVerticalRule(V) && f.verticalRule && (t1 == MeshView::Bottom || t2 == MeshView::Bottom)) rc = 0.0;
    f.flux[s] = WaterDensity * (flow + rc);
    if constexpr (V == Variant::ThinFaces) {
      if (t1 < MeshView::Bottom && f.dz[s] < f.thinFace) f.flux[s] = 0.0;
    }
  }
}

void runFaceLoop(Model& m, Variant v, int first, int last) {
  const Fields f = fieldsOf(m);
  switch (v) {
    case Variant::Default: return faceLoop<Variant::Default>(f, first, last);
    case Variant::ThinFaces: return faceLoop<Variant::ThinFaces>(f, first, last);
    case Variant::OneSided: return faceLoop<Variant::OneSided>(f, first, last);
    case Variant::OneSidedLimited: return faceLoop<Variant::OneSidedLimited>(f, first, last);
    case Variant::Quadratic: return faceLoop<Variant::Quadratic>(f, first, last);
    case Variant::QuadraticMean: return faceLoop<Variant::QuadraticMean>(f, first, last);
    case Variant::BothBacks: return faceLoop<Variant::BothBacks>(f, first, last);
    case Variant::BothBacksTriangles: return faceLoop<Variant::BothBacksTriangles>(f, first, last);
    case Variant::Piezometric: return faceLoop<Variant::Piezometric>(f, first, last);
    case Variant::Triangles: return faceLoop<Variant::Triangles>(f, first, last);
    case Variant::Density: return faceLoop<Variant::Density>(f, first, last);
    case Variant::Keep: return;
  }
}

// F 203 = 4: the flux through the horizontal face between two flat cells
// (height below a hundredth of their plan size) is held within what their
// horizontal speeds could carry.
void limitFlatCellFluxes(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  for (int s = first; s <= last; ++s) {
    if (!isInteriorFace(v, s) || (v.ftype1[s] != Top && v.ftype2[s] != Top)) continue;
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double r = (m.Ckdist[c1] + m.Ckdist[c2]) / (m.Cidist[c1] + m.Cjdist[c1] + m.Cidist[c2] + m.Cjdist[c2]);
    if (r >= 0.01) continue;
    const double speed1 = std::hypot(m.Cxvel[c1], m.Cyvel[c1]), speed2 = std::hypot(m.Cxvel[c2], m.Cyvel[c2]);
    const double L = 500.0 * m.Farea[s] * r * (speed1 + speed2);
    m.Fflux[s] = std::clamp(m.Fflux[s], -L, L);
  }
}

// F 36 = 50 or F 226 = 1: the flux through the top face of a cell is that
// of the cell's own velocity, uncorrected.
void topFluxesFromCellVelocity(Model& m, int first, int last) {
  const bool oldMean = isTransient(m.ctl) && m.ctl.F61Value > 1e-8 && !m.Cxvel_old.null() &&
                       !m.Cyvel_old.null() && !m.Czvel_old.null();
  const MeshView& mesh = m.mesh;
  for (int s = first; s <= last; ++s) {
    const int c = mesh.fcell1[s];
    if (c <= 0 || mesh.surf[Top][c] != s) continue;
    double u = m.Cxvel[c], v = m.Cyvel[c], w = m.Czvel[c];
    if (oldMean) {
      u = 0.5 * (u + m.Cxvel_old[c]);
      v = 0.5 * (v + m.Cyvel_old[c]);
      w = 0.5 * (w + m.Czvel_old[c]);
    }
    m.Fflux[s] = WaterDensity * (u * m.Fareax[s] + v * m.Fareay[s] + w * m.Fareaz[s]);
  }
}

// Side `side` of cell c with n listed neighbours carries the sum of the
// fluxes of their faces toward c (their opposite side).
void sumListedSide(Model& m, int c, int n, const Array2<int>& list, int side) {
  if (n <= 0 || list.null()) return;
  const MeshView& v = m.mesh;
  const int* neighbourSide = v.surf[MeshView::opposite(side)];
  const int cells = v.cellSlots, surfaces = static_cast<int>(m.Fflux.size());
  const int count = std::min<int>(n, static_cast<int>(list.cols()));
  const int firstNeighbour = list(c, 0);
  double sum = 0.0;
  for (int k = 0; k < count; ++k) {
    const int cell = firstNeighbour + k;
    const int s = cell > 0 && cell < cells ? neighbourSide[cell] : 0;
    if (s > 0 && s < surfaces) sum += m.Fflux[s];
  }
  const int own = v.surf[side][c];
  if (own > 0 && own < surfaces) m.Fflux[own] = sum;
}

}  // namespace

void RhieChowFaceFluxes(Model& m, int firstSurface, int lastSurface) {
  const int last = std::min(lastSurface, slotsOf(m.Fcell1, m.Fflux) - 1);
  const int first = std::max(firstSurface, 1);
  runFaceLoop(m, chooseVariant(m.ctl), first, last);
  if (m.ctl.F203Option == 4) limitFlatCellFluxes(m, first, last);
  if (m.ctl.FreeSurfaceAlgorithm == 50 || m.ctl.F226Option == 1) topFluxesFromCellVelocity(m, first, last);
}

void RhieChowGridSteps(Model& m) {
  // Faces of nested elements take their flux from the element coupling.
  if (!m.NestInt2.null()) {
    const int n = std::min(m.grid.NoNestedElements, static_cast<int>(m.NestInt2.size()) - 1);
    for (int k = 1; k <= n; ++k) {
      const int s = m.NestInt2[k];
      if (s > 0 && s < static_cast<int>(m.Fflux.size())) m.Fflux[s] = 0.0;
    }
  }
  if (m.ctl.NestedGrids > 0 && !m.CnoEast.null()) {
    const int last = std::min(m.grid.NoCells, slotsOf(m.CnoEast, m.CnoWest, m.CnoSouth, m.CnoNorth) - 1);
    for (int c = 1; c <= last; ++c) {
      sumListedSide(m, c, m.CnoEast[c], m.CeastList, East);
      sumListedSide(m, c, m.CnoWest[c], m.CwestList, West);
      sumListedSide(m, c, m.CnoSouth[c], m.CsouthList, South);
      sumListedSide(m, c, m.CnoNorth[c], m.CnorthList, North);
    }
  }
  if (m.ctl.InterfaceFluxMode > 0) equaliseInterfaceFluxes(m);
}

int RhieChowFluxes(Model& m, int firstSurface, int lastSurface) {
  RhieChowFaceFluxes(m, firstSurface, lastSurface);
  RhieChowGridSteps(m);
  return 0;
}

}  // namespace nivra
