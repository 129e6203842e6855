// The water-level equation of F 36 = 7: nine points, the change of every
// column's level pulled towards the head differences to its neighbour
// columns with the plain direction-and-Froude weights, shaped near critical
// flow and in nearly dry columns by F 233, F 246, F 283, F 352 and F 405.
#include <algorithm>
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/not_available.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The column of bottom cell b, its nine cells and their top cells.
struct NineColumns {
  NineCells bed;   // bottom-level cells, 0 = none
  int top[9] = {};
};
NineColumns nineColumns(const MeshView& v, int b) {
  NineColumns n;
  n.bed = nineCells(v, b);
  for (int k = 0; k <= 8; ++k) n.top[k] = n.bed.cell[k] > 0 ? columnTop(v, n.bed.cell[k]) : 0;
  return n;
}

// Highest and lowest of the top corners (points 5..8) of cell c.
double topCorner(const Model& m, int c, bool highest) {
  const MeshView& v = m.mesh;
  double z = v.pz[v.corner[5][c]];
  for (int K = 6; K <= 8; ++K) z = highest ? std::max(z, v.pz[v.corner[K][c]]) : std::min(z, v.pz[v.corner[K][c]]);
  return z;
}

// One column of the equation. The two routes differ: the dispatch's
// cosines take the velocities of both columns' bottom and top cells, its
// weights the column's Froude number (or the neighbour's by F 352 #1) with
// F 352 #2's zeroing, and it has F 283 = 2 for nearly dry columns; the own
// route's cosines take the neighbour's top cell and the own bottom cell,
// its weights the neighbour's Froude number scaled by the distances under
// F 422, and F 246 #2 = 5 and 6 shape the neighbours and the source.
class Column7 {
 public:
  Column7(Model& m, int i, int j, int b, LevelRoute route)
      : m_(m),
        c_(m.ctl),
        own_(route == LevelRoute::Own),
        i_(i),
        j_(j),
        b_(b),
        n_(nineColumns(m.mesh, b)),
        Fr_(froude(b)),
        X_(m.Bdepth[m.Cbedcell[b]]) {}

  void assemble() {
    const int c = n_.top[0];
    double cosine[9] = {}, S = 0.0, sumDistance = 0.0;
    int present = 0;
    for (int k = 1; k <= 8; ++k) {
      if (n_.bed.cell[k] <= 0) continue;
      cosine[k] = directionCosine(k);
      S += std::fabs(cosine[k]);
      sumDistance += distance(k);
      ++present;
      if (c_.F246Value3 == -5) Fr_ = std::max(Fr_, froude(n_.bed.cell[k]));
    }
    meanDistance_ = sumDistance / (present + Tiny);
    m_.Cap[b_] = Tiny;
    m_.Csource[b_] = 0.0;
    const double T = limitingDepth();
    double coefficient[9] = {};
    for (int k = 1; k <= 8; ++k) {
      if (n_.bed.cell[k] <= 0) continue;
      const int t = n_.top[k];
      const double d = distance(k);
      double hd = d * std::clamp(headDifference(k) / (Tiny + d), -c_.F246Value4, c_.F246Value4);
      if (c_.F246Value1 == 2 || (c_.F246Value1 == 1 && cosine[k] < 0.0)) hd = std::max(hd, T - X_);
      const double f = weight(cosine[k], froude(n_.bed.cell[k]), d);
      coefficient[k] = f;
      m_.Csource[b_] += hd * f;
      m_.Cap[b_] += f;
      if (c_.F283Option == 1 && Fr_ > 1.0 && cosine[k] > 0.0 && topFaceLevel(m_, t) < topFaceLevel(m_, c))
        m_.Cap[b_] += Fr_;
    }
    centreByFroude(0.5 * S, coefficient);
    if (!own_ && c_.F283Option == 2 && nearlyDry()) {
      m_.Cap[b_] = 0.0;
      m_.Csource[b_] = 0.0;
      for (int k = 1; k <= 8; ++k)
        if (n_.bed.cell[k] > 0) {
          coefficient[k] = 1.0;
          m_.Cap[b_] += 1.0;
        }
    }
    // F 36 = 9 on the own route solves every column on its own.
    if (own_ && c_.FreeSurfaceAlgorithm == 9) return;
    for (int k = 1; k <= 8; ++k) (*ninePointCoefficient(m_, k))[b_] = coefficient[k];
  }

