// The pressure force of the velocity equations: Csource of every cell of a
// range loses (pressure difference across the cell) x (projected face
// area), the finite-volume form of -Vol dp/dx_i. On a uniform grid the
// central difference of a pressure P = a x gives exactly -a Vol.
//
// F 114 chooses how the differences are taken near the edges of the water
// body, on sloping and non-aligned grids and near thin or sliding cells;
// the variant is chosen once per call and each has its own cell loop:
//
//   0        basic differences of P, full update
//   1        basic differences of the piezometric value P + 9810 z, horizontal update
//   2        as 1 with second-order ends across W/E; W with second-order ends across B/T
//   3        basic on P with second-order ends across W/E and S/N, full update
//   4, 7     along-line differences less their vertical part (7 blends sliding cells)
//   5        basic on P, horizontal update
//   6, 9, 10 columns compared at equal levels (pressure_gradient_columns.cpp)
//   8        basic on P corrected for the grid slope by F 355
//   11..19   thin faces take the one-sided difference away from them
//   20..100  as 11..19 with link cells for missing lateral neighbours
//
// Full update: U loses ½ [ΔPx (Ax_e + Ax_w) + ΔPy (Ax_n + Ax_s) + ΔPz (Ax_t + Ax_b)]
// (V the same with Ay); the horizontal update leaves the ΔPz term out; W
// always loses ΔPz Az_t.
#include <algorithm>
#include <cmath>

#include "discretisation/momentum/momentum.h"
#include "discretisation/momentum/pressure_gradient_terms.h"
#include "model/physics.h"

