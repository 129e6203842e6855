// The bed slope and the river bend in the bed concentration: the slope
// factor S of the critical shear (a bed sloping down the flow helps the
// grains move, one sloping up holds them back) and the bend quantities that
// the turning of the velocity between bed and surface gives beside the
// banks (secondary flow in a bend).
#include <algorithm>
#include <cmath>

#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/plan_vector.h"
#include "sediment/transport/bed_concentration.h"

namespace nivra {

namespace {

constexpr double DegreesToRadians = 2.0 * HalfPiNineDecimals / 180.0;

double clampedAcos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

// Angle of the bed from the normals of the bed faces averaged over the
// F 204 distance along the four plan directions (c counted in the west
// and the south walk).
double averagedBedAngle(const Model& m, int c) {
  const double D = m.ctl.F204Value;
  const int f = m.Csurfb[c];
  if (D < 1e-7) return clampedAcos(m.Fvec_z[f]);
  const MeshView& v = m.mesh;
  struct Walk {
    int dir, start;
    const Array<double>& weight;
  };
  const Walk walks[4] = {{MeshView::West, c, m.Cidist},
                         {MeshView::East, v.nbr[MeshView::East][c], m.Cidist},
                         {MeshView::South, c, m.Cjdist},
                         {MeshView::North, v.nbr[MeshView::North][c], m.Cjdist}};
  double Z = 0.0, lengths = 0.0;
  for (const Walk& w : walks) {
    double L = 0.0;
    int left = v.cellSlots;
    for (int n = w.start; v.isCell(n) && left-- > 0; n = v.nbr[w.dir][n]) {
      Z += m.Fvec_z[m.Csurfb[n]] * w.weight[n];
      L += 2.0 * w.weight[n];
      if (L >= D) break;
    }
    lengths += L;
  }
  return clampedAcos(Z / (0.5 * lengths + 1e-20));
}

}  // namespace

double slopeAngle(double nx, double ny, double nz, double tx, double ty) {
  const double q = nx * ty - tx * ny;
  return std::asin(std::fabs(q) / (std::sqrt((nz * ty) * (nz * ty) + (nz * tx) * (nz * tx) + q * q) + 1e-20));
}

bool slopeFactorApplies(const Model& m, int b, int w) {
  const int option = m.ctl.F182Value1;
  if (option < 1 || option > 8) return false;
  double layers = m.BSedDistrib(0, 0, b);
  if (m.BSedDistrib.extent(0) > 1) layers += m.BSedDistrib(1, 0, b);
  if (layers <= m.ctl.SedDiameter[1]) return false;  // too thin a bed to slope
  return option % 2 == 1 || w > 0;
}

double slopeFactor(const Model& m, int b, int c, int w) {
  if (!slopeFactorApplies(m, b, w)) return 1.0;
  const int option = m.ctl.F182Value1;
  const int f = m.Csurfb[c];
  const double nx = m.Fvec_x[f], ny = m.Fvec_y[f], nz = m.Fvec_z[f];
  const double u = m.Cxvel[c], v = m.Cyvel[c];
  const double cosPhi = vectorCosine(nx, ny, u, v);
  const double omega = (cosPhi + 1.0) * 0.5;
  double P0 = m.ctl.BedSlopeParams[0], P1 = m.ctl.BedSlopeParams[1], P2 = m.ctl.BedSlopeParams[2];
  if (option <= 2 && m.ctl.BedAngleMode > 1 && !m.BShieldsUp.null()) {
    P0 = m.BShieldsUp[b];
    P1 = m.BSandslide[b];
    P2 = m.BLimiter[b];
  }
  const double K = (1.0 - omega) * P0 + omega * P1;
  double S = 1.0;
  if (option <= 4) {
    const double beta = option <= 2 ? averagedBedAngle(m, c) : clampedAcos(nz);
    const double ks = K * std::sin(beta) * cosPhi, cb = std::cos(beta), tb = std::tan(beta);
    S = -ks + std::sqrt(std::max(0.01, cb * cb * (1.0 - K * K * tb * tb) + ks * ks));
  } else if (option <= 6) {
    const double phiR = std::atan(1.0 / K);
    double along = slopeAngle(nx, ny, nz, v, -u);
    if (cosPhi < 0.0) along = -along;
    const double across = slopeAngle(nx, ny, nz, u, v);
    S = 0.954 * std::pow(std::max(1.0 - along / phiR, 0.0), 0.745) *
        std::pow(std::max(1.0 - across / phiR, 0.0), 0.372);
  } else {
    const double beta = clampedAcos(nz);
    S = std::cos(beta) * std::sqrt(std::max(0.0, 1.0 - K * std::tan(beta)));
  }
  return std::max(S, P2);
}

bool bendActive(const Model& m) {
  const ControlVars& k = m.ctl;
  return k.F214Value1 > 0 || k.F215Value1 > 0 || k.F216Value1 > 0 || k.F217Value1 > 0;
}

namespace {

// What the bend sums of the neighbourhood of a bottom cell hold.
struct BendSums {
  double Dx = 0.0, Dy = 0.0;    // offsets of the cells from c
  double Ux = 0.0, Uy = 0.0;    // velocities (bed and surface mean)
  double speed = 0.0, speedC = 0.0;
  double angle = 0.0;           // turning between bed and surface
  int angles = 0;
  int neighbours = 0;           // plan neighbours found (up to eight)
};

// c and its eight plan neighbours, in the order c, S, SE, E, NE, N, NW, W, SW.
void neighbourhood(const MeshView& v, int c, int cells[9]) {
  auto nb = [&v](int d, int x) { return v.isCell(x) ? v.nbr[d][x] : 0; };
  auto diag = [&](int d1, int d2) {
    const int first = nb(d2, nb(d1, c));
    return first > 0 ? first : nb(d1, nb(d2, c));
  };
  using D = MeshView::Direction;
  cells[0] = c;
  cells[1] = nb(D::South, c);
  cells[2] = diag(D::South, D::East);
  cells[3] = nb(D::East, c);
  cells[4] = diag(D::East, D::North);
  cells[5] = nb(D::North, c);
  cells[6] = diag(D::North, D::West);
  cells[7] = nb(D::West, c);
  cells[8] = diag(D::West, D::South);
}

BendSums bendSums(const Model& m, int c) {
  const MeshView& v = m.mesh;
  int cells[9];
  neighbourhood(v, c, cells);
  BendSums s;
  for (int i = 0; i < 9; ++i) {
    const int n = cells[i];
    if (!v.isCell(n)) continue;
    if (i > 0) ++s.neighbours;
    s.Dx += m.Cxcenter[c] - m.Cxcenter[n];
    s.Dy += m.Cycenter[c] - m.Cycenter[n];
    const double bx = m.Cxvel[n], by = m.Cyvel[n], bs = std::hypot(bx, by);
    double term = bs;
    if (v.isCell(v.nbr[MeshView::Top][n])) {
      int t = n;
      for (int k : cellsUp(v, n)) t = k;
      const double tx = m.Cxvel[t], ty = m.Cyvel[t], ts = std::hypot(tx, ty);
      const double sine = (bx * ty - by * tx) / std::sqrt(bs * bs * ts * ts + 1e-20);
      s.angle += std::asin(std::clamp(sine, -1.0, 1.0));
      ++s.angles;
      s.Ux += 0.5 * (bx + tx);
      s.Uy += 0.5 * (by + ty);
      term = 0.5 * (bs + ts);
    } else {
      s.Ux += bx;
      s.Uy += by;
    }
    s.speed += term;
    if (i == 0) s.speedC = term;
  }
  return s;
}

}  // namespace

BendQuantities bendQuantities(const Model& m, int c, int w, double h) {
  BendQuantities q;
  if (w == 0) return q;
  const BendSums s = bendSums(m, c);
  const double alpha = s.angles > 0 ? s.angle / s.angles : 0.0;
  const double sigma = (s.Ux * s.Dy - s.Uy * s.Dx) /
                       (std::sqrt((s.Ux * s.Ux + s.Uy * s.Uy) * (s.Dx * s.Dx + s.Dy * s.Dy)) + 1e-30);
  if (alpha * sigma <= 0.0) return q;
  const double mu = std::fabs(alpha) / 30.0 * std::fabs(sigma);
  const ControlVars& k = m.ctl;
  const int f = m.Csurfb[c];
  const double beta = clampedAcos(m.Fvec_z[f]), A = m.Farea[f];
  auto steep = [beta](double degrees) { return std::tan(std::max(beta - degrees * DegreesToRadians, 0.0)); };
  if (k.F214Value1 > 0) {
    double G = (steep(k.F214Value2) * std::sqrt(A) + h) / (h + 1e-30);
    double V = (s.speed / s.neighbours) / (s.speedC + 1e-30);
    if (k.F214Value1 == 2) {
      G *= mu;
      V *= mu;
    }
    q.Fb = (k.F214Value4 * V * V + 1.0) * (k.F214Value3 * G + 1.0);
    q.Mb = k.F214Value5 * V + 1.0;
  }
  if (k.F215Value1 == 1) q.Fb *= std::fabs(std::sin(alpha)) * k.F215Value2 + 1.0;
  if (k.F215Value1 == 2) q.Fb *= std::fabs(std::cos(sigma)) * k.F215Value2 + 1.0;
  if (k.F216Value1 > 0) {
    q.Ab = steep(k.F216Value2) * 0.5 * std::sqrt(A) * A / k.F26Value;
    if (k.F216Value1 == 2) q.Ab *= mu;
    q.Ab /= m.Cvol[c];
  }
  if (k.F217Value1 > 0) {
    double add = k.F217Value2 * k.TimeStep * steep(k.F217Value3) * A / k.F26Value;
    if (k.F216Value1 == 5) add *= mu;
    q.Ab += add / m.Cvol[c];
  }
  return q;
}

}  // namespace nivra
