// The water levels at the edges of the discharge groups after the
// column-wise surface update: the levels of the time series at the inflow
// and outflow edges, the edges extrapolated from the levels inside with the
// friction slope of the edge cell (F 353), and the minimum water depth at
// the outflow edge (F 403). Every point reached lies in Zgrid; a point
// beyond it is left out.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// A boundary column of a group, reached through one of its listed surfaces.
struct GroupEdge {
  int cell;  // the cell behind the surface
  int side;  // its side the surface lies on (1 south .. 4 west)
  int i, j;  // the column's grid indexes
};

// Calls f(edge) for every listed surface of group g whose cell is a top
// cell (`top`) or a bottom cell (else) and lies on a lateral side.
template <class F>
void forGroupEdges(const Model& m, const DischargeGroup& g, bool top, F&& f) {
  const MeshView& v = m.mesh;
  if (m.Bkooi.null() || m.Bkooj.null()) return;
  for (int e = 1; e <= g.listedSurfaces(); ++e) {
    const int s = g.surfaceList[e];
    const int c = boundaryCell(m, s);
    if (!(top ? isTopCell(v, c) : isBottomCell(v, c))) continue;
    const int side = boundarySide(m, s);
    if (side < MeshView::South || side > MeshView::West) continue;
    const int col = m.Cbedcell[columnBottom(v, c)];
    if (col <= 0 || static_cast<size_t>(col) >= std::min(m.Bkooi.size(), m.Bkooj.size())) continue;
    f(GroupEdge{c, side, m.Bkooi[col], m.Bkooj[col]});
  }
}

// The first group (0..9) that is no inflow group and has surfaces; -1 when
// there is none.
int firstOutflowGroup(const Model& m) {
  for (int g = 0; g < static_cast<int>(m.flow.groups.size()); ++g)
    if (m.flow.groups[g].inflow == 0 && m.flow.groups[g].surfaces >= 1) return g;
  return -1;
}

bool hasPoint(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) && static_cast<size_t>(j) < m.Zgrid.extent(1);
}

// Level MaxK of every bottom-cell edge point of group g set by `set`.
template <class F>
void setBottomEdges(Model& m, const DischargeGroup& g, F&& set) {
  forGroupEdges(m, g, false, [&](const GroupEdge& e) {
    const SidePoints p = sidePoints(e.side, e.i, e.j);
    if (hasPoint(m, p.i1, p.j1)) set(p.i1, p.j1);
    if (hasPoint(m, p.i2, p.j2)) set(p.i2, p.j2);
  });
}

// ---- the extrapolation of one edge point ----

struct EdgeRule {
  int option;     // F 353: 1, 2 or 3
  bool outflow;   // the group is no inflow group
  double d;       // the friction drop over one cell
  double L2;      // outflow level of the time series, -1 without
};