namespace nivra {

using namespace gradient;

namespace {

// The cell tables one call reads.
struct Cells {
  const Model& m;
  int eq;
  const double *P, *x, *y, *z, *h;
  const int *E, *W, *N, *S, *T, *B;
  explicit Cells(const Model& model)
      : m(model), eq(model.eq.Equation), P(model.Pres.data()), x(model.Cxcenter.data()),
        y(model.Cycenter.data()), z(model.Czcenter.data()), h(model.Ckdist.data()),
        E(model.mesh.nbr[Dir::East]), W(model.mesh.nbr[Dir::West]), N(model.mesh.nbr[Dir::North]),
        S(model.mesh.nbr[Dir::South]), T(model.mesh.nbr[Dir::Top]), B(model.mesh.nbr[Dir::Bottom]) {}
};

// The differences of one cell: across W/E, across S/N, across B/T for the
// W equation, and the vertical difference of the U and V update (0 for the
// horizontal update).
struct Differences {
  double x = 0.0, y = 0.0, z = 0.0, zUV = 0.0;
};

// The force the differences put on the equation in hand.
double force(const Cells& k, int c, const Differences& d) {
  const Model& m = k.m;
  if (k.eq == 3) return d.z * faceArea(m, 3, c, Dir::Top);
  return 0.5 * (d.x * pairArea(m, k.eq, c, Dir::West, Dir::East) + d.y * pairArea(m, k.eq, c, Dir::South, Dir::North) +
                d.zUV * pairArea(m, k.eq, c, Dir::Bottom, Dir::Top));
}

template <class Diff>
void subtractForces(Model& m, const Cells& k, int first, int last, Diff diff) {
  double* source = m.Csource.data();
  for (int c = first; c <= last; ++c) source[c] -= force(k, c, diff(c));
}

template <class PerCell>
void subtractCellForces(Model& m, int first, int last, PerCell perCell) {
  double* source = m.Csource.data();
  const int e = m.eq.Equation;
  for (int c = first; c <= last; ++c) source[c] -= perCell(m, e, c);
}

// ---- fields and differences ----

struct Pressure {
  const double* P;
  double operator()(int c) const { return P[c]; }
};
struct Piezometric {
  const double *P, *z;
  double operator()(int c) const { return P[c] + WaterWeight * z[c]; }
};

template <class F>
double basic(F f, int c, int L, int U) {
  if (L > 0 && U > 0) return 0.5 * (f(U) - f(L));
  if (U > 0) return f(U) - f(c);
  if (L > 0) return f(c) - f(L);
  return 0.0;
}

// Second-order ends: at a missing side the one-sided difference takes the
// cell beyond the existing neighbour as well (LL behind L, UU behind U).
template <class F>
double secondOrderEnds(F f, int c, int L, int U, const int* lower, const int* upper) {
  if (L > 0 && U > 0) return 0.5 * (f(U) - f(L));
  if (L > 0) {
    const int LL = lower[L];
    return LL > 0 ? 0.5 * (3.0 * f(c) - 4.0 * f(L) + f(LL)) : f(c) - f(L);
  }
  if (U > 0) {
    const int UU = upper[U];
    return UU > 0 ? 0.5 * (4.0 * f(U) - 3.0 * f(c) - f(UU)) : f(U) - f(c);
  }
  return 0.0;
}

// ΔPz and the vertical distance Hz it is taken over.
struct Vertical {
  double dPz = 0.0, Hz = Tiny;
};
Vertical vertical(const Cells& k, int c) {
  const int T = k.T[c], B = k.B[c];
  Vertical v;
  v.dPz = basicDifference(k.P, c, B, T);
  if (T > 0 && B > 0)
    v.Hz = 0.5 * (2.0 * k.h[c] + k.h[T] + k.h[B]);
  else if (T > 0)
    v.Hz = k.h[c] + k.h[T];
  else if (B > 0)
    v.Hz = k.h[c] + k.h[B];
  return v;
}

// F 114 = 7: in a cell that slides over a cell that does not, the
// vertical difference leans towards the one-sided difference upwards.
Vertical blendSliding(const Cells& k, int c, Vertical v) {
  const Model& m = k.m;
  const int T = k.T[c], B = k.B[c];
  if (m.Cdebug.null() || T <= 0 || B <= 0) return v;
  const double rc = m.Cdebug[c], rB = m.Cdebug[B];
  if (!(rc > 1.0 && rB < 1.0)) return v;
  const double w = std::min(rc - rB, 1.0);
  v.dPz = (1.0 - w) * v.dPz + w * (k.P[T] - k.P[c]);
  v.Hz = (1.0 - w) * v.Hz + w * (k.h[c] + k.h[T]);
  return v;
}

// F 114 = 4 and 7: the difference along the line between the two cells of
// the basic difference, less the part the vertical gradient explains over
// the rise of that line.
double slopeDecomposed(const Cells& k, int c, int L, int U, const Vertical& v) {
  if (L <= 0 && U <= 0) return 0.0;
  const bool central = L > 0 && U > 0;
  const int a = U > 0 ? U : c, b = L > 0 ? L : c;
  const double dPs = basicDifference(k.P, c, L, U);
  const double dz = k.z[a] - k.z[b];
  double Lh = std::hypot(k.x[a] - k.x[b], k.y[a] - k.y[b]);
  double Ls = std::sqrt(dz * dz + Lh * Lh);
  const double alpha = std::asin(dz / Ls);
  if (central) Lh *= 0.5, Ls *= 0.5;
  return (Lh / std::cos(alpha)) * (dPs / Ls - (v.dPz + Tiny) / v.Hz * std::sin(alpha));
}

// ---- the differences of each variant ----

enum class Update { Full, Horizontal };

// F 114 = 0, 1, 5: basic differences of the field f across W/E and S/N,
// of P across B/T.
template <class F>
Differences basicDifferences(const Cells& k, F f, int c, Update update) {
  Differences d;
  d.x = basic(f, c, k.W[c], k.E[c]);
  d.y = basic(f, c, k.S[c], k.N[c]);
  d.z = basicDifference(k.P, c, k.B[c], k.T[c]);
  if (update == Update::Full) d.zUV = d.z;
  return d;
}

// F 114 = 2 (piezometric: second-order ends across W/E only, and across
// B/T for W; horizontal update) and 3 (P: second-order ends across W/E
// and S/N; full update).
Differences secondOrderDifferences(const Cells& k, int c, bool piezometric) {
  const Pressure P{k.P};
  Differences d;
  if (piezometric) {
    const Piezometric H{k.P, k.z};
    d.x = secondOrderEnds(H, c, k.W[c], k.E[c], k.W, k.E);
    d.y = basic(H, c, k.S[c], k.N[c]);
    d.z = secondOrderEnds(P, c, k.B[c], k.T[c], k.B, k.T);
  } else {
    d.x = secondOrderEnds(P, c, k.W[c], k.E[c], k.W, k.E);
    d.y = secondOrderEnds(P, c, k.S[c], k.N[c], k.S, k.N);
    d.z = d.zUV = basicDifference(k.P, c, k.B[c], k.T[c]);
  }
  return d;
}

// F 114 = 4 and 7: slope-decomposed lateral differences, horizontal update.
Differences slopeDifferences(const Cells& k, int c, const Vertical& v) {
  Differences d;
  d.x = slopeDecomposed(k, c, k.W[c], k.E[c], v);
  d.y = slopeDecomposed(k, c, k.S[c], k.N[c], v);
  d.z = v.dPz;
  return d;
}

// The rise of the centre level across c between L and U (not halved).
double levelDifference(const Cells& k, int c, int L, int U) {
  if (L > 0 && U > 0) return k.z[U] - k.z[L];
  if (U > 0) return k.z[U] - k.z[c];
  if (L > 0) return k.z[c] - k.z[L];
  return 0.0;
}

// s^k for a negative s keeps the sign: -(|s|^k).
double signedPower(double s, double k) { return s < 0.0 ? -std::pow(-s, k) : std::pow(s, k); }
double clampBetween(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// F 114 = 8: ΔPx, ΔPy and the vertical term of U and V corrected for the
// slope of the grid by F 355 (value 1 the rule, value 2 the factor k).
Differences slopeCorrected(const Cells& k, int c) {
  const Model& m = k.m;
  const int rule = m.ctl.F355Value1;
  const double K = m.ctl.F355Value2;
  const Vertical v = vertical(k, c);
  const double dPz = v.dPz, Hz = v.Hz;
  Differences d;
  d.z = dPz;
  d.x = basicDifference(k.P, c, k.W[c], k.E[c]);
  d.y = basicDifference(k.P, c, k.S[c], k.N[c]);
  const double s = levelDifference(k, c, k.W[c], k.E[c]) / Hz;
  switch (rule) {
    case 0: d.x -= K * dPz * s; break;
    case 1: d.x -= 0.5 * dPz * signedPower(s, K); break;
    case 2: d.x -= signedPower(s, K) * dPz * std::pow(0.5, 1.0 / K); break;
    case 3:
    case 6: d.x -= clampBetween(0.5 * s, -K, K) * dPz; break;
    case 4:
    case 5:
    case 7: d.x -= 0.5 * dPz * s; break;
    case 8: d.x -= std::min(s, K) * dPz; break;
    case 9: d.x = std::min(d.x - 0.5 * dPz * s, 39240.0 * K * m.Cidist[c]); break;
    case 10: d.x -= 0.5 * std::max(dPz, -WaterWeight * Hz) * s; break;
    case 11: d.x -= 0.5 * dPz * std::min(1.0, -dPz / (WaterWeight * Hz)) * s; break;
    case 14: {
      const double Fr = m.Bfroude.null() ? 0.0 : m.Bfroude[m.Cbedcell[c]];
      d.x -= (0.5 - clampBetween(0.1 * (Fr - 1.0), 0.0, 0.1)) * dPz * s;
      break;
    }
    default: break;
  }
  const double sy = levelDifference(k, c, k.S[c], k.N[c]) / Hz;
  if (rule == 0) d.y -= K * dPz * sy;
  if (rule == 1) d.y -= 0.5 * dPz * signedPower(sy, K);
  switch (rule) {
    case 4: d.zUV = dPz * clampBetween(2.0 * (-K - m.Fvec_x[m.mesh.surf[Dir::Top][c]]), 0.0, 1.0); break;
    case 5: {
      const double* F = m.Fflux.data();
      const double Fb = F[m.mesh.surf[Dir::Bottom][c]], Fw = F[m.mesh.surf[Dir::West][c]],
                   Fe = F[m.mesh.surf[Dir::East][c]];
      d.zUV = dPz * clampBetween(std::fabs(2.0 * Fb / (Fw + Tiny + Fe)) - K, 0.0, 1.0);
      break;
    }
    case 7: d.zUV = dPz * K; break;
    default: d.zUV = 0.0; break;
  }
  return d;
}

// ---- thin faces (F 114 = 11..100) ----

// The half height of the face of c on side d, from its area and the
// cell's size along the face; thin when below a fifth of the cell's half
// height and a tenth of F 86.
bool thinFace(const Cells& k, int c, int d) {
  const Model& m = k.m;
  const double along = d == Dir::East || d == Dir::West ? m.Cjdist[c] : m.Cidist[c];
  const double hf = 0.5 * m.Farea[m.mesh.surf[d][c]] / along;
  return hf < 0.2 * k.h[c] && hf < 0.1 * m.ctl.F86Value;
}

// Across L/U: with both neighbours the one-sided difference away from a
// thin face (the lower face tested first).
double thinFaceDifference(const Cells& k, int c, int L, int U, int lowerSide, int upperSide) {
  const double* P = k.P;
  if (L > 0 && U > 0) {
    if (thinFace(k, c, lowerSide)) return P[U] - P[c];
    if (thinFace(k, c, upperSide)) return P[c] - P[L];
    return 0.5 * (P[U] - P[L]);
  }
  return basicDifference(P, c, L, U);
}

int linkOr(const Array<int>& link, int c, int neighbour) {
  if (neighbour != 0 || link.null() || static_cast<size_t>(c) >= link.size()) return neighbour;
  return link[c];
}

Differences thinFaces(const Cells& k, int c, bool links) {
  const Model& m = k.m;
  int E = k.E[c], W = k.W[c], N = k.N[c], S = k.S[c];
  if (links) {
    W = linkOr(m.Clink2, c, W);
    E = linkOr(m.Clink1, c, E);
    S = linkOr(m.Clink4, c, S);
    N = linkOr(m.Clink3, c, N);
  }
  Differences d;
  d.x = thinFaceDifference(k, c, W, E, Dir::West, Dir::East);
  d.y = thinFaceDifference(k, c, S, N, Dir::South, Dir::North);
  // A lateral corner of the water body takes no horizontal pressure force.
  if ((E == 0 || W == 0) && (S == 0 || N == 0)) d.x = d.y = 0.0;
  d.z = d.zUV = basicDifference(k.P, c, k.B[c], k.T[c]);
  return d;
}

// The cells the arrays of this file hold for the range.
int lastCellOf(const Model& m, int last) {
  const int cells = std::min(m.mesh.cellSlots, slotsOf(m.Csource, m.Pres, m.Cxcenter, m.Cycenter, m.Czcenter,
                                                       m.Ckdist, m.Cidist, m.Cjdist, m.Cbedcell));
  return std::min(last, cells - 1);
}

}  // namespace

void PressureGradientSource(Model& m, int firstCell, int lastCell) {
  const int e = m.eq.Equation;
  if (e < 1 || e > 3) return;
  const int first = std::max(firstCell, 1), last = lastCellOf(m, lastCell);
  const Cells k(m);
  const Pressure P{k.P};
  const Piezometric H{k.P, k.z};
  const int mode = m.ctl.PressureGradientMode;
  auto apply = [&](auto diff) { subtractForces(m, k, first, last, diff); };
  switch (mode) {
    case 1: return apply([&](int c) { return basicDifferences(k, H, c, Update::Horizontal); });
    case 2: return apply([&](int c) { return secondOrderDifferences(k, c, true); });
    case 3: return apply([&](int c) { return secondOrderDifferences(k, c, false); });
    case 4: return apply([&](int c) { return slopeDifferences(k, c, vertical(k, c)); });
    case 5: return apply([&](int c) { return basicDifferences(k, P, c, Update::Horizontal); });
    case 6:
      // The bottom cell of every column takes no pressure force.
      return subtractCellForces(m, first, last, [](const Model& mm, int eq, int c) {
        return c == columnBottom(mm, c) ? 0.0 : pressureDifferenceVertical(mm, eq, c);
      });
    case 7: return apply([&](int c) { return slopeDifferences(k, c, blendSliding(k, c, vertical(k, c))); });
    case 8: return apply([&](int c) { return slopeCorrected(k, c); });
    case 9: return subtractCellForces(m, first, last, pressureDifferenceSloped);
    case 10: return subtractCellForces(m, first, last, pressureDifferenceF355);
    default: break;
  }
  if (mode >= 11 && mode <= 100) {
    const bool links = mode >= 20;
    return apply([&](int c) { return thinFaces(k, c, links); });
  }
  // F 114 = 0 (the reader accepts nothing else).
  apply([&](int c) { return basicDifferences(k, P, c, Update::Full); });
}

}  // namespace nivra
