// The discharges of the discharge groups on the continuity defects of their
// boundary cells: an inflow group adds its discharge (l/s = kg/s) to the
// cells behind its listed surfaces, an outflow group takes it out, shared
// over the surfaces by the rule the controls choose (uniform by area, by
// the outflow velocity of the cells, a logarithmic or tabled inflow
// profile, a weir or a critical-depth outlet).
#include <cmath>
#include <utility>

#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "discretisation/walls/wall_law_terms.h"
#include "model/inflow_table.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

constexpr int Groups = 9;

enum class Rule {
  FreeOutflow,     // outflow, F 36 1 or 15..18 with F 180 3: each cell its own outflow
  Weir,            // outflow, F 36 1 or 15..18 with F 180 1
  CriticalDepth,   // outflow, F 234 3
  LevelControlled, // outflow, F 234 4
  LogProfile,      // inflow, F 202 value 1 >= 1 and a positive discharge
  BoundaryProfile, // inflow, F 174 >= 2 once a profile is known
  InflowFile,      // inflow group 1 with an "inflow" file
  Uniform,         // by surface area
  ZeroGradient,    // outflow by the outflow velocity of the cells
  None,
};

Rule ruleOf(const Model& m, int k, double Q) {
  const ControlVars& c = m.ctl;
  const DischargeGroup& g = m.flow.groups[k];
  const bool inflow = g.inflow == 1;
  if (!inflow) {
    const int a = c.FreeSurfaceAlgorithm;
    const bool surfaceMode = a == 1 || (a >= 15 && a <= 18);
    if (surfaceMode && c.F180Option == 3) return Rule::FreeOutflow;
    if (surfaceMode && c.F180Option == 1) return Rule::Weir;
    if (c.F234Option == 3) return Rule::CriticalDepth;
    if (c.F234Option == 4) return Rule::LevelControlled;
  } else {
    if (c.WallRoughnessMode >= 1 && Q > 0.0) return Rule::LogProfile;
    if (c.F174Option >= 2 && (m.flow.Iter >= 2 || m.flow.ResultFileRead == 1 || c.InflowFileRead == 1))
      return Rule::BoundaryProfile;
    if (k == 1 && c.InflowDim1 >= 1) return Rule::InflowFile;
  }
  if (g.zeroGradient == 0 || inflow) return Rule::Uniform;
  if (g.zeroGradient == 1) return Rule::ZeroGradient;
  return Rule::None;
}

// The listed surfaces of one group with the cell behind each.
struct GroupFaces {
  const Model& m;
  const DischargeGroup& g;
  int n;  // entries 1..n

  GroupFaces(const Model& model, const DischargeGroup& group)
      : m(model), g(group), n(std::max(0, group.listedSurfaces())) {}
  int surface(int e) const {
    const int s = g.surfaceList[e];
    return s > 0 && s <= pressure::lastSurfaceOf(m, m.grid.NoSurfaces) ? s : 0;
  }
  // The boundary cell: Fcell1, or Fcell2 where Fcell1 is 0; 0 for none.
  int cell(int s) const {
    const int c = m.mesh.fcell1[s] > 0 ? m.mesh.fcell1[s] : m.mesh.fcell2[s];
    return c > 0 && c <= pressure::lastCellOf(m, m.grid.NoCells) ? c : 0;
  }
  int level(int e) const { return e < static_cast<int>(g.surfaceLevel.size()) ? g.surfaceLevel[e] : 0; }
  // f(e, s, c) for the entries first..last in that order (step -1 walks back).
  template <class F>
  void walk(int first, int last, int step, F&& f) const {
    for (int e = first; step > 0 ? e <= last : e >= last; e += step) {
      const int s = surface(e);
      const int c = s > 0 ? cell(s) : 0;
      if (c > 0) f(e, s, c);
    }
  }
  template <class F>
  void each(F&& f) const {
    walk(1, n, 1, f);
  }
  double area() const {
    double A = 0.0;
    each([&](int, int s, int) { A += m.Farea[s]; });
    return A;
  }
};

// The outflow (m3/s) through surface s by the velocity of cell c.
double outflowOf(const Model& m, int s, int c) {
  return std::max(0.0, -m.Fsign[s] * (m.Fareax[s] * m.Cxvel[c] + Tiny + m.Fareay[s] * m.Cyvel[c]));
}
// The outward normal speed (m/s) at surface s of the velocity of cell c.
double outwardSpeed(const Model& m, int s, int c) {
  return std::max(0.0, -m.Fsign[s] * (m.Fvec_x[s] * m.Cxvel[c] + m.Fvec_y[s] * m.Cyvel[c]));
}
// The bed level and the surface level of cell c.
double bedLevel(const Model& m, int c) { return m.Czcenter[c] - m.Ckdist[c]; }
double surfaceLevel(const Model& m, int c) { return m.Czcenter[c] + m.Ckdist[c]; }