 private:
  double froude(int cell) const { return m_.Bfroude[m_.Cbedcell[cell]]; }

  double distance(int k) const {
    const int mb = n_.bed.cell[k];
    return std::hypot(m_.Cxcenter[mb] - m_.Cxcenter[b_], m_.Cycenter[mb] - m_.Cycenter[b_]);
  }

  // Cosine between the direction to neighbour k and the velocity summed
  // over the two columns' bottom and top cells, or on the own route over
  // the neighbour's top cell and the own bottom cell (a still pair gives 0).
  double directionCosine(int k) const {
    const int mb = n_.bed.cell[k];
    const int cells[4] = {b_, n_.top[k], n_.top[0], mb};
    double Vx = 0.0, Vy = 0.0;
    for (int n = 0; n < (own_ ? 2 : 4); ++n) Vx += m_.Cxvel[cells[n]], Vy += m_.Cyvel[cells[n]];
    const double dx = m_.Cxcenter[mb] - m_.Cxcenter[b_], dy = m_.Cycenter[mb] - m_.Cycenter[b_];
    return (dx * Vx + dy * Vy) / (distance(k) * std::hypot(Vx, Vy) + Tiny);
  }

  // The depth T of F 246 #3 that the head towards an upstream neighbour
  // may not fall below (as T - X).
  double limitingDepth() const {
    switch (c_.F246Value3) {
      case -1: return Fr_ > 1.0 ? X_ : 0.0;
      case -2: return Fr_ > 1.0 ? 1.1 * X_ : 0.0;
      case -3:
      case -5: return Fr_ > 1.0 ? Fr_ * X_ : 0.0;
      case -4: return Fr_ > 0.9 ? X_ : 0.0;
      case -6: return Fr_ > 0.5 ? X_ : 0.0;
      case -7: return Fr_ > 1.0 ? std::pow(Fr_, 0.66666667) * X_ : 0.0;
      default: return 0.0;
    }
  }

  // BmeanPressure of the column of cell x (0 while the mean pressures are not kept).
  double meanPressure(int x) const {
    const Array<double>& BmeanPressure = m_.Bwork5ac;
    const int col = m_.Cbedcell[x];
    return col >= 0 && static_cast<size_t>(col) < BmeanPressure.size() ? BmeanPressure[col] : 0.0;
  }

  // Head difference to neighbour k by F 233.
  double headDifference(int k) const {
    const double* P = m_.Pres.data();
    const int c = n_.top[0], t = n_.top[k], mb = n_.bed.cell[k];
    const double levels = topFaceLevel(m_, t) - topFaceLevel(m_, c);
    const int option = c_.F233Option;
    if (option == 6 || option == 7) {
      const double dp = (meanPressure(b_) - meanPressure(mb)) * HeadPerPascal;
      if (option == 6) return dp + levels;
      if (dp > 0.0) return std::max(0.0, dp + topCorner(m_, t, false) - topCorner(m_, c, true));
      return std::min(0.0, dp - topCorner(m_, c, false) + topCorner(m_, t, true));
    }
    if (option == 5) return ((P[c] + P[b_]) - P[t] - P[mb]) * (HeadPerPascal / 2.0) + levels;
    const double top = P[c] - P[t];
    // The lower pair: the bottom cells, or for 3 and 4 the cells just
    // below the top cells when both columns have more than one cell.
    int lowOwn = b_, lowNb = mb;
    if (option == 3 || option == 4) {
      if (c == b_ || t == mb) return top * HeadPerPascal + levels;
      lowOwn = c - 1, lowNb = t - 1;
    }
    const double low = P[lowOwn] - P[lowNb];
    switch (option) {
      case 1:
      case 3: return low * HeadPerPascal + levels;
      case 2:
      case 4: return (2.0 * top - low) * HeadPerPascal + levels;
      default: return top * HeadPerPascal + levels;
    }
  }

