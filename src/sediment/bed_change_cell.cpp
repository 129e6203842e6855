// The bed change of one column spread over its four corner points, as the
// timed driver (F 255 = 1) does it: each corner takes a share of the move
// inversely proportional to the plan area of the (up to four) columns that
// share it, within the corner's limit (the water depth for deposits, the
// erodible thickness for erosion); what a corner cannot take goes back to
// the others over further rounds, and what is left at the end is booked as
// a defect. Corners are NE (i, j), SE (i, j - 1), SW (i - 1, j - 1) and
// NW (i - 1, j), numbered 1 to 4 in the warnings.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/physics.h"
#include "sediment/bed_change_variants.h"
#include "sediment/bed_moves.h"
#include "sediment/sand_slide.h"

namespace nivra {

namespace {

constexpr double NoLimit = 1000.0;            // a corner limit that never binds (m)
constexpr double DefectWarned = 1e-6;         // a remainder the warning block reports (m)
constexpr double FroudeCheckOn = 0.5;         // F 132 value 1 above it checks the corner depths
constexpr int SurfaceHeldInterval = 10000;    // F 105 above it: the surface is not updated
constexpr double SurfaceRelaxation = 0.97;
// Additive constants of the level weighting by F 205 value 1 (modes 1..4).
constexpr std::array<double, 5> LevelWeightConstant = {0.0, 1.5, 2.0, 5.0, 10.0};

using Quad = std::array<double, 4>;  // one value per corner NE, SE, SW, NW

// The column in hand: its corner points, reference cell and neighbours.
struct CellColumn {
  int i, j, b, c;
  double d, A;
  std::array<GridPoint, 4> P;
  int e, s, w, n, se, sw, nw, ne;  // neighbour columns by their bottom cells
};

// Lower-face point numbers of the corners NE, SE, SW, NW.
constexpr std::array<int, 4> LowerFacePoint = {3, 2, 1, 4};

CellColumn columnAt(const Model& m, int i, int j, int b) {
  CellColumn k{i, j, b, bottomCellAt(m, i, j), m.Bedmove[b], m.m_armap(i, j), {}, 0, 0, 0, 0, 0, 0, 0, 0};
  k.P = {GridPoint{i, j}, GridPoint{i, j - 1}, GridPoint{i - 1, j - 1}, GridPoint{i - 1, j}};
  if (m.ctl.SurfaceLevelFlag == 1) k.c = columnTop(m.mesh, k.c);
  const auto down = [&m](int x) { return x > 0 ? columnBottom(m.mesh, x) : 0; };
  k.e = down(sideCell(m, MeshView::East, k.c)), k.s = down(sideCell(m, MeshView::South, k.c));
  k.w = down(sideCell(m, MeshView::West, k.c)), k.n = down(sideCell(m, MeshView::North, k.c));
  k.se = down(diagonalCell(m, MeshView::South, MeshView::East, k.c));
  k.sw = down(diagonalCell(m, MeshView::South, MeshView::West, k.c));
  k.nw = down(diagonalCell(m, MeshView::North, MeshView::West, k.c));
  k.ne = down(diagonalCell(m, MeshView::North, MeshView::East, k.c));
  return k;
}

// Corner weights: the plan areas of the columns around each corner, inside
// the block from the grid map, beyond it from the neighbour's bed cell.
Quad cornerWeights(const Model& m, const CellColumn& k, int istart, int iend, int jstart, int jend) {
  const bool W = k.i > istart, E = k.i < iend, S = k.j > jstart, N = k.j < jend;
  const auto area = [&](bool inside, int di, int dj, int cell) {
    return inside ? m.m_armap(k.i + di, k.j + dj) : m.Barea[bedCellOf(m, cell)];
  };
  const double Ae = area(E, 1, 0, k.e), Aw = area(W, -1, 0, k.w), As = area(S, 0, -1, k.s), An = area(N, 0, 1, k.n);
  const double Ane = area(N && E, 1, 1, k.ne), Ase = area(S && E, 1, -1, k.se);
  const double Asw = area(S && W, -1, -1, k.sw), Anw = area(N && W, -1, 1, k.nw);
  return {k.A + Ae + An + Ane, k.A + Ae + As + Ase, k.A + Aw + As + Asw, k.A + Aw + An + Anw};
}

// Scales the weights back to the sum they had before a weighting.
void keepSum(Quad& W, double before) {
  const double after = W[0] + W[1] + W[2] + W[3];
  if (after > 0.0)
    for (double& x : W) x *= before / after;
}

// F 205: high corners erode first and low corners fill first (modes 1..4),
// or the corners downstream of the centre take less (modes 5 and 6).
void weightCorners(const Model& m, const CellColumn& k, Quad& W) {
  const int mode = m.ctl.F205Value1;
  const double before = W[0] + W[1] + W[2] + W[3];
  if (mode >= 1 && mode <= 4) {
    Quad z;
    for (int q = 0; q < 4; ++q) z[q] = m.Zgrid(k.P[q].i, k.P[q].j, 1);
    const double zmax = *std::max_element(z.begin(), z.end()), zmin = *std::min_element(z.begin(), z.end());
    const double r = 1.0 / (zmax + Tiny - zmin), c = LevelWeightConstant[mode];
    for (int q = 0; q < 4; ++q) W[q] *= (k.d < 0.0 ? (zmax - z[q]) : (z[q] - zmin)) * r + c;
  } else if (mode == 5 || (mode == 6 && k.d < 0.0)) {
    const double u = m.Cxvel[k.c], v = m.Cyvel[k.c], speed = std::sqrt(u * u + v * v) + Tiny;
    for (int q = 0; q < 4; ++q) {
      const int p = m.mesh.corner[LowerFacePoint[q]][k.c];
      const double x = m.mesh.px[p] - m.Cxcenter[k.c], y = m.mesh.py[p] - m.Cycenter[k.c];
      const double cosine = (u / speed * x + v / speed * y) / (std::sqrt(x * x + y * y) + Tiny);
      if (cosine > 0.0) W[q] *= 1.0 + cosine;
    }
  } else {
    return;
  }
  keepSum(W, before);
}

// The most each corner may move in this step (F 163).
Quad cornerLimits(const Model& m, const CellColumn& k) {
  Quad L;
  const int surface = m.ctl.MaxK;
  for (int q = 0; q < 4; ++q) {
    const int pi = k.P[q].i, pj = k.P[q].j;
    if (m.ctl.F163Option == 2)
      L[q] = NoLimit;
    else if (k.d > 0.0)
      L[q] = m.ctl.F163Option == 1 ? std::max(m.Zgrid(pi, pj, surface) - m.Zgrid(pi, pj, 1), 0.0) : NoLimit;
    else
      L[q] = std::max(m.Zgrid(pi, pj, 1) - m.BedIJ(3, pi, pj), 0.0);
  }
  return L;
}

// The distribution rounds: returns the remainder no corner could take and
// the number of rounds done.
double distribute(const Model& m, const CellColumn& k, const Quad& W, const Quad& L, Quad& move, int& rounds) {
  const double enough = k.c % 2 == 1 ? 1e-10 : 1e-9;
  double R = std::fabs(k.d);
  move = {0.0, 0.0, 0.0, 0.0};
  rounds = 0;
  while (rounds < std::max(m.ctl.F242Option, 1)) {
    ++rounds;
    const double V = R * k.A;
    for (int q = 0; q < 4; ++q) move[q] += V / W[q];
    R = 0.0;
    for (int q = 0; q < 4; ++q)
      if (move[q] > L[q]) {
        R += 0.25 * W[q] * (move[q] - L[q]) / k.A;
        move[q] = L[q];
      }
    if (R < enough) break;
  }
  return R;
}

// The warning block of a column whose move could not be placed in full.
void warnRemainder(Model& m, const CellColumn& k, const Quad& W, const Quad& L, const Quad& move, double R,
                   int rounds) {
  const int c = k.c, b = k.b;
  const double top = layerThickness(m, 1, b), bottom = layerThickness(m, 0, b);
  double available = 0.0, eroded = 0.0, sumL = 0.0, sumMove = 0.0;
  for (int q = 0; q < 4; ++q) {
    available += 0.25 * W[q] * L[q];
    eroded += 0.25 * move[q] * W[q];
    sumL += L[q];
    sumMove += move[q];
  }
  const auto flux = [&m, c](int d) {
    const int s = m.mesh.surf[d][c];
    return m.Fflux.null() ? 0.0 : m.Fflux[s];
  };
  std::string g = cformat("Warning in bed change, i,j,ii,l,rest,dz,area = %d %d %d %d %lg %lg %lg\n", k.i, k.j,
                          c % 2 == 1 ? 3 : 5, rounds, R, k.d, k.A);
  appendf(g, "Iter: %d, Thickness top: %lg bottom: %lg\n", m.flow.Iter, top, bottom);
  appendf(g, "Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", available,
          eroded, k.A * k.d, 0.25 * sumL * k.A, top * k.A);
  appendf(g, "Fluxes through cell (tenws): %e %e %e %e %e\n", flux(MeshView::Top), flux(MeshView::East),
          flux(MeshView::North), flux(MeshView::West), flux(MeshView::South));
  appendf(g, "Neighbour cell indexes (tenws): %d %d %d %d %d\n", m.Ccellt[c], m.Ccelle[c], m.Ccelln[c], m.Ccellw[c],
          m.Ccells[c]);
  appendf(g, "Distances: i: %lf j: %lf k: %lf\n", m.Cidist[c], m.Cjdist[c], m.Ckdist[c]);
  appendf(g, "Barea: %lf, m_armap: %lf, Careaz: %lf\n", m.Barea[b], m.m_armap(k.i, k.j), m.Careaz[c]);
  appendf(g,
          "Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, BSedDistrib[BED]: %lg, "
          "dz: %lg\n",
          0.25 * sumL, 0.25 * sumMove, available / k.A, top, bottom, k.d);
  for (int q = 0; q < 4; ++q) appendf(g, "Corner %d, move, factor, minmove = %lg %lg %lg\n", q + 1, move[q], W[q], L[q]);
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    appendf(g, "Cell P: Size %d, Conc: %lg, Fraction: %lg\n", s, m.Cconc.null() ? 0.0 : m.Cconc(s, c),
            m.BSedDistrib.null() ? 0.0 : m.BSedDistrib(1, s, b));
  m.log.text(g);
}

// F 132: corners shallower than the depth of the Froude number F 132 get
// their water level raised to that depth; with a held surface, deeper
// corners relax towards their last water level.
void froudeCheck(Model& m, const CellColumn& k) {
  const double F = m.ctl.F132Value;
  if (!(F > FroudeCheckOn)) return;
  const int K = m.ctl.MaxK;
  const double u = m.Cxvel[k.c], v = m.Cyvel[k.c];
  const double hF = (u * u + v * v) / (Gravity * F * F);
  double sum = 0.0;
  for (int q = 0; q < 4; ++q) sum += m.Zgrid(k.P[q].i, k.P[q].j, K) - m.mesh.pz[m.mesh.corner[q + 1][k.c]];
  const double depth = 0.25 * sum;
  for (const GridPoint& p : k.P) {
    double& level = m.Zgrid(p.i, p.j, K);
    const double held = m.Zgrid(p.i, p.j, K + 1);
    if (depth > 0.0 && depth < hF)
      level += hF - depth;
    else if (m.ctl.SurfaceUpdateInterval > SurfaceHeldInterval && depth > 0.0 && level > held)
      level = held + SurfaceRelaxation * (level - held);
  }
}

}  // namespace

void bedchangeCell(Model& m, int i, int j, int b, int istart, int iend, int jstart, int jend) {
  m.Barea[0] = 0.0;
  const CellColumn k = columnAt(m, i, j, b);
  if (k.c <= 0 || !(k.A > 0.0)) return;  // a column without cells or without plan area takes no move
  Quad W = cornerWeights(m, k, istart, iend, jstart, jend);
  weightCorners(m, k, W);
  const Quad L = cornerLimits(m, k);
  Quad move;
  int rounds = 0;
  const double R = distribute(m, k, W, L, move, rounds);

  const double mass = WaterDensity * k.A * R * m.ctl.SedDensity * m.ctl.F26Value;
  m.sed.BedMoveMass += k.d / std::fabs(k.d + Tiny) * mass;
  m.sed.BedMoveDefAbs += mass;
  if (std::fabs(R) > DefectWarned && m.ctl.RunLetter == 'S') warnRemainder(m, k, W, L, move, R, rounds);

  const double sign = k.d < 0.0 ? -1.0 : 1.0;
  for (int q = 0; q < 4; ++q) {
    m.Zgrid(k.P[q].i, k.P[q].j, 1) += sign * move[q];
    m.BedIJ(1, k.P[q].i, k.P[q].j) += sign * move[q];
  }
  froudeCheck(m, k);
}

}  // namespace nivra
