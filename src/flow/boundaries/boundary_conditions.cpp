// Boundary conditions of the transport equations at the discharge groups.
//
// Coefficients are mass based: a group with discharge Q (l/s) over its area
// A (m2) brings the mass flux m = Q / A (kg/(m2 s)) through each of its
// surfaces, at the velocity 0.001 m (m/s). The cell behind an inflow surface
// gets Farea m in its centre coefficient and Farea m phi in its source, phi
// being the inflowing value of the equation in hand (the velocity component
// along the surface normal, pointing into the water, for U and V; 0 for W;
// the group's k and epsilon).
#include <algorithm>
#include <cmath>
#include <string>

#include "discretisation/equation/equation.h"
#include "discretisation/walls/walls.h"
#include "flow/boundaries/boundaries.h"
#include "flow/field/field.h"
#include "grid/bed.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/inflow_table.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The quantity the equation in hand transports.
enum class Quantity { U, V, W, K, Epsilon, Other };

Quantity quantityOf(int equation) {
  switch (equation) {
    case 1: return Quantity::U;
    case 2: return Quantity::V;
    case 3: return Quantity::W;
    case 5: return Quantity::K;
    case 6: return Quantity::Epsilon;
    default: return Quantity::Other;
  }
}

// The inflow of one surface: mass flux through it (kg/s, into Cap) and the
// amounts of U, V, k and epsilon it brings (into Csource).
struct Inflow {
  double mass = 0.0;
  double u = 0.0, v = 0.0, k = 0.0, eps = 0.0;
};

// The inflow forms; the first that applies is used.
enum class Form { Cyclic, InflowFile, Uniform, None };

// The equation's arrays and the surfaces and cells the groups may name.
struct Boundary {
  Model& m;
  Quantity quantity;
  int cellSlots;     // a cell below it indexes every cell array used here
  int surfaceSlots;  // the same for surfaces

  explicit Boundary(Model& model)
      : m(model),
        quantity(quantityOf(model.eq.Equation)),
        cellSlots(slotsOf(model.Cap, model.Csource, model.Cgroup, model.Czcenter, model.Ckdist)),
        surfaceSlots(slotsOf(model.Fcell1, model.Fcell2, model.Fsign, model.Farea, model.Fareax, model.Fareay,
                             model.Fvec_x, model.Fvec_y)) {}

  bool isCell(int c) const { return c > 0 && c < cellSlots; }
  bool isSurface(int s) const { return s > 0 && s < surfaceSlots; }
  // The cell behind boundary surface s (Fcell1, or Fcell2 where Fcell1 is
  // none); 0 when there is none.
  int cellBehind(int s) const {
    if (!isSurface(s)) return 0;
    const int c = m.Fcell1[s] != 0 ? m.Fcell1[s] : m.Fcell2[s];
    return isCell(c) ? c : 0;
  }
  // The inflow of group k into cell c.
  void add(int c, int k, const Inflow& a) {
    m.Cap[c] += a.mass;
    switch (quantity) {
      case Quantity::U: m.Csource[c] += a.u; break;
      case Quantity::V: m.Csource[c] += a.v; break;
      case Quantity::K: m.Csource[c] += a.k; break;
      case Quantity::Epsilon: m.Csource[c] += a.eps; break;
      case Quantity::W:
      case Quantity::Other: break;
    }
    m.Cgroup[c] = k;
  }
  // The inflow of velocity (vx, vy) of surface s with mass flux `flux` per
  // area and the group's k and epsilon.
  Inflow velocityInflow(int s, double flux, double vx, double vy, const DischargeGroup& g) const {
    const double mass = m.Farea[s] * flux;
    return {mass, mass * vx, mass * vy, mass * g.inflowK, mass * g.inflowEpsilon};
  }
  // Along the surface normal, into the water: speed times Fvec_x Fsign.
  double normalX(int s, double speed) const { return speed * m.Fvec_x[s] * m.Fsign[s]; }
  double normalY(int s, double speed) const { return speed * m.Fvec_y[s] * m.Fsign[s]; }
};

