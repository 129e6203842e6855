// Sediment at the open boundaries in each time step: the inflow groups
// bring water of a given concentration into the concentration equations
// (from the M data sets, the time series, the "inspace" polynomial or, in
// recirculation, from the outflow), and the outflow groups take water out
// of the bottom cells (F 37 = 1). The run sums of the inflowing sediment
// are kept for the mass balance.
#include <algorithm>
#include <cmath>
#include <utility>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/inflow_table.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "discretisation/equation/equation.h"
#include "discretisation/pressure/pressure.h"
#include "sediment/transport/bed_concentration.h"
#include "sediment/transport/inflow_conc.h"
#include "sediment/transport/transport.h"

namespace nivra {

TimeWeight timeWeight(const double* times, int records, double t) {
  if (records <= 1) return {0, 1.0};
  int r = records - 1;
  for (int i = 1; i < records; ++i)
    if (t < times[i]) {
      r = i;
      break;
    }
  const double w = (times[r] - t) / (times[r] + 1e-20 - times[r - 1]);
  return {r, std::clamp(w, 0.0, 1.0)};
}

namespace {

constexpr int Groups = 9;

int boundaryCell(const Model& m, int f) { return m.Fcell1[f] != 0 ? m.Fcell1[f] : m.Fcell2[f]; }

// The flux of the velocity of surface f's boundary cell out through f (m3/s).
double faceOutwardFlux(const Model& m, int f) {
  const int c = boundaryCell(m, f);
  return std::max(-m.Fsign[f] * (m.Fareax[f] * m.Cxvel[c] + 1e-20 + m.Fareay[f] * m.Cyvel[c]), 0.0);
}

// Column of c when it is a bottom cell, else 0.
int bottomColumn(const Model& m, int c) { return m.Ccellb[c] == 0 ? m.Cbedcell[c] : 0; }

// The series' discharges of the groups, held at their first record before
// it.
SeriesPlace seriesDischarges(const Model& m) { return dischargePlace(m, BeforeFirst::Hold); }

// The I, J or C records of the series give the sediment of each inflow
// group, held at their first record before it.
SeriesPlace seriesSediment(const Model& m) {
  return seriesPlace(m, TimeiQuantity::SedimentInflow, static_cast<long long>(m.TimeiSedConc.rows()),
                     BeforeFirst::Hold);
}

// The discharges in force per group (l/s): as given, or from the series
// for the groups with surfaces (and always for groups 1 and 2 when
// `firstTwo`, as the outflow at the bed cells takes them).
void setGroupDischarges(Model& m, bool firstTwo) {
  const SeriesPlace p = seriesDischarges(m);
  if (!p.given()) {
    for (int k = 1; k <= Groups; ++k) m.flow.GroupDischarge[k] = m.flow.groups[k].discharge;
    return;
  }
  for (int k = 1; k <= Groups; ++k)
    if ((firstTwo && k <= 2) || m.flow.groups[k].hasSurfaces())
      m.flow.GroupDischarge[k] = CubicMetresToLitres * p.of([&m, k](int r) { return m.TimeiDischarge(r, k); });
}

// The record of the whole series that follows the simulated time, whatever
// it gives (0 before the second).
int seriesRecord(const Model& m) {
  return timeWeight(&m.TimeiTime[0], std::min<int>(m.timei.NoTimei, static_cast<int>(m.TimeiTime.size())),
                    m.flow.stime).r;
}

// Entry s of the first time-series record (0 when a steady run has none).
double seriesStart(const Model& m, int s) {
  if (m.TimeiSedConc.null() || s >= static_cast<int>(m.TimeiSedConc.extent(1))) return 0.0;
  return m.TimeiSedConc(0, s);
}

// Concentration of size s that inflow group k brings (before recirculation):
// the j-th inflow group's entries of the sediment series, or the M data
// sets (following the series' M and N records when it gives them).
void setGroupConcentrations(Model& m, int s, std::array<double, Groups + 1>& conc) {
  conc.fill(0.0);
  const ControlVars& ctl = m.ctl;
  const SeriesPlace sediment = seriesSediment(m);
  if (!sediment.given()) {
    for (int k = 1; k <= Groups; ++k) conc[k] = ctl.NoMDataSets >= 1 ? mDataSetValue(m, k, s) : seriesStart(m, s);
  } else {
    int j = 0;
    for (int k = 1; k <= Groups; ++k) {
      if (m.flow.groups[k].inflow != 1 || !m.flow.groups[k].hasSurfaces()) continue;
      const int entry = j++ * ctl.NoSizes + s;
      if (entry < static_cast<int>(m.TimeiSedConc.extent(1)))
        conc[k] = sediment.of([&m, entry](int r) { return m.TimeiSedConc(r, entry); });
    }
  }
  // The recirculation starts at a record of the series, whatever it gives.
  if (ctl.F377Option > 0 && (seriesDischarges(m).given() || sediment.given()) && seriesRecord(m) >= ctl.F377Option)
    m.ctl.F174Value2 = 2;
}

// Area-weighted mean concentration of size s over the outflow group 2.
double outflowConcentration(const Model& m, int s) {
  const DischargeGroup& g = m.flow.groups[2];
  double sum = 0.0, area = 0.0;
  for (int i = 1; i <= g.surfaces; ++i) {
    const int f = g.surfaceList[i];
    sum += m.Farea[f] * m.Cconc(s, boundaryCell(m, f));
    area += m.Farea[f];
  }
  return sum / area;
}

void appendOutconc(Model& m, int s, double cout) {
  std::string line;
  if (m.ctl.NoSizes == 1) {
    line = cformat("%lf sec, %lg\n", m.flow.stime, cout);
  } else {
    if (s == 1) line = cformat("%lf sec, ", m.flow.stime);
    line += cformat("%lg ", cout);
    if (s == m.ctl.NoSizes) line += "\n";
  }
  // A record of the recirculated water only, never read back: a line the
  // file cannot take is skipped and the run goes on.
  appendFile(m.path("outconc"), line);
}

// Recirculation: the water of the outflow group 2 comes back through group 1.
void recirculate(Model& m, int s, std::array<double, Groups + 1>& conc) {
  const int mode = m.ctl.F174Value2;
  const auto& g = m.flow.groups;
  if (mode <= 0 || g[2].inflow != 0 || g[1].inflow != 1 || !g[2].hasSurfaces()) return;
  const double cout = outflowConcentration(m, s);
  auto& prev = m.sed.RecirculationPrevConc;
  if (static_cast<int>(prev.size()) <= s) prev.resize(m.ctl.NoSizes + 1, -1.0);
  const double P = prev[s] < -0.5 ? cout : prev[s];
  double c1 = conc[1];
  switch (mode) {
    case 1:
    case 2: c1 = cout; break;
    case 3: c1 = 0.01 * cout + 0.99 * P; break;
    case 4: c1 = 0.1 * cout + 0.9 * P; break;
    case 5: c1 = m.ctl.F174Value3 * cout + (1.0 - m.ctl.F174Value3) * P; break;
    case 6: c1 = (0.01 * cout + 0.99 * P) * 1.05; break;
    default: break;
  }
  conc[1] = c1;
  prev[s] = c1;
  if (mode != 1 && m.flow.Iter % 100 == 0) appendOutconc(m, s, cout);
}

// Where the inflow of one size goes: the size's own equation or the one-size one.
struct InflowTarget {
  int s;
  bool oneSize;
};

void addInflow(Model& m, const InflowTarget& t, int f, double flow, double conc) {
  const int c = boundaryCell(m, f);
  if (t.oneSize) {
    m.Cap[c] += flow;
    m.Csource[c] += flow * conc;
  } else {
    m.Cap_size(t.s, c) += flow;
    m.Csource_size(t.s, c) += flow * conc;
  }
  const int b = bottomColumn(m, c);
  if (b > 0 && t.s == 1) m.BgroupFlow[b] += flow;
  const double mass = flow * conc * m.ctl.TimeStep * m.ctl.SedDensity;
  m.sed.SedInflowMass += mass;
  auto& sizes = m.sed.SizeInflowMass;
  if (static_cast<int>(sizes.size()) <= t.s) sizes.resize(m.ctl.NoSizes + 1, 0.0);
  sizes[t.s] += mass;
}

// Whether the table lets group 1's water in otherwise than by area: a
// face's share of the table's flow (of the total S) differs from its share
// of the group's area (the table's velocities differ over the section), or
// faces the walk does not reach take no water (rows the table does not
// give).
bool tableSharesOtherwise(const Model& m, const DischargeGroup& g, const auto& face, double S) {
  int reached = 0;
  bool otherwise = false;
  forInflowTableFlows(m, g.surfaces, face, [&](int, int s, int, double flow) {
    ++reached;
    const double byArea = m.Farea[s] * S;
    otherwise = otherwise || std::abs(flow * g.area - byArea) > 1e-9 * std::abs(byArea);
  });
  return otherwise || reached != g.surfaces;
}

// The water of inflow group k through each of its faces (kg/s), as the
// flow's continuity lets it in, so that the sand comes in with it: by area,
// or by the "inflow" table's flow through each face where the table shares
// group 1's discharge otherwise. fn(f, flow).
template <class F>
void forInflowWater(const Model& m, int k, F&& fn) {
  const DischargeGroup& g = m.flow.groups[k];
  const auto face = [&m, &g](int e) {
    const int f = g.surfaceList[e];
    return std::pair{f, boundaryCell(m, f)};
  };
  if (inflowFollowsTable(m, k)) {
    const double S = inflowTableTotal(m, g.surfaces, face);
    if (tableSharesOtherwise(m, g, face, S)) {
      const double Q = m.flow.GroupDischarge[k];
      forInflowTableFlows(m, g.surfaces, face, [&](int, int f, int, double flow) { fn(f, Q / (S + 1e-30) * flow); });
      return;
    }
  }
  const double q = m.flow.GroupDischarge[k] / (g.area + 1e-30);
  for (int i = 1; i <= g.surfaces; ++i) fn(g.surfaceList[i], m.Farea[g.surfaceList[i]] * q);
}

// Weight of the logarithmic velocity profile at height z over zRef.
double profileWeight(double z, double zRef, double ks) {
  const double arg = 30.0 * (z - zRef) / ks;
  return arg > 1.0 ? std::max(std::log(arg), 1e-7) : 1e-7;
}

// F 202 > 0: the sediment of every size comes in with the water, spread over
// the depth by the log profile the flow's inflow takes, so the inflow cells'
// equations neither make nor lose sediment where the profile and the face
// areas differ.
void logProfileInflow(Model& m, const InflowTarget& t, int k, double conc) {
  const DischargeGroup& g = m.flow.groups[k];
  const int mode = m.ctl.WallRoughnessMode;
  const double ks = m.ctl.WallRoughness;
  double zMin = 100000.0;
  for (int i = 1; i <= g.surfaces; ++i) {
    const int c = boundaryCell(m, g.surfaceList[i]);
    if (bottomColumn(m, c) > 0) zMin = std::min(zMin, m.Czcenter[c] - m.Ckdist[c]);
  }
  double zRef = zMin;
  auto weight = [&](int f) {
    const int c = boundaryCell(m, f);
    if (mode == 2 && bottomColumn(m, c) > 0) zRef = m.Czcenter[c] - m.Ckdist[c];
    return profileWeight(m.Czcenter[boundaryCell(m, f)], zRef, ks);
  };
  double G = 0.0;
  for (int i = g.surfaces; i >= 1; --i) G += weight(g.surfaceList[i]) * m.Farea[g.surfaceList[i]];
  const double q = m.flow.GroupDischarge[k] / (G + 1e-30);
  for (int i = g.surfaces; i >= 1; --i) {
    const int f = g.surfaceList[i];
    addInflow(m, t, f, m.Farea[f] * q * weight(f), conc);
  }
}

std::array<double, 11> inspaceCoefficients(const Model& m, int s) {
  std::array<double, 11> a{};
  const ControlVars& ctl = m.ctl;
  if (ctl.NoInspaceTimes == 0) {
    for (int p = 1; p <= 10; ++p) a[p] = ctl.inspaceSizeValue(s, p);
    return a;
  }
  const int steps = std::min<int>(ctl.NoInspaceTimes, static_cast<int>(m.InspaceTimes.size()));
  const TimeWeight tw = timeWeight(&m.InspaceTimes[0], steps, m.flow.stime);
  for (int p = 1; p <= 10; ++p)
    a[p] = tw.r == 0 ? m.InspaceIndex(0, s, p)
                     : tw.w * m.InspaceIndex(tw.r - 1, s, p) + (1.0 - tw.w) * m.InspaceIndex(tw.r, s, p);
  return a;
}

// The inflow concentration as a quadratic polynomial in x, y and the depth
// below the group's top; a value outside 0..1 ends the run.
void inspaceInflow(Model& m, const InflowTarget& t, int k) {
  const DischargeGroup& g = m.flow.groups[k];
  double zTop = -100000.0;
  for (int i = 1; i <= g.surfaces; ++i) zTop = std::max(zTop, m.Pz[m.Fpoint3[g.surfaceList[i]]]);
  const std::array<double, 11> a = inspaceCoefficients(m, t.s);
  forInflowWater(m, k, [&](int f, double flow) {
    const int c = boundaryCell(m, f);
    const double x = m.Cxcenter[c], y = m.Cycenter[c], d = zTop - m.Czcenter[c];
    double C = a[1] + a[2] * x + a[3] * y + a[4] * d + a[5] * x * x + a[6] * y * y + a[7] * d * d + a[8] * x * y +
               a[9] * x * d + a[10] * y * d;
    if (C > 1.0 || C < -1e-7) {
      std::string msg = t.oneSize ? cformat("Probable error in inspace file. Concentration for size 1 is %lg\n", C)
                                  : cformat("Probable error in inspace file. Concentration for size %d is %lg\n", t.s, C);
      msg += cformat("Location xyz coordinates: (%lf,%lf,%lf)", x, y, m.Czcenter[c]);
      fatalText(m.log, -1, msg);
    }
    C *= m.ctl.InflowConcFactor[t.s];
    addInflow(m, t, f, flow, C);
  });
}

void inflowOfSize(Model& m, const InflowTarget& t) {
  setGroupDischarges(m, false);
  std::array<double, Groups + 1> conc{};
  setGroupConcentrations(m, t.s, conc);
  recirculate(m, t.s, conc);
  const ControlVars& ctl = m.ctl;
  if (ctl.InspaceMode > 1) return;
  for (int k = 1; k <= Groups; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    if (g.inflow != 1 || !g.hasSurfaces()) continue;
    if (ctl.InspaceMode == 1) {
      inspaceInflow(m, t, k);
      continue;
    }
    if (!t.oneSize && ctl.TransientSediment < 1) continue;
    if (t.oneSize && ctl.WallRoughnessMode < 0) continue;
    if (ctl.WallRoughnessMode > 0) {
      logProfileInflow(m, t, k, conc[k]);
      continue;
    }
    forInflowWater(m, k, [&](int f, double flow) { addInflow(m, t, f, flow, conc[k]); });
  }
}

}  // namespace

double outflowShare(const Model& m, const DischargeGroup& g, int k, int f, double outward) {
  const double Q = m.flow.GroupDischarge[k];
  const double byArea = m.Farea[f] * Q / (g.area + 1e-30);
  if (g.zeroGradient == 0) return byArea;
  const double blend = m.ctl.F252Value;
  return blend * faceOutwardFlux(m, f) * Q / (outward + 1e-40) + (1.0 - blend) * byArea;
}

// Over the surfaces the group lists that lie in the grid, as the outflow
// booking counts them.
double outwardFlux(const Model& m, const DischargeGroup& g) {
  double F = 0.0;
  for (int i = 1; i <= g.listedSurfaces(); ++i)
    if (const int f = g.surfaceList[i]; m.mesh.isSurface(f)) F += faceOutwardFlux(m, f);
  return F;
}

int inflowConcOneSize(Model& m) {
  inflowOfSize(m, {1, true});
  return 0;
}

int inflowConcSizes(Model& m, int s) {
  inflowOfSize(m, {s, false});
  return 0;
}

int addBedCellOutflow(Model& m, int s) {
  setGroupDischarges(m, true);
  for (int k = 1; k <= Groups; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    if (g.inflow != 0 || !g.hasSurfaces() || (g.zeroGradient != 0 && g.zeroGradient != 1)) continue;
    const double outward = g.zeroGradient == 1 ? outwardFlux(m, g) : 0.0;
    for (int i = 1; i <= g.surfaces; ++i) {
      const int f = g.surfaceList[i], b = bottomColumn(m, boundaryCell(m, f));
      if (b <= 0) continue;
      const double t = outflowShare(m, g, k, f, outward);
      m.Bsizework2(s, b) += t;
      if (s == 1) m.BgroupFlow[b] -= t;
    }
  }
  const int nested = std::min<int>(m.grid.NoNestedElements, static_cast<int>(m.NestCell.size()) - 1);
  for (int i = 1; i <= nested; ++i) {
    const int c = m.NestCell[i];
    if (c <= 0 || m.NestFlux[i] >= 0.0) continue;
    const int b = bottomColumn(m, c);
    if (b > 0) m.Bsizework2(s, b) += -1000.0 * m.NestFlux[i];
  }
  return 0;
}

void inflowShearCopy(Model& m) {
  const MeshView& v = m.mesh;
  const bool twoIn = m.ctl.F320Option == 2 || m.ctl.F320Option == 12;
  for (int k = 1; k <= Groups; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    if (g.inflow != 1 || !g.hasSurfaces()) continue;
    for (int i = 1; i <= g.surfaces; ++i) {
      const int f = g.surfaceList[i];
      const int c = boundaryCell(m, f);
      if (bottomColumn(m, c) <= 0) continue;
      const int side = m.Fcell1[f] != 0 ? m.Ftype1[f] : m.Ftype2[f];
      if (side < MeshView::South || side > MeshView::West) continue;
      const int dir = MeshView::opposite(side);
      int n = v.nbr[dir][c];
      if (twoIn && v.isCell(n) && v.isCell(v.nbr[dir][n])) n = v.nbr[dir][n];
      if (v.isCell(n)) m.Ckinen[c] = m.Ckinen[n];
    }
  }
}

}  // namespace nivra
