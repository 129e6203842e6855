// Flow initialisation, run by every water-flow driver at its start and
// after every grid regeneration: the discharge-group areas, the turbulence
// of the inflow, the residual references of the six flow equations, the
// working relaxation factors, the initial field while no flow field exists,
// the water-quality profiles and the roughness of the cells.
#include <algorithm>
#include <cmath>
#include <string>

#include "flow/field/field.h"
#include "grid/bed.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/physics.h"
#include "model/relaxation.h"
#include "model/transient.h"

namespace nivra {

namespace {

// Cells 1..n that every given cell array can hold.
template <class... A>
int cellsHeld(const Model& m, const A&... arrays) {
  return std::min(m.grid.NoCells, slotsOf(arrays...) - 1);
}

// ---- discharge groups and the turbulence of the inflow ----

// Running sums and the k and epsilon of the water coming in.
struct InflowScales {
  double Qs = 10.0;  // discharges (l/s): the continuity reference
  double Qv = 0.1;   // discharge times inflow velocity: the momentum reference
  double k = 0.0;    // k of the inflow
  double eps = 0.0;  // epsilon of the inflow
};

// The area of every group with a discharge.
void groupAreas(Model& m) {
  for (DischargeGroup& g : m.flow.groups) {
    if (std::fabs(g.discharge) <= Tiny) continue;
    const int listed = std::min<int>(g.surfaces, static_cast<int>(g.surfaceList.size()) - 1);
    double area = 0.0;
    for (int k = 1; k <= listed; ++k) {
      const int s = g.surfaceList[k];
      if (s > 0 && static_cast<size_t>(s) < m.Farea.size()) area += m.Farea[s];
    }
    g.area = area;
  }
}

// k and epsilon of the inflow from the mean inflow velocity of
// each inflow group; a later group overrides the references of an earlier
// one with the discharge summed so far. A group without boundary surfaces
// brings no water, whatever discharge F 237 gives it.
InflowScales inflowTurbulence(Model& m) {
  const ControlVars& c = m.ctl;
  auto& ref = m.eq.ResidualRef;
  InflowScales s;
  s.k = c.F200Value2;
  s.eps = c.F200Value3;
  const bool scaled = c.F200Value1 != 0;
  if (c.MpiBlocks > 0) {
    DischargeGroup& g = m.flow.groups[1];
    if (!scaled) s.k = s.eps = 0.01;
    s.Qs = s.Qv = g.discharge;
    ref[5] = s.k * g.discharge;
    ref[6] = s.eps * g.discharge;
    g.inflowK = s.k;
    g.inflowEpsilon = s.eps;
    return s;
  }
  for (DischargeGroup& g : m.flow.groups) {
    const double Q = g.discharge, A = g.area;
    if (g.inflow != 1 || std::fabs(Q) <= Tiny || !g.hasSurfaces()) continue;
    s.Qs += Q;
    const double v = 0.001 * Q / (A + 1e-5);  // mean inflow velocity (m/s)
    s.Qv += Q * v;
    if (!scaled) {
      s.k = std::max(0.0025 * v * v, 1e-6);
      s.eps = 0.8 * s.k * std::sqrt(s.k / (A + 1e-10));
    }
    ref[5] = s.Qs * s.k;
    ref[6] = s.Qs * s.eps;
    g.inflowK = s.k;
    g.inflowEpsilon = s.eps;
  }
  return s;
}

// Wind on the water surface adds its own scales.
void windScales(Model& m, InflowScales& s) {
  const double W = m.ctl.WindParams[0];
  if (W <= 1e-10) return;
  const bool scaled = m.ctl.F200Value1 != 0;
  auto& ref = m.eq.ResidualRef;
  // Plan area of the water surface: the top faces of the top cells.
  const MeshView& v = m.mesh;
  const int n = std::min(v.NoCells, v.cellSlots - 1);
  double top = 0.0;
  if (v.nbr[MeshView::Top] && v.surf[MeshView::Top])
    for (int c = 1; c <= n; ++c) {
      const int face = v.surf[MeshView::Top][c];
      if (v.nbr[MeshView::Top][c] == 0 && face > 0 && static_cast<size_t>(face) < m.Farea.size()) top += m.Farea[face];
    }
  if (W > 1e-5) {
    s.Qv += W * W * top;
    s.Qs += 0.1 * W * W * top;
    if (!scaled) {
      const double aw = std::fabs(W);
      s.k = 1.9999799999999998e-6 * std::sqrt(aw) * aw * aw;
      const double dz = m.Ckdist.size() > 1 ? m.Ckdist[1] : 0.0;
      s.eps = 0.4107925 * std::sqrt(s.k) / (dz + Tiny);
    }
    ref[5] = s.Qs * s.k;
    ref[6] = s.Qs * s.eps;
  } else {
    s.Qs += 1e-5 * top;
    s.Qv += 1e-4 * top;
    ref[5] = ref[6] = 1e-4 * s.Qs;
    if (!scaled) {
      s.k = 1.9999800000000003e-11;
      s.eps = 3.599928000360001e-17;
    }
  }
}

// ---- relaxation and the residual references ----

// The references of the residuals: the F 200 values when F 200 asks for
// them, else the inflow's velocity and turbulence scales.
void residualReferences(Model& m, const InflowScales& s) {
  const ControlVars& c = m.ctl;
  auto& ref = m.eq.ResidualRef;
  if (c.F200Value1 == 2) {
    ref[5] = c.F200Value2;
    ref[6] = c.F200Value3;
    ref[1] = ref[2] = ref[3] = c.F200Value4;
    ref[4] = c.F200Value5;
  } else {
    ref[1] = ref[2] = ref[3] = s.Qv;
    ref[4] = s.Qs;
  }
}

// ---- the initial field (only while no flow field exists) ----

void logRelaxation(Model& m) {
  const EquationState& e = m.eq;
  std::string text = cformat("Relaxation: %lf %lf %lf %lf\n", e.VelocityRelax, e.PressureRelax, e.KinEnergyRelax,
                             e.EpsilonRelax);
  if (threadsRequested(m) && m.ctl.RunLetter == 'D') {
    text += "OpenMP G 50";
    for (int sw : m.ctl.OpenMPSwitch) appendf(text, " %d", sw);
    text += "\n";
  }
  m.log.text(text);
}

// The hydrostatic pressure, rho g times the depth of each cell centre
// below the top of its column, for the columns of cells first..last whose
// top cell `isTop` accepts (by the number of the cell above it); set, or
// added to the pressure there.
enum class Hydrostatic { Set, Add };
template <class IsTop>
void hydrostaticPressure(Model& m, int first, int last, Hydrostatic how, IsTop isTop) {
  const MeshView& v = m.mesh;
  if (!v.nbr[MeshView::Bottom] || !v.nbr[MeshView::Top]) return;
  last = std::min(last, cellsHeld(m, m.Pres, m.Ckdist));
  for (int c = std::max(first, 1); c <= last; ++c) {
    if (!isTop(v.nbr[MeshView::Top][c])) continue;
    double d = 0.0;
    for (int cell : cellsDown(v, c)) {
      if (cell > last) break;
      const double p = WaterWeight * (d + m.Ckdist[cell]);
      m.Pres[cell] = how == Hydrostatic::Set ? p : m.Pres[cell] + p;
      d += 2.0 * m.Ckdist[cell];
    }
  }
}

// The block whose cells carry the hydrostatic pressure of a slide run, or 0.
int slideBlock(const Model& m) {
  if (m.ctl.SlideMode == 1) return 1;
  if (m.ctl.SlideMode > 1 && m.grid.blocks[2].extra > 0) return 2;
  return 0;
}

void initialField(Model& m, const InflowScales& s) {
  const ControlVars& c = m.ctl;
  const int n = cellsHeld(m, m.CinvAp, m.Pres, m.Cxvel, m.Cyvel, m.Czvel, m.Ckinen, m.Cepsilon);
  double* conc0 = m.Cconc.null() ? nullptr : m.Cconc.row(0);
  const int nConc = conc0 ? std::min<int>(n, static_cast<int>(m.Cconc.cols()) - 1) : 0;
  const bool given = c.NoG18Records > 0;
  const G18Rec& g18 = c.G18Record[std::min(c.NoG18Records, ControlsG::MaxG18Records)];
  for (int cell = 1; cell <= n; ++cell) {
    m.CinvAp[cell] = 0.0;
    m.Cxvel[cell] = given ? g18.value1 : 0.0;
    m.Cyvel[cell] = given ? g18.value2 : 0.0;
    m.Czvel[cell] = given ? g18.value3 : 0.0;
    m.Ckinen[cell] = given ? g18.value5 : s.k;
    m.Cepsilon[cell] = given ? g18.value6 : s.eps;
    if (!given) m.Pres[cell] = 0.0;
  }
  for (int cell = 1; cell <= nConc; ++cell) conc0[cell] = 0.0;
  // The hydrostatic pressure below the water surface (F 181 = 1).
  if (c.F181Option == 1) hydrostaticPressure(m, 1, n, Hydrostatic::Set, [](int above) { return above == 0; });
  // In the slide block, below the top of the block's columns.
  if (const int b = slideBlock(m)) {
    const Block& blk = m.grid.blocks[b];
    hydrostaticPressure(m, blk.cellstart, blk.cellend, Hydrostatic::Add,
                        [&](int above) { return above < blk.cellstart; });
  }
  if (given && g18.value4 > 0.0) std::fill(m.Pres.data() + 1, m.Pres.data() + n + 1, g18.value4);
}

// ---- water-quality profiles ----

// The value of a profile of n pairs (level, value), listed from the highest
// level down, at level zc: linear between the two pairs around zc. Outside
// the levels of the profile (or with a single pair) the nearest end value
// holds.
double profileValue(const double* pairs, int n, double zc) {
  if (n <= 0) return 0.0;
  auto z = [&](int j) { return pairs[2 * j]; };
  auto v = [&](int j) { return pairs[2 * j + 1]; };
  for (int j = 1; j < n; ++j)
    if (z(j) <= zc && zc < z(j - 1)) {
      const double f = (z(j - 1) - zc) / (z(j - 1) + Tiny - z(j));
      return (1.0 - f) * v(j - 1) + f * v(j);
    }
  return zc >= z(0) ? v(0) : v(n - 1);
}

// Component `comp` of every cell from a profile; also its old values in a transient run.
void componentProfile(Model& m, int comp, const double* pairs, int n) {
  if (m.Cquality.null() || comp < 0 || comp >= static_cast<int>(m.Cquality.rows())) return;
  const int cells = std::min<int>(cellsHeld(m, m.Czcenter), static_cast<int>(m.Cquality.cols()) - 1);
  const bool old = isTransient(m.ctl) && !m.Cquality_old.null() &&
                   comp < static_cast<int>(m.Cquality_old.rows()) &&
                   static_cast<int>(m.Cquality_old.cols()) > cells;
  for (int c = 1; c <= cells; ++c) {
    const double value = profileValue(pairs, n, m.Czcenter[c]);
    m.Cquality(comp, c) = value;
    if (old) m.Cquality_old(comp, c) = value;
  }
}

// Start values of the water-quality components: the temperature profile
// of G 40, the component profiles of G 41, and the two-layer temperature
// test fields of F 69 value 7.
void waterQualityProfiles(Model& m) {
  const ControlVars& c = m.ctl;
  const bool temperature = c.TemperatureComponent == 1;
  if (temperature && c.G40Value > 0 && c.F69Value7 == 0 && !m.Cquality.null()) {
    // The temperature profile sets no old values.
    const int cells = std::min<int>(cellsHeld(m, m.Czcenter), static_cast<int>(m.Cquality.cols()) - 1);
    for (int cell = 1; cell <= cells; ++cell)
      m.Cquality(0, cell) = profileValue(c.G40Pairs.data(), c.G40Value, m.Czcenter[cell]);
  }
  for (int r = 0; r < std::min(c.NoG41Records, ControlsG::MaxG41Records); ++r)
    componentProfile(m, c.G41Value1[r], &c.G41Pairs[r * ControlsG::MaxG41Pairs * 2], c.G41PairCount[r]);
  if (!temperature || m.Cquality.null() || (c.F69Value7 != 1 && c.F69Value7 != 2)) return;
  // Two-layer test fields of the water temperature.
  const int cells = std::min<int>(cellsHeld(m, m.Czcenter), static_cast<int>(m.Cquality.cols()) - 1);
  if (c.F69Value7 == 1) {
    for (int b = 1; b <= m.grid.NoBlocks; ++b) {
      const Block& blk = m.grid.blocks[b];
      const int middle = blk.cellstart + (blk.cellend - blk.cellstart) / 2;
      for (int cell = std::max(blk.cellstart, 1); cell <= std::min(blk.cellend, cells); ++cell)
        m.Cquality(0, cell) = cell <= middle ? 10.0 : 20.0;
    }
  } else {
    for (int cell = 1; cell <= cells; ++cell)
      m.Cquality(0, cell) = c.W1Value3 - m.Czcenter[cell] > 2.0 ? 10.0 : 20.0;
  }
}

// ---- roughness ----

// The roughness of every cell: the one value of the run, then the bottom
// cells' roughness given per grid column (RoughnessIJ) or per bed column
// (Broughness), and on the levels of a multigrid (F 152) each coarse cell
// from its fine ones.
void cellRoughness(Model& m) {
  const ControlVars& c = m.ctl;
  setGlobalRoughness(m);
  const int n = cellsHeld(m, m.Croughness);
  std::fill(m.Croughness.data() + 1, m.Croughness.data() + n + 1, c.Roughness);
  auto bottomCell = [&](int i, int j) {
    const int cell = static_cast<int>(m.Zgrid(i, j, 0));
    return cell >= 1 && cell <= n ? cell : 0;
  };
  const int iMax = std::min<int>(c.MaxI, static_cast<int>(m.Zgrid.extent(0)) - 1);
  const int jMax = std::min<int>(c.MaxJ, static_cast<int>(m.Zgrid.extent(1)) - 1);
  if (c.BedroughMode == 1 && !m.RoughnessIJ.null()) {
    const int iR = std::min<int>(iMax, static_cast<int>(m.RoughnessIJ.rows()) - 1);
    const int jR = std::min<int>(jMax, static_cast<int>(m.RoughnessIJ.cols()) - 1);
    for (int i = 2; i <= iR; ++i)
      for (int j = 2; j <= jR; ++j) {
        const int cell = bottomCell(i, j);
        if (!cell) continue;
        m.Croughness[cell] = m.RoughnessIJ(i, j);
        const int col = static_cast<size_t>(cell) < m.Cbedcell.size() ? m.Cbedcell[cell] : 0;
        if (col > 0 && static_cast<size_t>(col) < m.Broughness.size()) m.Broughness[col] = m.RoughnessIJ(i, j);
      }
  } else if (c.BedroughMode >= 2 && c.BedroughMode <= 6 && m.flow.HaveFlowField != 0) {
    const int last = std::min({m.grid.LastBedCell, slotsOf(m.Broughness, m.Bcellt) - 1});
    for (int b = std::max(m.grid.FirstBedCell, 1); b <= last; ++b) {
      const int cell = m.Bcellt[b];
      if (m.Broughness[b] > 1e-10 && cell >= 1 && cell <= n) m.Croughness[cell] = m.Broughness[b];
    }
  }
  if (c.GridLevels > 0 && !m.MgCellMap.null()) {
    const int mapped = std::min<int>(n, static_cast<int>(m.MgCellMap.rows()) - 1);
    for (int i = 2; i <= iMax; ++i)
      for (int j = 2; j <= jMax; ++j) {
        const int cell = bottomCell(i, j);
        if (!cell || cell > mapped) continue;
        const int parent = m.MgCellMap(cell, 0);
        if (parent >= 1 && parent <= n) m.Croughness[parent] = m.Croughness[cell];
      }
    const int first = m.grid.NoBlocks - c.GridLevels + 2;
    if (c.GridLevels > 2 && first >= 1 && m.MgCellMap.cols() >= 5) {
      for (int cell = std::max(m.grid.blocks[first].cellstart, 1); cell <= mapped; ++cell) {
        double sum = 0.0;
        for (int k = 1; k <= 4; ++k) {
          const int child = m.MgCellMap(cell, k);
          if (child >= 1 && child <= n) sum += m.Croughness[child];
        }
        m.Croughness[cell] = 0.25 * sum;
      }
    }
  }
}

// The top-pressure sums of F 143 start again.
void resetTopPressureSums(Model& m) {
  m.flow.PresTopIter = 0;
  if (m.PresTopN.null()) return;
  const int rows = static_cast<int>(m.PresTopN.rows()), cols = static_cast<int>(m.PresTopN.cols());
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.skip != 0) continue;
    for (int i = std::max(blk.istart, 0); i <= std::min(blk.iend, rows - 1); ++i)
      for (int j = std::max(blk.jstart, 0); j <= std::min(blk.jend, cols - 1); ++j) {
        m.PresTopSumX(i, j) = m.PresTopSumXX(i, j) = 0.0;
        m.PresTopN(i, j) = 0;
        m.PresTopSum(i, j) = m.PresTopSumXY(i, j) = 0.0;
      }
  }
}

}  // namespace

int InitFlow(Model& m) {
  const bool noField = m.flow.HaveFlowField == 0;
  groupAreas(m);
  InflowScales s = inflowTurbulence(m);
  windScales(m, s);
  setWorkingRelaxation(m);
  // A run whose log cannot be opened ends here (-3), with or without lines to write.
  if (noField)
    logRelaxation(m);
  else
    m.log.text("");
  if (noField) initialField(m, s);
  residualReferences(m, s);
  m.grid.blocks[0].cellstart = 1;
  m.grid.blocks[0].cellend = m.grid.NoCells;
  if (noField && !m.Fflux.null())
    std::fill(m.Fflux.data(), m.Fflux.data() + std::min<size_t>(m.grid.NoSurfaces + 1, m.Fflux.size()), 0.0);
  waterQualityProfiles(m);
  cellRoughness(m);
  if (m.ctl.F143Option > 0 && noField) resetTopPressureSums(m);
  return 0;
}

}  // namespace nivra