// Calls f(e, s, c) for every entry e of group g's list whose surface s has
// a cell c behind it, from the last entry when backwards.
template <class F>
void forListed(const Boundary& b, const DischargeGroup& g, bool backwards, F&& f) {
  const int n = g.listedSurfaces();
  for (int i = 1; i <= n; ++i) {
    const int e = backwards ? n + 1 - i : i;
    const int s = g.surfaceList[e];
    if (const int c = b.cellBehind(s)) f(e, s, c);
  }
}

// Level of the cell behind entry e in its column (1 = bottom cell); 0 when
// the geometry has not set it.
int levelOf(const DischargeGroup& g, int e) {
  return static_cast<size_t>(e) < g.surfaceLevel.size() ? g.surfaceLevel[e] : 0;
}

// An outflow mark: an outflow group, or (except in the cyclic profile,
// which feeds the stored discharges) an inflow group whose discharge runs
// out of the water.
bool marksOutflow(const DischargeGroup& g, double discharge, bool cyclicForm = false) {
  return g.inflow == 0 || (!cyclicForm && discharge < 0.0);
}

// Cgroup := -k behind every surface of group k, the cell mapped by `map`.
template <class Map>
void markOutflowCells(Boundary& b, const DischargeGroup& g, int k, Map&& map) {
  forListed(b, g, false, [&](int, int, int c) {
    if (const int to = map(c)) b.m.Cgroup[to] = -k;
  });
}
void markOutflowCells(Boundary& b, const DischargeGroup& g, int k) {
  markOutflowCells(b, g, k, [](int c) { return c; });
}

// ---- discharges in force ----

// The discharges in force (groupDischarges); with the trace (F 1 H at
// the U equation) each value from the series is logged.
void tracedGroupDischarges(Model& m) {
  if (!groupDischarges(m) || m.ctl.RunLetter != 'H' || m.eq.Equation != 1) return;
  const FlowState& f = m.flow;
  std::string log;
  for (int k = 1; k <= 9; ++k)
    if (k <= 2 || f.groups[k].surfaces > 0)
      appendf(log, "Discharge for group %d = %lf, stime = %lf\n", k, f.GroupDischarge[k], f.stime);
  m.log.text(log);
}

// The discharge of outflow group k after the balance rule of F 287, from
// its present one q and the balance discharge B.
double balancedOutflow(const Model& m, double q, double B) {
  switch (m.ctl.F287Option) {
    case 2: return B;
    case 3:
    case 7: return std::max(q, B);
    case 4: return std::min(q, B);
    case 5:
    case 6: {
      // B, within a band around the present discharge: at most `high`
      // times it, at least `low` times it.
      const bool given = m.ctl.F287Option == 6;
      const double low = given ? m.ctl.F287Value2 : 0.5, high = given ? m.ctl.F287Value3 : 2.0;
      return std::max(std::min(B, high * q), low * q);
    }
    default: return q;
  }
}

// The outflow groups in order 1..9, so that a later group's balance uses
// the new values of the earlier ones.
void outflowBalance(Model& m) {
  FlowState& f = m.flow;
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = f.groups[k];
    if (g.surfaces <= 0 || g.inflow != 0) continue;
    f.GroupDischarge[k] = balancedOutflow(m, f.GroupDischarge[k], balanceDischarge(m, k));
  }
}

// ---- the cyclic inflow profile ----

// Whether the profile is collected now: F 174 without a "cyclic" file, at
// the U equation, in the first iteration and every F 174th.
bool collectsCyclicProfile(const Model& m) {
  const int every = m.ctl.F174Option, iter = m.flow.Iter;
  if (every <= 0 || m.ctl.CyclicProfileRead != 0 || m.eq.Equation != 1) return false;
  return iter < 2 || isMultiple(iter, every);
}

