// Stability of the river banks: a grid cell at the edge of the wet area
// (a bank cell) whose soil weight down the slope, with the seepage force of
// the groundwater, exceeds what friction and cohesion hold is flattened:
// its four corner levels are pulled towards their mean, the more the less
// the friction holds against the cohesion.
//   weight      W = rho_s g phi V,  V = 0.4 A |slope difference across the cell|
//   driving     D = W tan(theta), or the groundwater and weight terms by side
//   resisting   cohesion Rc = A c, friction Rf = W f
//   unstable    Rf < D - Rc:  lowering m = V (Rc / max(Rf, Rc) + 0.02) / A
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "model/not_available.h"
#include "model/physics.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr int TreatBankCells = 1;                  // F 266 value 1 that flattens bank cells
constexpr double SoilShare = 0.4;                  // part of the cell's level range that weighs
constexpr double SeepageWeight = 2.0 * WaterWeight;  // 19620 N/m3 of the groundwater slope term
constexpr double SlopeWeight = SoilShare * WaterWeight;  // 3924 N/m3 of the weight term
constexpr double LeastLowering = 0.02;             // lowering per weight volume even without cohesion
constexpr double ResistanceGuard = 1e-30;

// Whether grid cell (i, j) of block `block` with a column lies at the edge
// of the wet area: a side without a column beside it, in its block or
// across a join (a join is no bank).
bool isBankCell(const Model& m, int block, int i, int j) {
  for (auto [di, dj] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
    if (bottomCellAt(m, i + di, j + dj) != 0) continue;
    const GridCell across = cellBeside(m, block, i, j, di, dj);
    if (across.block == 0 || bottomCellAt(m, across.i, across.j) == 0) return true;
  }
  return false;
}

// Groundwater level beside column b on side d of cell c (its own when the
// neighbour is missing).
double groundwaterBeside(const Model& m, int c, int d, int b) {
  const int n = bedCellOf(m, sideCell(m, d, c));
  return m.Bgroundwater[n > 0 ? n : b];
}

// The force that drives the bank cell c down its slope.
double drivingForce(const Model& m, int c, int b, double sx, double sy, double W) {
  if (m.ctl.GroundwaterMode <= 0 || m.Bgroundwater.null()) {
    const double nz = std::clamp(m.Fvec_z[m.Csurfb[c]], -1.0, 1.0);
    return W * std::tan(std::acos(nz));
  }
  const double A = m.Barea[b], rho = m.ctl.SedDensity;
  const double gw = groundwaterBeside(m, c, MeshView::West, b), ge = groundwaterBeside(m, c, MeshView::East, b);
  const double gs = groundwaterBeside(m, c, MeshView::South, b), gn = groundwaterBeside(m, c, MeshView::North, b);
  const double Dx = sx * SeepageWeight * (gw - ge) * 0.5 * m.Cjdist[c] +
                    SlopeWeight * sx * sx * A * rho / (2.0 * m.Cidist[c] + Tiny);
  const double Dy = SlopeWeight * sx * sy * A * rho / (2.0 * m.Cjdist[c] + Tiny) +
                    sy * SeepageWeight * (gn - gs) * 0.5 * m.Cidist[c];
  return std::sqrt(Dx * Dx + Dy * Dy);
}

// Judges bank cell (i, j) on the levels of its lower corner points and, when
// it is unstable, moves its corner bed levels towards their mean.
void flattenBankCell(Model& m, int i, int j, int c) {
  const int b = bedCellOf(m, c);
  if (b <= 0 || !(m.Barea[b] > 0.0)) return;
  const int I[4] = {i - 1, i, i, i - 1}, J[4] = {j - 1, j - 1, j, j};
  double z[4];
  for (int k = 0; k < 4; ++k) {
    const int p = m.mesh.corner[k + 1] ? m.mesh.corner[k + 1][c] : 0;
    if (!m.mesh.isPoint(p)) return;
    z[k] = m.mesh.pz[p];
  }
  const double sx = ((z[1] - z[0]) + (z[2] - z[3])) * 0.5;
  const double sy = ((z[2] - z[1]) + (z[3] - z[0])) * 0.5;
  const double A = m.Barea[b];
  const double V = A * SoilShare * std::sqrt(sx * sx + sy * sy);
  const double W = m.ctl.SedDensity * WaterWeight * m.ctl.F26Value * V;
  const double D = drivingForce(m, c, b, sx, sy, W);
  const double Rc = A * m.ctl.F266Value3, Rf = W * m.ctl.F266Value2;
  if (!(Rf < D - Rc)) return;

  const double lowering = V * (Rc / (std::max(Rf, Rc) + ResistanceGuard) + LeastLowering) / A;
  const double zm = 0.25 * (z[0] + z[1] + z[2] + z[3]);
  double spread = 0.0;
  for (int k = 0; k < 4; ++k) spread += std::fabs(zm - z[k]);
  // The high corners give what the low ones take: a corner goes down no
  // further than its non-erodible level, and the corners that rise take the
  // volume the others gave, each point weighing the plan area around it.
  std::array<double, 4> d, area;
  for (int k = 0; k < 4; ++k) {
    d[k] = (zm - z[k]) * lowering / (spread + Tiny);
    if (d[k] < 0.0) d[k] = -std::min(-d[k], std::max(m.Zgrid(I[k], J[k], 1) - m.BedIJ(3, I[k], J[k]), 0.0));
    area[k] = pointArea(m, I[k], J[k]);
  }
  if (!balanceMoves(d, area)) return;
  for (int k = 0; k < 4; ++k) moveBedLevel(m, I[k], J[k], d[k]);
}

}  // namespace

int bankStability(Model& m) {
  StepOutcome out;
  if (m.ctl.GroundwaterMode > 0) out.keep(computeGroundwater(m));
  if (m.ctl.F266Value1 != TreatBankCells) return out.result;
  forEachMovingColumn(m, true, [&m](const Block& blk, int i, int j, int c) {
    if (isBankCell(m, blockNumber(m, blk), i, j)) flattenBankCell(m, i, j, c);
  });
  return out.result;
}

}  // namespace nivra