// Grid point E on side `side` extrapolated from the points P1..P4 inwards
// (or, on the outflow side of options 2 and 3, the lines upstream relaxed
// instead).
void extrapolatePoint(Model& m, int side, int Ei, int Ej, const EdgeRule& r) {
  const int K = m.ctl.MaxK;
  auto Z = [&](int i, int j) -> double& { return m.Zgrid(i, j, K); };
  static constexpr int step[5][2] = {{0, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};  // inwards, by side
  const int di = step[side][0], dj = step[side][1];
  if (side == MeshView::East && r.option >= 2 && r.outflow) {
    for (int n = 1; n <= 9; ++n) {
      const int i = Ei - n;
      if (!hasPoint(m, i, Ej) || !hasPoint(m, i + 1, Ej)) break;
      if (r.option == 2) {
        Z(i, Ej) = 0.1 * n * Z(i, Ej) + (1.0 - 0.1 * n) * (Z(i + 1, Ej) + r.d);
      } else {
        if (!hasPoint(m, i - 1, Ej)) break;
        Z(i, Ej) = 0.5 * Z(i, Ej) + 0.25 * (Z(i + 1, Ej) + Z(i - 1, Ej));
      }
    }
    return;
  }
  if (side == MeshView::East && r.option == 1 && r.L2 >= 0.0) return;
  for (int n = 1; n <= (r.outflow ? 1 : 4); ++n)
    if (!hasPoint(m, Ei + n * di, Ej + n * dj)) return;
  if (r.outflow) {
    Z(Ei, Ej) = Z(Ei + di, Ej + dj) - r.d;
  } else {
    static constexpr double share[5] = {0.0, 0.5, 0.3, 0.15, 0.05};
    double z = 0.0;
    for (int n = 1; n <= 4; ++n) z += share[n] * (Z(Ei + n * di, Ej + n * dj) - n * r.d);
    Z(Ei, Ej) = z;
  }
  // Options 2 and 3 smooth the first line inside an inflow edge on the west.
  if (side == MeshView::West && r.option >= 2 && !r.outflow && hasPoint(m, Ei + 2, Ej))
    Z(Ei + 1, Ej) = 0.5 * Z(Ei + 1, Ej) + 0.25 * (Z(Ei, Ej) + Z(Ei + 2, Ej));
}

// Friction drop over one cell at top cell c of a group's column: the slope
// of Strickler's formula at the column's depth, downhill in the direction
// of the flow (up towards an inflow edge). A dry column has no slope.
double edgeDrop(const Model& m, int c, int side, bool outflow) {
  double H = 0.0;
  for (int cell : cellsDown(m.mesh, c)) H += m.Ckdist[cell];
  const double D = 2.0 * H, M = m.ctl.StricklerCoefficient;
  const double S = D > 0.0 ? (m.Cxvel[c] * m.Cxvel[c] + m.Cyvel[c] * m.Cyvel[c]) / (std::pow(D, 1.333) * M * M) : 0.0;
  const double s = outflow ? S : -S;
  const bool alongJ = side == MeshView::South || side == MeshView::North;
  return s * 2.0 * (alongJ ? m.Cjdist[c] : m.Cidist[c]);
}

}  // namespace

double tfsTimeSeriesLevels(Model& m) {
  const int n = m.timei.NoTimei;
  if (n <= 0 || static_cast<size_t>(n) > std::min({m.TimeiTime.size(), m.TimeiLevel1.size(), m.TimeiLevel2.size()}))
    return -1.0;
  const int K = m.ctl.MaxK;
  // A level the series does not give moves no edge.
  const double L2 = timeSeriesValue(m, TimeiQuantity::Level2, m.TimeiLevel2, -1.0);
  const double L1 = timeSeriesValue(m, TimeiQuantity::Level1, m.TimeiLevel1, -1.0);
  const int out = firstOutflowGroup(m);
  if (L2 > 0.0 && out >= 0) setBottomEdges(m, m.flow.groups[out], [&](int i, int j) { m.Zgrid(i, j, K) = L2; });
  if (L1 > 0.0)
    for (const DischargeGroup& g : m.flow.groups)
      if (g.inflow == 1 && g.surfaces >= 1) setBottomEdges(m, g, [&](int i, int j) { m.Zgrid(i, j, K) = L1; });
  return L2;
}

void tfsEdgeExtrapolation(Model& m, double L2) {
  const int option = m.ctl.F353Option;
  if (option < 1 || option > 3) return;
  for (const DischargeGroup& g : m.flow.groups) {
    if (g.surfaces < 1) continue;
    const bool outflow = g.inflow == 0;
    forGroupEdges(m, g, true, [&](const GroupEdge& e) {
      const EdgeRule r{option, outflow, edgeDrop(m, e.cell, e.side, outflow), L2};
      const SidePoints p = sidePoints(e.side, e.i, e.j);
      if (hasPoint(m, p.i1, p.j1)) extrapolatePoint(m, e.side, p.i1, p.j1, r);
      if (hasPoint(m, p.i2, p.j2)) extrapolatePoint(m, e.side, p.i2, p.j2, r);
    });
  }
}

void tfsMinimumOutflowDepth(Model& m) {
  const int out = firstOutflowGroup(m);
  if (out < 0) return;
  const int K = m.ctl.MaxK;
  const double least = m.ctl.F403Value;
  setBottomEdges(m, m.flow.groups[out], [&](int i, int j) {
    m.Zgrid(i, j, K) = std::max(m.Zgrid(i, j, K), m.Zgrid(i, j, 1) + least);
  });
}

}  // namespace nivra