// The mean U, k and epsilon per level (1 = bottom cell) over the columns of
// the last i line of block 1; a column without cells counts with zeros.
void collectCyclicProfile(Model& m, const Boundary& b) {
  ControlVars& c = m.ctl;
  const int levels = std::min(c.MaxK + 1, ControlVars::ProfileLevels - 1);
  std::fill_n(c.BoundaryWork.begin(), levels + 1, 0.0);
  std::fill_n(c.BoundaryWork2.begin(), levels + 1, 0.0);
  std::fill_n(c.BoundaryWork3.begin(), levels + 1, 0.0);
  const Block& blk = m.grid.blocks[1];
  const bool velocities = slotsOf(m.Cxvel, m.Ckinen, m.Cepsilon) >= b.cellSlots;
  if (m.grid.NoBlocks >= 1 && velocities)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      int n = 1;
      for (int cell : cellsUp(m.mesh, bottomCell(m, blk.iend, j))) {
        if (!b.isCell(cell) || n > levels) break;
        c.BoundaryWork[n] += m.Cxvel[cell];
        c.BoundaryWork2[n] += m.Ckinen[cell];
        c.BoundaryWork3[n] += m.Cepsilon[cell];
        ++n;
      }
    }
  const int columns = blk.jend - blk.jstart + 1;
  std::string log = cformat("Cyclic values, stime = %lf\n", m.flow.stime);
  for (int n = 1; n <= levels; ++n) {
    if (columns > 0) {
      c.BoundaryWork[n] /= columns;
      c.BoundaryWork2[n] /= columns;
      c.BoundaryWork3[n] /= columns;
    }
    appendf(log, "U, K, E (%d) = %lf %lf %lf\n", n, c.BoundaryWork[n], c.BoundaryWork2[n], c.BoundaryWork3[n]);
  }
  m.log.text(log);
}

// ---- the inflow forms ----

Form inflowForm(const Model& m) {
  const ControlVars& c = m.ctl;
  const FlowState& f = m.flow;
  const bool fineGrid = f.GridLevel <= 1;
  if (c.F174Option > 0 && fineGrid && (f.Iter > 1 || f.ResultFileRead == 1 || c.CyclicProfileRead == 1))
    return Form::Cyclic;
  if (c.InflowDim1 > 0) return Form::InflowFile;
  if (fineGrid && c.WallRoughnessMode == 0 && (c.F174Option == 0 || (f.Iter < 2 && f.ResultFileRead == 0)))
    return Form::Uniform;
  return Form::None;
}

// Entry l of a profile table; 0 outside it.
double profileAt(const std::array<double, ControlVars::ProfileLevels>& table, int l) {
  return l >= 0 && l < ControlVars::ProfileLevels ? table[l] : 0.0;
}

// The collected (or read) profile by level for every inflow group, with the
// stored discharge; V comes in without momentum.
void cyclicInflow(Boundary& b) {
  const ControlVars& c = b.m.ctl;
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = b.m.flow.groups[k];
    if (g.surfaces <= 0) continue;
    if (g.inflow == 1) {
      const double flux = g.discharge / (g.area + 1e-30);
      forListed(b, g, false, [&](int e, int s, int cell) {
        const int l = levelOf(g, e);
        const double mass = b.m.Farea[s] * flux;
        b.add(cell, k, {mass, mass * b.normalX(s, profileAt(c.BoundaryWork, l)), 0.0,
                        mass * profileAt(c.BoundaryWork2, l), mass * profileAt(c.BoundaryWork3, l)});
      });
    } else if (marksOutflow(g, b.m.flow.GroupDischarge[k], true)) {
      markOutflowCells(b, g, k);
    }
  }
}

// Table entry (r, l) of an "inflow" table.
double inflowTable(const std::array<double, ControlVars::InflowRows * ControlVars::InflowColumns>& t, int r, int l) {
  return t[ControlVars::inflowIndex(r, l)];
}

// Group 1 from the "inflow" file: for each cell of the section the row of
// its column and the column of its level (model/inflow_table.h); the
// columns after the table's last row take nothing. The other groups only
// get their outflow marks.
void inflowFileInflow(Boundary& b) {
  Model& m = b.m;
  const ControlVars& c = m.ctl;
  const DischargeGroup& g1 = m.flow.groups[1];
  if (g1.surfaces > 0 && g1.inflow == 1 && m.flow.GroupDischarge[1] > 0.0) {
    const double flux = g1.discharge / (g1.area + 1e-30);
    const int lastRow = std::min(c.InflowDim1, ControlVars::InflowRows - 1);
    const int columns = std::min(c.InflowDim2, ControlVars::InflowColumns - 1);
    InflowTableRows rows(m.mesh);
    const int n = g1.listedSurfaces();
    for (int e = 1; e <= n; ++e) {
      const int s = g1.surfaceList[e];
      const int cell = b.cellBehind(s);
      if (cell == 0) continue;
      const int r = rows.rowOf(cell);
      if (r > lastRow) break;
      const int l = inflowTableColumn(levelOf(g1, e));
      Inflow a{m.Farea[s] * flux};
      if (l >= 0 && l <= columns) {
        const double sign = m.Fsign[s];
        a.u = m.Fareax[s] * flux * sign * inflowTable(c.InflowD1, r, l);
        a.v = m.Fareay[s] * flux * sign * inflowTable(c.InflowD2, r, l);
        a.k = a.mass * inflowTable(c.InflowD4, r, l);
        a.eps = a.mass * inflowTable(c.InflowD5, r, l);
      }
      b.add(cell, 1, a);
    }
  }
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    if (g.surfaces > 0 && marksOutflow(g, m.flow.GroupDischarge[k])) markOutflowCells(b, g, k);
  }
}