// Adds q (kg/s) to the defect of cell c.
void add(Model& m, int c, double q) { m.Csource[c] += q; }

// The weir outlet: the discharge per unit area from the Froude-like ratio
// of the outlet's mean depth to the given discharge.
void weir(Model& m, const GroupFaces& f) {
  const double A = f.area() + Tiny;
  int c1 = 0, cn = 0;
  f.each([&](int, int, int c) { cn = c, c1 = c1 ? c1 : c; });
  if (c1 == 0) return;
  const double W = m.Cjdist[cn] + m.Cjdist[c1] + Tiny +
                   std::hypot(m.Cxcenter[cn] - m.Cxcenter[c1], m.Cycenter[cn] - m.Cycenter[c1]);
  const double D = f.g.discharge;
  const double r = std::sqrt(Gravity * A / W) * CubicMetresToLitres / D;
  const double factor = r > 3.0 ? 1.316 : r < 0.3 ? 0.74 : std::pow(r, 0.25);
  f.each([&](int, int s, int c) { add(m, c, -D * factor / A * m.Farea[s]); });
}

// The critical-depth and level-controlled outlets: each surface passes the
// mean outlet velocity v or its own cell's outflow, the smaller of the two
// while the water is low, the larger while it is high.
void controlledOutlet(Model& m, const GroupFaces& f, double Q, bool low) {
  const double v = 0.001 * Q / f.g.area;
  f.each([&](int, int s, int c) {
    const double imposed = m.Farea[s] * v, own = outflowOf(m, s, c);
    add(m, c, -WaterDensity * (low ? std::min(imposed, own) : std::max(imposed, own)));
  });
}
// Low water of the critical-depth outlet: the mean depth over the listed
// columns at most v^2 / g (no bed cell listed: low).
bool belowCriticalDepth(const Model& m, const GroupFaces& f, double Q) {
  const double v = 0.001 * Q / f.g.area;
  double tops = 0.0, beds = 0.0;
  int bedCount = 0;
  f.each([&](int, int, int c) {
    if (isTopCell(m.mesh, c)) tops += surfaceLevel(m, c);
    if (isBottomCell(m.mesh, c)) beds += bedLevel(m, c), ++bedCount;
  });
  const double H = bedCount > 0 ? (tops - beds) / bedCount : 0.0;
  return H <= v * v / Gravity;
}
// Low water of the level-controlled outlet: the mean surface level of the
// listed columns at most the level of the time series (no top cell listed: low).
bool belowLevel(const Model& m, const GroupFaces& f, double level) {
  double sum = 0.0;
  int count = 0;
  f.each([&](int, int, int c) {
    if (isTopCell(m.mesh, c)) sum += surfaceLevel(m, c), ++count;
  });
  return count == 0 || sum / count <= level;
}

// The logarithmic inflow profile over the height above the bed (F 202).
void logProfile(Model& m, const GroupFaces& f, double Q) {
  const bool perColumn = m.ctl.WallRoughnessMode == 2;
  const double ks = std::max(m.ctl.WallRoughness, Tiny);
  double lowest = 100000.0;
  f.each([&](int, int, int c) {
    if (isBottomCell(m.mesh, c)) lowest = std::min(lowest, bedLevel(m, c));
  });
  auto pass = [&](auto&& use) {
    double zb = lowest;
    f.walk(f.n, 1, -1, [&](int, int s, int c) {
      if (perColumn && isBottomCell(m.mesh, c)) zb = bedLevel(m, c);
      use(s, c, std::max(1e-7, std::log((m.Czcenter[c] - zb) * RoughLawFactor / ks)));
    });
  };
  double S = 0.0;
  pass([&](int s, int, double lambda) { S += lambda * m.Farea[s]; });
  pass([&](int s, int c, double lambda) { add(m, c, Q / (S + 1e-30) * m.Farea[s] * lambda); });
}

// The profile of the boundary conditions by level in the column (F 174).
void boundaryProfile(Model& m, const GroupFaces& f) {
  const auto& profile = m.ctl.BoundaryWork;
  auto beta = [&](int e) {
    const int l = f.level(e);
    return l >= 0 && l < static_cast<int>(profile.size()) ? profile[l] : 0.0;
  };
  double S = 0.0;
  f.each([&](int e, int s, int) { S += beta(e) * m.Farea[s]; });
  const double D = f.g.discharge;
  f.each([&](int e, int s, int c) { add(m, c, D / (S + 1e-30) * beta(e) * m.Farea[s]); });
}

