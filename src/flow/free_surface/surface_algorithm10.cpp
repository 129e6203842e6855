// F 36 = 10: the water level carried downstream from the reference level.
// Each column takes the solved value of the neighbour its flow runs to, so
// the level spreads upstream from the reference column at the outflow;
// a supercritical column instead is held at its bed plus the critical depth
// of its own discharge, the control that a steep reach puts on the flow
// above it. The grid points then take the mean of their columns plus the
// pressure head there, relaxed by G 6 #4.
#include <algorithm>
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "flow/free_surface/surface_points.h"
#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// Pressure to head as this algorithm has always written it (close to, not
// the same number as, HeadPerPascal).
constexpr double HeadPerPascal10 = 0.0001019;
// Centre coefficient of a column no flow couples to a neighbour.
constexpr double LooseColumn = 0.0001;
// Weight of a neighbour the flow does not run towards.
constexpr double UpstreamWeight = Tiny;

// Every bottom cell of the computation range starts at zRef with
// no neighbour and a small centre.
void startColumns(Model& m, double zRef) {
  const MeshView& v = m.mesh;
  const int last = std::min(m.grid.LastCell, v.cellSlots - 1);
  for (int b = std::max(m.grid.FirstCell, 1); b <= last; ++b) {
    if (!isBottomCell(v, b)) continue;
    m.Caw[b] = m.Cas[b] = m.Can[b] = m.Cae[b] = m.Csource[b] = 0.0;
    m.Cap[b] = LooseColumn;
    m.Cf[b] = zRef;
  }
}

// The neighbour of bottom cell b that the flow of its top cell runs
// to gets the weight of the flow towards it; the others keep a trace.
void downwindCoefficients(Model& m, int b) {
  const MeshView& v = m.mesh;
  const int t = columnTop(v, b);
  const double u = m.Cxvel[t], w = m.Cyvel[t];
  double centre = 0.0;
  for (auto [d, a] : {std::pair{MeshView::West, &m.Caw}, std::pair{MeshView::North, &m.Can},
                      std::pair{MeshView::East, &m.Cae}, std::pair{MeshView::South, &m.Cas}}) {
    const int n = v.nbr[d][b];
    const double coefficient =
        n > 0 ? std::max((m.Cxcenter[n] - m.Cxcenter[b]) * u + (m.Cycenter[n] - m.Cycenter[b]) * w, UpstreamWeight)
              : 0.0;
    (*a)[b] = coefficient;
    centre += coefficient;
  }
  m.Cap[b] = centre;
}

void holdColumn(Model& m, int b, double level) {
  m.Cap[b] = LevelHoldCoefficient;
  m.Csource[b] = LevelHoldCoefficient * level;
}

// A supercritical column (Froude number above 1) held at its bed
// plus the critical depth (q^2 / g)^(1/3) of its unit discharge q = Fr
// sqrt(g h) h, less the pressure head of its top cell (the grid points add
// the head back), and never below zRef.
void holdSupercritical(Model& m, int b, double zRef) {
  const MeshView& v = m.mesh;
  const double Fr = m.Bfroude[m.Cbedcell[b]];
  if (!(Fr > 1.0)) return;
  const int cells = cellsAbove(v, b);
  const double h = 2.0 * cells * m.Ckdist[b];  // the depth, from the bottom cell's height
  const double q = Fr * std::sqrt(h * Gravity) * h;
  const double hc = std::pow(q * q / Gravity, 0.3333333);
  const double bed = m.Czcenter[b] - m.Ckdist[b];
  const double level = bed - HeadPerPascal10 * m.Pres[columnTop(v, b)] + hc;
  holdColumn(m, b, std::max(level, zRef));
}

// Grid point (i, j) relaxed towards the mean over its columns of
// the solved value plus the pressure head. The solved value is the
// column's (at its bottom cell); the pressure is read at the top cells
// when SurfaceLevelFlag is 1, else at the bottom cells.
void relaxPoint(Model& m, int i, int j) {
  PointCorners k = storedCorners(m, i, j);
  if (k.none()) return;
  completeCorners(m, k, m.grid.NoBlocks >= 2 ? 1 : 0);
  if (k.n <= 0) return;
  const bool tops = m.ctl.SurfaceLevelFlag == 1;
  const double sum = surface::cornerSum(k, [&](int c) {
    return m.Cf[c] + HeadPerPascal10 * m.Pres[tops ? columnTop(m.mesh, c) : c];
  });
  const double z = m.Zgrid(i, j, m.ctl.MaxK);
  surface::setLevel(m, i, j, z + (sum / k.n - z) * m.ctl.RefLevel);
}

}  // namespace

int surfaceAlgorithm10(Model& m, double zRef) {
  if (m.CfStorage.null() || m.Pres.null() || m.Zgrid.null()) return 0;  // no grid to move
  m.Cf = m.CfStorage.data();  // the level equations solve into the solution's own array
  m.Pres[0] = 0.0;
  m.Cf[0] = 0.0;
  startColumns(m, zRef);
  const bool froude = !m.Bfroude.null() && !m.Cbedcell.null();
  forEachLevelColumn(m, true, [&](int, int, int b) {
    downwindCoefficients(m, b);
    if (froude) holdSupercritical(m, b, zRef);
  });
  if (const int R = bottomCell(m, m.ctl.iPres, m.ctl.jPres); R > 0) holdColumn(m, R, zRef);
  if (const int r = Solve2DSurfaceField(m, 42); r < 0) return r;
  m.Cf[0] = 0.0;
  surface::forEachLevelPoint(m, false, [&](const Block&, int i, int j) { relaxPoint(m, i, j); });
  return 0;
}

}  // namespace nivra