// Every inflow group with a discharge into the water, at the same velocity
// through all its surfaces (no momentum with F 366 = 1).
void uniformInflow(Boundary& b) {
  const bool momentum = b.m.ctl.F366Option != 1;
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = b.m.flow.groups[k];
    const double q = b.m.flow.GroupDischarge[k];
    if (g.surfaces <= 0) continue;
    if (g.inflow == 1 && q > 0.0) {
      const double flux = q / (g.area + 1e-30), speed = momentum ? 0.001 * flux : 0.0;
      forListed(b, g, false, [&](int, int s, int cell) {
        b.add(cell, k, b.velocityInflow(s, flux, b.normalX(s, speed), b.normalY(s, speed), g));
      });
    } else if (marksOutflow(g, q)) {
      markOutflowCells(b, g, k);
    }
  }
}

// ---- the logarithmic inflow profile ----

// Bed level under cell c: the foot of its column's bottom cell.
double bedUnder(const Boundary& b, int c) {
  const int bottom = columnBottom(b.m.mesh, c);
  return b.m.Czcenter[bottom] - b.m.Ckdist[bottom];
}

// The group's bed level: the lowest foot of the listed bottom cells. A list
// without bottom cells (levelFrom above them) takes the lowest bed under
// its cells instead.
double groupBedLevel(const Boundary& b, const DischargeGroup& g) {
  double zb = 100000.0, under = 100000.0;
  forListed(b, g, false, [&](int, int, int c) {
    if (isBottomCell(b.m.mesh, c)) zb = std::min(zb, b.m.Czcenter[c] - b.m.Ckdist[c]);
    under = std::min(under, bedUnder(b, c));
  });
  return zb < 100000.0 ? zb : under;
}

// Calls f(e, s, c, zb, u) over the list from its last entry to its first,
// u the log-law weight max(1e-7, ln(30 (z - zb) / ks)) of the cell's
// centre height z above the bed zb: the group's bed (F 202 = 1) or, from
// each column's bottom cell on, that column's bed (F 202 = 2).
template <class F>
void forLogProfile(const Boundary& b, const DischargeGroup& g, double groupBed, double ks, F&& f) {
  double zb = groupBed;
  const bool ownBed = b.m.ctl.WallRoughnessMode == 2;
  forListed(b, g, true, [&](int e, int s, int c) {
    if (ownBed && isBottomCell(b.m.mesh, c)) zb = b.m.Czcenter[c] - b.m.Ckdist[c];
    const double arg = RoughLawFactor * (b.m.Czcenter[c] - zb) / ks;
    f(e, s, c, zb, arg > 1.0 ? std::max(1e-7, std::log(arg)) : 1e-7);
  });
}