// The profile of the "inflow" file: each face lets in its share of the
// table's flow (model/inflow_table.h).
void inflowFileProfile(Model& m, const GroupFaces& f) {
  const auto face = [&f](int e) {
    const int s = f.surface(e);
    return std::pair{s, s > 0 ? f.cell(s) : 0};
  };
  const double S = inflowTableTotal(m, f.n, face);
  const double D = f.g.discharge;
  forInflowTableFlows(m, f.n, face, [&](int, int, int cell, double phi) { add(m, cell, D / (S + 1e-30) * phi); });
}

// By area: + for an inflow group, - otherwise, at the cells `target` names.
template <class Target>
void uniform(Model& m, const GroupFaces& f, double Q, Target&& target) {
  const double A = f.area();
  const double sign = f.g.inflow == 1 ? 1.0 : -1.0;
  f.each([&](int, int s, int c) {
    if (const int t = target(c); t > 0) add(m, t, sign * m.Farea[s] * Q / (A + 1e-30));
  });
}

// An outflow that keeps the velocity profile: F 252 of the discharge by the
// outflow of each cell, the rest by area.
void zeroGradient(Model& m, const GroupFaces& f, double Q) {
  double S = 0.0;
  f.each([&](int, int s, int c) { S += outflowOf(m, s, c); });
  const double share = m.ctl.F252Value;
  f.each([&](int, int s, int c) {
    add(m, c, -share * Q / (S + 1e-40) * outflowOf(m, s, c));
    add(m, c, -(1.0 - share) * Q / (f.g.area + 1e-30) * m.Farea[s]);
  });
}

}  // namespace

bool inflowFollowsTable(const Model& m, int k) {
  return ruleOf(m, k, m.flow.GroupDischarge[k]) == Rule::InflowFile;
}

namespace {

void groupTerms(Model& m, int k, const GroupFaces& f, double level) {
  const double Q = m.flow.GroupDischarge[k];
  switch (ruleOf(m, k, Q)) {
    case Rule::FreeOutflow:
      f.each([&](int, int s, int c) { add(m, c, -WaterDensity * m.Farea[s] * outwardSpeed(m, s, c)); });
      break;
    case Rule::Weir: weir(m, f); break;
    case Rule::CriticalDepth: controlledOutlet(m, f, Q, belowCriticalDepth(m, f, Q)); break;
    case Rule::LevelControlled: controlledOutlet(m, f, Q, belowLevel(m, f, level)); break;
    case Rule::LogProfile: logProfile(m, f, Q); break;
    case Rule::BoundaryProfile: boundaryProfile(m, f); break;
    case Rule::InflowFile: inflowFileProfile(m, f); break;
    case Rule::Uniform: uniform(m, f, Q, [](int c) { return c; }); break;
    case Rule::ZeroGradient: zeroGradient(m, f, Q); break;
    case Rule::None: break;
  }
}

// The cell of grid level `level` (2 or more) that holds cell c, through the
// parent links of MgCellMap; 0 when a link is missing.
int coarseCell(const Model& m, int c, int level) {
  const int cells = std::min(static_cast<int>(m.MgCellMap.rows()), slotsOf(m.Csource));
  for (int k = 1; k < level && c > 0; ++k) c = c < cells ? m.MgCellMap(c, 0) : 0;
  return c > 0 && c < cells ? c : 0;
}

// The group terms on a coarse grid level: uniform, or by the outflow
// velocities of the coarse cells (zero gradient).
void coarseGroupTerms(Model& m, int k, const GroupFaces& f) {
  if (m.MgCellMap.null()) return;
  const double Q = m.flow.GroupDischarge[k];
  const int level = m.flow.GridLevel;
  auto coarse = [&](int c) { return coarseCell(m, c, level); };
  if (f.g.zeroGradient == 0 || f.g.inflow == 1) return uniform(m, f, Q, coarse);
  if (f.g.zeroGradient != 1) return;
  double S = 0.0;
  f.each([&](int, int s, int c) { S += outwardSpeed(m, s, c) * m.Farea[s]; });
  f.each([&](int, int s, int c) {
    if (const int t = coarse(c); t > 0) add(m, t, -m.Farea[s] * Q / (S + Tiny) * outwardSpeed(m, s, t));
  });
}

}  // namespace

void pressure::dischargeBoundaryTerms(Model& m, double level) {
  for (int k = 1; k <= Groups; ++k) {
    const GroupFaces f(m, m.flow.groups[k]);
    if (f.n <= 0) continue;
    if (m.flow.GridLevel >= 2)
      coarseGroupTerms(m, k, f);
    else
      groupTerms(m, k, f, level);
  }
}

}  // namespace nivra
