// New water levels of the grid points of the free surface.
//
// From the pressure field: where the pressure under a grid point is above
// the reference pressure, the water stands above the reference level by
// the pressure difference as a water column; the level moves a relaxed
// part of the way there, held above the depth of critical flow (F 132) and
// within a largest slope to its neighbours (F 148). One reference column,
// or two with the reference blended by distance, or (F 143) the top-cell
// pressures averaged or extrapolated over the outer iterations since the
// last grid update.
//
// From a solved two-dimensional water-level equation (surfaceUpdate): the
// mean solution of the four columns around each point, as a level change
// (relaxed) or, for F 36 = 9, as the new level itself.
#include <cmath>
#include <string>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_points.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"

namespace nivra {
namespace {

using namespace surface;

// Whether the reference level and pressure can move levels: a level that
// was set (not the -1e20 of a run without a reference update) and numbers.
bool referenceSet(const FlowState& f) { return f.ZRef > -1e10 && std::isfinite(f.ZRef) && std::isfinite(f.PRef); }
bool secondReferenceSet(const FlowState& f) { return std::isfinite(f.ZRef2) && std::isfinite(f.PRef2); }

// Weight of the second reference at grid point (i, j): its distance to the
// first reference cell R1 over the sum of the distances to both.
double secondWeight(const Model& m, int i, int j, int R1, int R2) {
  const double x = m.Xgrid(i, j), y = m.Ygrid(i, j);
  const double d1 = std::hypot(x - m.Cxcenter[R1], y - m.Cycenter[R1]);
  const double d2 = std::hypot(x - m.Cxcenter[R2], y - m.Cycenter[R2]);
  return d1 / (d2 + Tiny + d1);
}

// The change (unrelaxed) that brings level z to the reference level plus
// the head of the pressure p over the reference pressure; with two
// references (w the weight of the second) both are blended.
double towardsReference(const FlowState& f, double p, double z, bool two, double w) {
  if (!two) return (f.ZRef - z) + (p - f.PRef) * HeadPerPascal;
  return (p - (1.0 - w) * f.PRef - w * f.PRef2) * HeadPerPascal - z + (1.0 - w) * f.ZRef + w * f.ZRef2;
}

// Whether the column mean pressures of F 233 = 6 or 7 stand in for the
// corner pressures (only where they are kept).
bool columnMeanPressure(const Model& m) {
  return (m.ctl.F233Option == 6 || m.ctl.F233Option == 7) && !m.Bwork5ac.null();
}

// Mean pressure of the corners of a point: the top cells' pressures, or
// the mean pressures of their columns.
double cornerPressure(const Model& m, const PointCorners& k, bool columnMean) {
  if (columnMean) return cornerSum(k, [&](int c) { return m.Bwork5ac[m.Cbedcell[c]]; }) / k.n;
  return cornerSum(k, [&](int c) { return m.Pres[c]; }) / k.n;
}

// The Froude floor of a point with the mean velocity of cells `k` (summed
// over the present ones, divided by n).
double froudeFloorAt(const Model& m, const PointCorners& k, int n, int i, int j, double z, double dz) {
  const double u = cornerSum(k, [&](int c) { return m.Cxvel[c]; }) / n;
  const double v = cornerSum(k, [&](int c) { return m.Cyvel[c]; }) / n;
  return froudeFloor(dz, z, m.Zgrid(i, j, 1), u, v, m.ctl.F132Value);
}

// Relaxes, bounds and writes the change dz of point (i, j) at level z.
void moveLevel(Model& m, const Block& b, int i, int j, double z, double dz) {
  setLevel(m, i, j, z + slopeBound(m, b, i, j, z, dz, m.ctl.F148Value));
}

// How a route of the pressure-based levels works: the reference cells,
// one or two references, the column mean pressures of F 233, the Froude
// floor with two references, and the passes of the corner completion.
struct PressureRoute {
  int R1 = 0, R2 = 0;
  bool two = false;
  bool columnMean = false;
  bool froudeWithTwo = false;
  int passes = 1;
};

// Every grid point of the taking-part blocks moved towards the reference
// level plus the head of its corner pressures over the reference pressure.
void levelsFromPressure(Model& m, const PressureRoute& r) {
  const ControlVars& c = m.ctl;
  const FlowState& f = m.flow;
  forEachLevelPoint(m, false, [&](const Block& b, int i, int j) {
    PointCorners k;
    if (!topCorners(m, i, j, r.passes, k)) return;
    const double p = cornerPressure(m, k, r.columnMean);
    const double z = m.Zgrid(i, j, c.MaxK);
    const double w = r.two ? secondWeight(m, i, j, r.R1, r.R2) : 0.0;
    double dz = c.RefLevel * towardsReference(f, p, z, r.two, w);
    if (!r.two || r.froudeWithTwo) dz = froudeFloorAt(m, k, k.n, i, j, z, dz);
    moveLevel(m, b, i, j, z, dz);
  });
}

// ---- F 143: the averaged or extrapolated top-cell pressures ----

// PresTopSum of the columns of the taking-part blocks replaced by the mean
// of the samples (F 143 = 2) or by their least-squares line at the present
// sample number (1); a column with one sample or none keeps its sum.
void condenseTopPressures(Model& m) {
  const int option = m.ctl.F143Option;
  const double X = m.flow.PresTopIter;
  forEachLevelPoint(m, true, [&](const Block&, int i, int j) {
    const double N = m.PresTopN(i, j);
    if (N <= 1) return;
    double& S = m.PresTopSum(i, j);
    if (option == 2) {
      S = S / N;
      return;
    }
    const double Sx = m.PresTopSumX(i, j), Sxx = m.PresTopSumXX(i, j), Sxy = m.PresTopSumXY(i, j);
    const double slope = ((Sxy - S * Sx / N) / (N - 1)) / ((Sxx - Sx * Sx / N) / (N - 1));
    S = S / N + (X - Sx / N) * slope;
  });
}

void levelsFromTopPressures(Model& m, int R, int R2) {
  if (m.PresTopSum.null()) return;
  condenseTopPressures(m);
  FlowState& f = m.flow;
  f.PRef = m.PresTopSum(m.ctl.iPres, m.ctl.jPres);
  if (R <= 0 || !referenceSet(f)) return;
  const bool two = R2 > 0 && secondReferenceSet(f);
  const double relax = m.ctl.RefLevel;
  const int MaxK = m.ctl.MaxK;
  forEachLevelPoint(m, true, [&](const Block& b, int i, int j) {
    PointCorners stored = storedCorners(m, i, j), k;
    if (!topCorners(m, i, j, 2, k)) return;
    cornersToTops(m, stored);  // the velocities come from the stored columns only
    const double p = cornerSum(k, [&](int c) {
                       const int col = m.Cbedcell[c];
                       return m.PresTopSum(m.Bkooi[col], m.Bkooj[col]);
                     }) /
                     k.n;
    const double z = m.Zgrid(i, j, MaxK);
    const double w = two ? secondWeight(m, i, j, R, R2) : 0.0;
    const double dz = froudeFloorAt(m, stored, k.n, i, j, z, relax * towardsReference(f, p, z, two, w));
    moveLevel(m, b, i, j, z, dz);
  });
}

// ---- the solved water-level equation ----

// F 36 = 9: whether the solved levels, summed over the bottom cells of the
// columns, agree within 0.1 % with the summed heights of the cells that
// have a cell above them (then the surface is left as it stands).
bool solvedLevelsAgree(const Model& m) {
  const MeshView& v = m.mesh;
  double S = 0.0, D = 0.0;
  forEachLevelPoint(m, true, [&](const Block&, int i, int j) {
    const int b = bottomCell(m, i, j);
    if (b <= 0) return;
    S += m.Cf[b];
    for (int x : cellsUp(v, b))
      if (v.nbr[MeshView::Top][x] > 0) D += 2.0 * m.Ckdist[x];
  });
  return std::fabs(S - D) / (D + S) < 0.001;
}

// The damping factor of a falling level (F 346): 1 - Froude (at least
// 0.0001) with option 1, 0.5 - Froude (at least 0.001) with option 2, the
// Froude number being the mean over the corner columns.
double fallingDamping(const Model& m, const PointCorners& k) {
  const double F = m.Bfroude.null() ? 0.0 : cornerSum(k, [&](int c) { return m.Bfroude[m.Cbedcell[c]]; }) / k.n;
  switch (m.ctl.F346Option) {
    case 1: return std::max(1.0 - F, 0.0001);
    case 2: return std::max(0.5 - F, 0.001);
    default: return 1.0;
  }
}

// The new level of a point from the mean solution a of its corners.
double solvedLevel(const Model& m, SolvedAs solved, const PointCorners& k, double z, double a) {
  const int option = m.ctl.F346Option;
  if (solved == SolvedAs::Levels) return option < 1 || z <= a ? a : z - (z - a) * fallingDamping(m, k);
  double dz = a * m.ctl.RefLevel;
  if (option > 0 && dz < 0.0) dz *= fallingDamping(m, k);
  return z + dz;
}

// F 369 = 1: a level that is no number or lies far outside any river halts
// the computation at pause point 40 (a run without a window ends there).
// After Go the point is laid dry at its bed level, so the computation never
// goes on with such a level.
void checkLevels(Model& m) {
  const int MaxK = m.ctl.MaxK;
  forEachLevelPoint(m, false, [&](const Block&, int i, int j) {
    const double z = m.Zgrid(i, j, MaxK);
    if (z >= -1000.0 && z <= 10000.0) return;
    const std::string reason = cformat("surfaceUpdate: Bug found for z values in grid: (%d,%d), Iter = %d\n"
                                       "Z levels: %lf %lf\n",
                                       i, j, m.flow.Iter, m.Zgrid(i, j, 1), z);
    m.log.text(reason);
    haltOnFault(m, 40, "Bug in grid found", reason);
    setLevel(m, i, j, m.Zgrid(i, j, 1));
  });
}

}  // namespace

void levelFromPressureField(Model& m) {
  const ControlVars& c = m.ctl;
  m.Pres[0] = 0.0;
  if (!referenceSet(m.flow)) return;
  PressureRoute r;
  r.R1 = bottomCell(m, c.iPres, c.jPres);
  r.R2 = c.RefCell1 == 0 ? 0 : bottomCell(m, c.RefI2, c.RefJ2);
  // Without the first reference column the distances have no origin: the
  // points then follow the first reference alone.
  r.two = r.R1 > 0 && r.R2 > 0 && secondReferenceSet(m.flow);
  r.columnMean = columnMeanPressure(m);
  r.froudeWithTwo = true;
  r.passes = 1;
  levelsFromPressure(m, r);
}

void surfaceLevelsFromPressure(Model& m, int R, int R2) {
  const ControlVars& c = m.ctl;
  m.Pres[0] = 0.0;
  if (c.F143Option == 1 || c.F143Option == 2) return levelsFromTopPressures(m, R, R2);
  if (R <= 0 || !referenceSet(m.flow)) return;
  PressureRoute r;
  r.R1 = R;
  r.R2 = R2;
  r.two = R2 > 0 && secondReferenceSet(m.flow);
  r.columnMean = !r.two && columnMeanPressure(m);
  r.froudeWithTwo = false;
  r.passes = 2;
  levelsFromPressure(m, r);
}

void surfaceUpdate(Model& m) {
  surfaceUpdate(m, m.ctl.FreeSurfaceAlgorithm == 9 ? SolvedAs::Levels : SolvedAs::Changes);
}

void surfaceUpdate(Model& m, SolvedAs solved) {
  const ControlVars& c = m.ctl;
  const int MaxK = c.MaxK;
  m.Cf[0] = 0.0;
  if (!m.Bfroude.null()) m.Bfroude[m.Cbedcell[0]] = 0.0;
  if (solved == SolvedAs::Levels && solvedLevelsAgree(m)) return;
  const bool change = !m.BedIJ.null() && m.BedIJ.extent(0) > 4;
  forEachLevelPoint(m, false, [&](const Block&, int i, int j) {
    PointCorners k = storedCorners(m, i, j);
    if (k.none()) return;
    completeCorners(m, k);
    const double a = cornerSum(k, [&](int x) { return m.Cf[x]; }) / k.n;
    const double z = solvedLevel(m, solved, k, m.Zgrid(i, j, MaxK), a);
    if (change) m.BedIJ(4, i, j) = z - m.Zgrid(i, j, MaxK + 1);
    setLevel(m, i, j, z);
  });
  if (c.F369Option == 1) checkLevels(m);
  if (c.F381Given == 1) clampBlockOneLevels(m);
}

}  // namespace nivra