// Every inflow group with a discharge into the water, its mass flux shared
// among the surfaces by the log law of the wall over the height of each
// cell, so that the fluxes add up to the discharge.
void logProfileInflow(Boundary& b) {
  Model& m = b.m;
  // The roughness of the profile: F 202 value 2 (or F 16; a negative value
  // stands for the Strickler coefficient), at least 1e-5 m.
  const double ks = controlRoughness(m.ctl.WallRoughness, m.ctl.StricklerCoefficient);
  const bool trace = m.flow.Iter == 1 && m.ctl.RunLetter == 'R';
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = m.flow.groups[k];
    const double q = m.flow.GroupDischarge[k];
    if (g.surfaces <= 0) continue;
    if (g.inflow != 1 || q <= 0.0) {
      if (marksOutflow(g, q)) markOutflowCells(b, g, k);
      continue;
    }
    const double groupBed = groupBedLevel(b, g);
    double S = 0.0;
    forLogProfile(b, g, groupBed, ks, [&](int, int s, int, double, double u) { S += m.Farea[s] * u; });
    struct Last {
      double flux = 0.0, zb = 0.0, speed = 0.0, area = 0.0;
      int cell = 0;
    } last;
    forLogProfile(b, g, groupBed, ks, [&](int, int s, int c, double zb, double u) {
      const double flux = u * q / (S + 1e-30), speed = 0.001 * flux;
      b.add(c, k, b.velocityInflow(s, flux, b.normalX(s, speed), b.normalY(s, speed), g));
      last = {flux, zb, speed, m.Farea[s], c};
    });
    if (trace) {
      std::string log = cformat("Boundary condition, logarithmic inflow. uplus = %lf\n", last.flux);
      appendf(log, "levbed = %lf, k = %d, Vel = %lf, Area = %lf\n", last.zb, -1, last.speed, last.area);
      appendf(log, "source = %lf, Equation = %d\n", last.cell ? m.Csource[last.cell] : 0.0, m.eq.Equation);
      m.log.text(log);
    }
  }
}

// ---- coarse grid levels ----

// The cell of grid level `level` that holds fine cell c: the first entry of
// the multigrid cell map, followed level - 1 times; 0 when the map has none.
int coarseCell(const Boundary& b, int c, int level) {
  const Array2<int>& map = b.m.MgCellMap;
  for (int l = 1; l < level && c > 0; ++l) c = static_cast<size_t>(c) < map.rows() ? map(c, 0) : 0;
  return b.isCell(c) ? c : 0;
}

// As the uniform inflow, into the cells of the current grid level (always
// with momentum).
void coarseLevelInflow(Boundary& b) {
  const int level = b.m.flow.GridLevel;
  auto map = [&](int c) { return coarseCell(b, c, level); };
  for (int k = 1; k <= 9; ++k) {
    const DischargeGroup& g = b.m.flow.groups[k];
    const double q = b.m.flow.GroupDischarge[k];
    if (g.surfaces <= 0) continue;
    if (g.inflow == 1 && q > 0.0) {
      const double flux = q / (g.area + 1e-30), speed = 0.001 * flux;
      forListed(b, g, false, [&](int, int s, int cell) {
        if (const int to = map(cell))
          b.add(to, k, b.velocityInflow(s, flux, b.normalX(s, speed), b.normalY(s, speed), g));
      });
    } else if (marksOutflow(g, q)) {
      markOutflowCells(b, g, k, map);
    }
  }
}

// ---- the W bottom source ----

// F 367 adds its value to the W source of the bottom cells of the columns
// (i, 1), i = 2..29, that the grid has.
void bottomSourceW(Boundary& b) {
  const double source = b.m.ctl.F367Value;
  if (source <= 0.0 || b.quantity != Quantity::W) return;
  for (int i = 2; i <= 29; ++i)
    if (const int c = bottomCell(b.m, i, 1); b.isCell(c)) b.m.Csource[c] += source;
}

}  // namespace

int setBoundaryConditions(Model& m) {
  tracedGroupDischarges(m);
  outflowBalance(m);
  Boundary b(m);
  const long long cells = std::min<long long>(m.grid.NoCells, static_cast<long long>(m.Cgroup.size()) - 1);
  if (cells > 0) std::fill(m.Cgroup.data() + 1, m.Cgroup.data() + 1 + cells, 0);
  if (collectsCyclicProfile(m)) collectCyclicProfile(m, b);

  switch (inflowForm(m)) {
    case Form::Cyclic: cyclicInflow(b); break;
    case Form::InflowFile: inflowFileInflow(b); break;
    case Form::Uniform: uniformInflow(b); break;
    case Form::None: break;
  }
  const ControlVars& c = m.ctl;
  if (m.flow.GridLevel <= 1 && c.WallRoughnessMode > 0 && c.F174Option == 0) logProfileInflow(b);
  if (m.flow.GridLevel > 1) coarseLevelInflow(b);
  bottomSourceW(b);
  return 0;
}

}  // namespace nivra
