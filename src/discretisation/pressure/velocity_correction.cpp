// The corrections of SIMPLE once the pressure correction p' is solved: the
// face fluxes change by the coefficient of the pressure-correction equation
// times the difference of p' across the face, so that every cell of the
// solved equation conserves mass; the cell velocities change by their own
// form of the same gradient (velocity_correction_variants.cpp); the
// pressure takes the relaxed correction.
//
// The routine is split for parallel callers: the clamp of p' on block 1
// runs once before the pieces, the flux, velocity, level and pressure steps
// run per piece, and the steps that read the fluxes of neighbouring pieces
// or walk whole columns (the all-outflow check, the slide-block pressure
// bounds, the top-cell pressures of F 36 = 11) run once after them. The
// all-outflow check reads and writes fluxes only, and the velocity, level
// and pressure steps never read fluxes, so it may follow them.
#include <cmath>

#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/relaxation.h"

namespace nivra {

using pressure::faceCoefficient;

namespace {

using enum MeshView::Direction;

// Which faces take the flux correction, by F 157 (and F 36 = 11).
enum class FluxRule {
  Every,        // 0, 4, 5, 7, 8, 9, 11, 50
  SurfaceMode,  // any other value while F 36 = 11: not between two top cells
  WetFaces,     // 1: both cells wet
  WetColumns,   // 2: and both columns stand on a bed cell with two horizontal neighbours
  Interior,     // 3: every interior face
  DepthScaled,  // 6: the coefficient times the squared relative depth
  None,
};

FluxRule fluxRuleOf(const ControlVars& c) {
  switch (c.F157Option) {
    case 0: case 4: case 5: case 7: case 8: case 9: case 11: case 50: return FluxRule::Every;
    default: break;
  }
  if (c.FreeSurfaceAlgorithm == 11) return FluxRule::SurfaceMode;
  switch (c.F157Option) {
    case 1: return FluxRule::WetFaces;
    case 2: return FluxRule::WetColumns;
    case 3: return FluxRule::Interior;
    case 6: return FluxRule::DepthScaled;
    default: return FluxRule::None;
  }
}

bool standsOnSides(const Model& m, int c) {
  return pressure::horizontalNeighbours(m, columnBottom(m.mesh, c)) >= 2;
}

template <FluxRule R>
void correctFluxes(Model& m, int first, int last) {
  const double* p = m.Cf;
  // F 69 value 3 = 1: faces on the bed side of a cell keep their flux.
  const bool keepBedSide = m.ctl.F69Value3 == 1;
  const MeshView& v = m.mesh;
  for (int s = first; s <= last; ++s) {
    if (!isInteriorFace(v, s)) continue;
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const int t1 = v.ftype1[s], t2 = v.ftype2[s];
    if constexpr (R == FluxRule::Every) {
      if (keepBedSide && t1 == Bottom) continue;
    } else {
      if (keepBedSide && (t1 == Bottom || t2 == Bottom)) continue;
    }
    if constexpr (R == FluxRule::SurfaceMode) {
      if (v.nbr[Top][c1] == 0 && v.nbr[Top][c2] == 0) continue;
    }
    if constexpr (R == FluxRule::WetFaces || R == FluxRule::WetColumns) {
      if (!pressure::wetCell(m, c1) || !pressure::wetCell(m, c2)) continue;
    }
    if constexpr (R == FluxRule::WetColumns) {
      if (!standsOnSides(m, c1) || !standsOnSides(m, c2)) continue;
    }
    double a = faceCoefficient(m, s);
    if constexpr (R == FluxRule::DepthScaled) {
      const double H = pressure::columnHalfDepth(m, c1) + pressure::columnHalfDepth(m, c2);
      const double r = std::min(1.0, H / m.ctl.F86Value);
      a *= r * r;
    }
    m.Fflux[s] += a * (p[c1] - p[c2]);
  }
}

void correctFluxes(Model& m, int first, int last) {
  switch (fluxRuleOf(m.ctl)) {
    case FluxRule::Every: return correctFluxes<FluxRule::Every>(m, first, last);
    case FluxRule::SurfaceMode: return correctFluxes<FluxRule::SurfaceMode>(m, first, last);
    case FluxRule::WetFaces: return correctFluxes<FluxRule::WetFaces>(m, first, last);
    case FluxRule::WetColumns: return correctFluxes<FluxRule::WetColumns>(m, first, last);
    case FluxRule::Interior: return correctFluxes<FluxRule::Interior>(m, first, last);
    case FluxRule::DepthScaled: return correctFluxes<FluxRule::DepthScaled>(m, first, last);
    case FluxRule::None: return;
  }
}

// F 271 = 1 or 2: the level value of each column of a bed cell of the range
// follows the mean difference of the column-mean correction to the columns
// of its horizontal neighbours.
void levelUpdate(Model& m, int first, int last) {
  if (m.Bwork5a0.null()) return;
  const double* p = m.Cf;
  const MeshView& v = m.mesh;
  auto columnMean = [&](int x) {
    double sum = 0.0;
    for (int y : cellsUp(v, x)) sum += p[y];
    return sum / std::max(1, m.Bnocells[m.Cbedcell[x]]);
  };
  const double relax = pressureRelaxOfK3(m.ctl);
  for (int c = first; c <= last; ++c) {
    if (v.nbr[Bottom][c] != 0) continue;
    const double own = columnMean(c);
    double D = 0.0;
    int k = 0;
    for (const int d : {West, East, South, North})
      if (const int x = v.nbr[d][c]; x > 0) D += own - columnMean(x), ++k;
    double& level = m.Bwork5a0[m.Cbedcell[c]];
    level = k > 0 ? level + 0.0001019 * D / k * relax : 0.0;
  }
}

// ---- after the pieces ----

// F 7 E: a cell of no discharge group whose six face fluxes all leave it
// gets the first of its faces toward a neighbour turned into a small inflow
// (a cell through which nothing flows is left alone). In the last inner
// iteration each such cell is logged.
void allOutflowCheck(Model& m, int inner, int first, int last) {
  // Sides in the order of the check; an outward flux has this sign.
  constexpr int Order[6] = {South, West, North, East, Bottom, Top};
  constexpr double Outward[7] = {0.0, -1.0, 1.0, 1.0, -1.0, -1.0, 1.0};
  constexpr char Letter[7] = {' ', 's', 'e', 'n', 'w', 'b', 't'};
  for (int c = first; c <= last; ++c) {
    if (m.Cgroup[c] != 0) continue;
    bool out = true, flowing = false;
    for (int d = 1; d <= 6 && out; ++d) {
      const double F = pressure::sideFlux(m, c, d);
      out = F * Outward[d] >= 0.0;
      flowing = flowing || F != 0.0;
    }
    if (!out || !flowing) continue;
    for (const int d : Order) {
      if (m.mesh.nbr[d][c] <= 0) continue;
      const int s = m.mesh.surf[d][c];
      if (s > 0) m.Fflux[s] *= -0.01;
      if (inner == m.ctl.InnerIterations) {
        const int b = m.Cbedcell[c];
        m.log.write("WarningSC, Iter %d, [%d,%d], corrected direction of flow%c(%d)\n", m.flow.Iter, m.Bkooi[b],
                    m.Bkooj[b], Letter[d], c);
      }
      break;
    }
  }
}

// F 372 = 2 while the slide block is computed: pressures between 0 and the
// hydrostatic pressure below the top of the column.
void slidePressureBounds(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  for (int c = first; c <= last; ++c) m.Pres[c] = std::max(m.Pres[c], 0.0);
  for (int c = first; c <= last; ++c) {
    if (v.nbr[Top][c] != 0 || v.nbr[Bottom][c] == 0) continue;
    double depth = 0.0;  // of the top of the cell below the top of the column
    for (int x : cellsDown(v, c)) {
      m.Pres[x] = std::min(m.Pres[x], WaterWeight * (depth + m.Ckdist[x]));
      depth += 2.0 * m.Ckdist[x];
    }
  }
}

// F 36 = 11: the pressure of each top cell on the line from zero at the
// water surface to the centre of the cell below.
void tieTopPressures(Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  for (int c = first; c <= last; ++c) {
    const int b = v.nbr[Bottom][c];
    if (v.nbr[Top][c] == 0 && b > 0) m.Pres[c] = m.Pres[b] * pressure::topCellTie(m.Ckdist[c], m.Ckdist[b]);
  }
}

}  // namespace

void correctionBeforePieces(Model& m) {
  if (m.ctl.F372Option == 1) clampToNeighbourRange(m);
}

void correctionPiece(Model& m, int firstSurface, int lastSurface, int firstCell, int lastCell) {
  if (!m.Cf) return;
  const ControlVars& c = m.ctl;
  const double* p = m.Cf;
  const int first = std::max(firstCell, 1), last = pressure::lastCellOf(m, lastCell);
  if (c.F258Option > 0) {
    // Without a solve: the pressure from the defect itself (100 sets, 101 adds).
    if (c.F258Option == 100 || c.F258Option == 101)
      for (int x = first; x <= last; ++x)
        m.Pres[x] = (c.F258Option == 101 ? m.Pres[x] : 0.0) + 0.2 * m.Csource[x];
    return;
  }
  correctFluxes(m, std::max(firstSurface, 1), pressure::lastSurfaceOf(m, lastSurface));
  correctCellVelocities(m, first, last);
  if (c.InflowZoneMode == 1 || c.InflowZoneMode == 2) levelUpdate(m, first, last);
  if (c.F171Option < 2)
    for (int x = first; x <= last; ++x) m.Pres[x] += m.eq.PressureRelax * p[x];
}

void correctionAfterPieces(Model& m, int inner, int firstCell, int lastCell) {
  const ControlVars& c = m.ctl;
  if (!m.Cf || c.F258Option > 0) return;
  const int first = std::max(firstCell, 1), last = pressure::lastCellOf(m, lastCell);
  if (c.AllOutflowCorrection == 1) allOutflowCheck(m, inner, first, last);
  if (c.F372Option == 2 && m.flow.SlideBlockActive == 1) slidePressureBounds(m, first, last);
  if (c.FreeSurfaceAlgorithm == 11) tieTopPressures(m, first, last);
}

void correctVelocities(Model& m, int inner, int firstSurface, int lastSurface, int firstCell, int lastCell) {
  correctionBeforePieces(m);
  correctionPiece(m, firstSurface, lastSurface, firstCell, lastCell);
  correctionAfterPieces(m, inner, firstCell, lastCell);
}

}  // namespace nivra