  // The weight of neighbour k at distance d; on the dispatch route zeroed by
  // F 352 #2 across a change between sub- and supercritical flow.
  double weight(double cosine, double FrK, double d) const {
    if (own_) {
      const double f = directionFroudeWeight(m_, cosine, FrK);
      return c_.F422Option == 1 ? f * meanDistance_ / (d + Tiny) : f;
    }
    const double f = directionFroudeWeight(m_, cosine, c_.F352Value1 == 0 ? Fr_ : FrK);
    const bool intoSupercritical = cosine > 0.0 && Fr_ < 1.0 && FrK > 1.0;
    const bool fromSupercritical = cosine < 0.0 && Fr_ > 1.0 && FrK < 1.0;
    const int rule = c_.F352Value2;
    if ((rule == 1 || rule == 3) && intoSupercritical) return 0.0;
    if ((rule == 2 || rule == 3) && fromSupercritical) return 0.0;
    return f;
  }

  // F 246 #2: the centre coefficient near critical flow (S2 half the sum
  // of the absolute cosines); on the own route 5 scales the neighbours'
  // weights down in fast flow and 6 takes 0.3 of the source.
  void centreByFroude(double S2, double (&coefficient)[9]) {
    double& Cap = m_.Cap[b_];
    switch (c_.F246Value2) {
      case 1: Cap += (Fr_ > 1.0 ? std::max(11.0 - 10.0 * Fr_, 0.0) : std::max(10.0 * Fr_ - 9.0, 0.0)) * S2; break;
      case 2: Cap = std::max(Cap, 1.0); break;
      case 3:
        Cap += (Fr_ > 1.0 ? std::max((15.0 - 10.0 * Fr_) * 0.2, 0.0) : std::max((10.0 * Fr_ - 5.0) * 0.2, 0.0)) * S2;
        break;
      case 4:
        if (Cap < 0.01) {
          // the change from the present depth to the critical depth
          Cap = 1.0;
          m_.Csource[b_] = std::pow(Fr_ * Fr_, 0.3333333) * X_ - X_;
        }
        break;
      case 5:
        if (own_) {
          // the neighbours lose their pull in fast flow; the centre keeps the full sum
          for (double& a : coefficient) a *= std::max(0.0, 1.0 - Fr_);
        } else if (Cap < 0.01) {
          Cap = 1.0;
          m_.Csource[b_] = 0.0;
        }
        break;
      case 6:
        if (own_) m_.Csource[b_] *= 0.3;
        break;
      default: break;
    }
  }

  // Whether the shallowest of the column's four corner grid points is
  // shallower than MinDepth.
  bool nearlyDry() const {
    double least = pointDepth(m_, i_, j_);
    for (int q = 1; q <= 4; ++q) least = std::min(least, pointDepth(m_, i_ + ColumnCornerDi[q], j_ + ColumnCornerDj[q]));
    return least < c_.MinDepth;
  }

  Model& m_;
  const ControlVars& c_;
  bool own_;  // surfaceComputation's own route
  int i_, j_, b_;
  NineColumns n_;
  double Fr_;  // the column's Froude number (raised by its neighbours' under F 246 #3 = -5)
  double X_;   // the column's depth
  double meanDistance_ = 0.0;  // mean distance to the present neighbours
};

}  // namespace

void assembleColumn7(Model& m, int i, int j, int b, LevelRoute route) { Column7(m, i, j, b, route).assemble(); }

void addLevelTimeTerm(Model& m) {
  if (m.ctl.F405Option <= 0) return;
  const double hold = m.ctl.F405Option / m.ctl.TimeStep;
  forEachLevelColumn(m, true, [&](int, int, int b) { m.Cap[b] += hold; });
}

int levelCoefficientsOption7(Model& m) {
  if (!cornerArraysMade(m, "levelCoefficientsOption7")) return NotAvailable;
  clearNinePointEquation(m);
  forEachLevelColumn(m, true, [&](int i, int j, int b) { assembleColumn7(m, i, j, b, LevelRoute::Dispatch); });
  addLevelTimeTerm(m);
  return 0;
}

}  // namespace nivra
