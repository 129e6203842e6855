// The steps of the eddy viscosity that act on whole water columns (wind
// profiles, near-bed damping, bed forms) and on whole blocks (sliding
// sand). A column is walked from its bed cell upward.
#include <cmath>

#include "discretisation/turbulence/eddy_viscosity_steps.h"
#include "model/physics.h"

namespace nivra::eddy {

namespace {

using enum MeshView::Direction;

double speed(const Model& m, int c) { return std::hypot(m.Cxvel[c], m.Cyvel[c]); }

// What the near-bed models need of a column: its half depth, the mean of
// its horizontal speeds and the friction velocity from k at the bed.
struct Column {
  int bed = 0, top = 0, cells = 0;
  double H = 0.0, speedSum = 0.0, ustar = 0.0;
};
Column columnFrom(const Model& m, int bed) {
  Column col;
  col.bed = bed;
  for (int c : cellsUp(m.mesh, bed)) {
    ++col.cells;
    col.H += m.Ckdist[c];
    col.speedSum += speed(m, c);
    col.top = c;
  }
  col.ustar = std::sqrt(0.3 * m.Ckinen[bed]);
  return col;
}

// Models 8 and 9: a low-Reynolds damping of the wall distance y+ in a
// column whose Reynolds number is below 3000.
void lowReynoldsColumn(Model& m, const Column& col, int model) {
  const double R = 2e6 * col.H * col.speedSum / col.cells;
  if (R >= 3000.0) {
    for (int c : cellsUp(m.mesh, col.bed)) m.Cgammaz[c] = m.Cgamma[c];
    return;
  }
  double z = 0.0;
  for (int c : cellsUp(m.mesh, col.bed)) {
    z += m.Ckdist[c];
    const double yplus = col.ustar * InverseWaterViscosity * z;
    if (model == 8) {
      const double f = std::max(0.0, 1.0 - std::exp(-0.0002 * yplus - 0.00065 * yplus * yplus));
      m.Cgammaz[c] = f * m.Cgamma[c] + 0.001;
    } else {
      // The damping grows without bound as the turbulence Reynolds number
      // falls to 0 (a cell without k): the number is kept above 1e-20 and
      // the damped value within the limit of F 88, so such a cell gets a
      // bounded viscosity rather than an infinite one.
      const double k = m.Ckinen[c];
      const double Rt = std::max(InverseWaterViscosity * k * k / (m.Cepsilon[c] + Tiny), Tiny);
      const double f1 = 1.0 - std::exp(-0.03846 * yplus);
      const double f = std::max(0.0, f1 * f1 * (1.0 + 4.1 * std::pow(Rt, -0.75)));
      m.Cgammaz[c] = std::min(f * m.Cgamma[c], m.ctl.MaxEddyViscosity) + 0.001;
    }
    z += m.Ckdist[c];
  }
}

// How a shallow column's vertical viscosity follows the parabolic profile
// nu_v = 220 u* H: fully, as a geometric mean with Cgamma, or not at all.
enum class Profile { Copy, Mean, Full };

Profile profileOf(const Model& m, const Column& col, int model) {
  const bool friction = col.ustar > 1e-10;
  if (model == 10 || model == 11) {
    const int bedFace = m.mesh.surf[Bottom][col.bed];
    const double r = bedFace > 0 ? col.H / std::sqrt(m.Farea[bedFace]) : INFINITY;
    if (r >= 0.1 || !friction) return Profile::Copy;
    return model == 11 && r < 0.05 ? Profile::Full : Profile::Mean;
  }
  if (model == 13) {
    // Only columns at the edge of the water (a top cell without one of its
    // four lateral neighbours).
    const MeshView& v = m.mesh;
    const int t = col.top;
    if (v.nbr[East][t] != 0 && v.nbr[West][t] != 0 && v.nbr[North][t] != 0 && v.nbr[South][t] != 0)
      return Profile::Copy;
  }
  const double r = col.H / std::sqrt(m.Barea[m.Cbedcell[col.bed]]);
  if (r < 0.1 && friction) return Profile::Full;
  if (r < 0.2 && friction) return Profile::Mean;
  return Profile::Copy;
}

void shallowColumn(Model& m, const Column& col, int model) {
  const Profile p = profileOf(m, col, model);
  const double nuv = 220.0 * col.ustar * col.H;
  for (int c : cellsUp(m.mesh, col.bed)) {
    switch (p) {
      case Profile::Copy: m.Cgammaz[c] = m.Cgamma[c]; break;
      case Profile::Mean: m.Cgammaz[c] = std::sqrt(m.Cgamma[c] * nuv) + 0.001; break;
      case Profile::Full: m.Cgammaz[c] = nuv + 0.001; break;
    }
  }
}

// Calls visit(bed cell) for every bed cell the call owns.
template <class Visit>
void forEachOwnedColumn(const Model& m, const Ownership& o, Visit&& visit) {
  const int* below = m.mesh.nbr[Bottom];
  for (int c = o.a; c <= o.b; ++c)
    if (below[c] == 0) visit(c);
}

int cellSlots(const Model& m) { return std::min(m.grid.NoCells + 1, slotsOf(m.Cgamma, m.Cgammaz, m.Ccellt)); }

}  // namespace

void windColumns(Model& m, const Ownership& o, double base, double uw) {
  const MeshView& v = m.mesh;
  for (int t = o.a; t <= o.b; ++t) {
    if (v.nbr[Top][t] != 0) continue;
    double H = 0.0;
    for (int c : cellsDown(v, t)) H += m.Ckdist[c];
    for (int c : cellsDown(v, t)) m.Cgamma[c] = base + 220.0 * uw * H;
  }
}

void slideBlockViscosity(Model& m, const Ownership& o) {
  const GridState& g = m.grid;
  const Block* block = nullptr;
  if (m.flow.SlideBlockActive == 1 && g.NoBlocks >= 1 && g.blocks[g.NoBlocks].extra > 0)
    block = &g.blocks[g.NoBlocks];
  else if (m.ctl.SlideMode == 1 && g.NoBlocks >= 1)
    block = &g.blocks[1];
  if (!block) return;
  const double value = std::fabs(m.ctl.SlideParam2);
  const int last = std::min(block->cellend, cellSlots(m) - 1);
  for (int c = std::max(block->cellstart, 1); c <= last; ++c)
    if (o.mayWrite(c)) m.Cgamma[c] = value;
}

void verticalViscosityColumns(Model& m, const Ownership& o) {
  const int model = m.ctl.TurbulenceModel;
  if (model < 8 || model > 13) return;
  forEachOwnedColumn(m, o, [&](int bed) {
    const Column col = columnFrom(m, bed);
    if (model <= 9)
      lowReynoldsColumn(m, col, model);
    else
      shallowColumn(m, col, model);
  });
}

void bedFormTerms(Model& m, const Ownership& o) {
  const ControlVars& c = m.ctl;
  const bool momentum = m.eq.Equation < 4;
  // Bed forms raise the vertical mixing of the velocities.
  if (c.F290Value1 > 1e-10 && !m.Bformheight.null() && momentum) {
    forEachOwnedColumn(m, o, [&](int bed) {
      const int b = m.Cbedcell[bed];
      const double g = std::max(1.0, m.Bformheight[b] / (halfDepth(m, b) + Tiny) * c.F290Value1);
      for (int cell : cellsUp(m.mesh, bed)) m.Cgammaz[cell] *= g;
    });
  }
  const int option = c.F281Value1;
  if (((option == 1 && momentum) || option == 2) && !m.Bfroude.null() && !m.Bformheight.null()) {
    forEachOwnedColumn(m, o, [&](int bed) {
      const int b = m.Cbedcell[bed];
      const double h = halfDepth(m, b);
      const double t = WaterDensity * m.Bformheight[b] * m.Bfroude[b] * std::sqrt(Gravity * h) /
                       (28.8 * m.Ckdist[bed] * h) * c.F281Value2;
      for (int cell : cellsUp(m.mesh, bed)) {
        m.Cgammaz[cell] += t;
        if (option == 2) m.Cgamma[cell] += t;
      }
    });
  }
}

namespace {

// The viscosity of a sliding block of several cells per column, from the
// weight of the sand above its lowest layer against its speed.
double slidingViscosity(const Model& m, const Block& blk) {
  const ControlVars& c = m.ctl;
  const MeshView& v = m.mesh;
  int n = 0;
  double K = 0.0, S = 0.0, P = 0.0, G = 0.0;
  for (int b = blk.bedstart; b <= blk.bedend; ++b) {
    const int bottom = m.Bcellt[b];
    const int c1 = bottom > 0 ? v.nbr[Top][bottom] : 0;
    if (c1 <= 0) continue;
    ++n;
    K += m.Ckdist[c1];
    S += std::fabs(m.Cxvel[c1]);
    double H = 0.0;
    for (int cell : cellsUp(v, c1)) H += m.Ckdist[cell];
    const double slide = m.Bthixolevel.null() ? 0.0 : m.Bthixolevel[b];
    const double ground = m.Bgroundwater.null() ? 0.0 : m.Bgroundwater[b];
    const double g = std::max(0.0, slide - ground);
    const double d = std::max(0.0, 2.0 * H - g);
    const int face = v.surf[Bottom][c1];
    const double A = face > 0 ? m.Fareaz[face] : 0.0;
    P += (c.SlideFactor * WaterWeight * (0.825 * d + 1.36 * g) + c.SlideValue3) * A;
    G += WaterWeight * (1.36 * g + 1.825 * d) * A;
  }
  if (n == 0) return std::fabs(c.SlideParam2);
  const double yield = std::max(0.0, c.F334Factor - m.sed.SlideValue) * c.TimeStep * P / (G + 1e-8);
  return (K / n) * P / (S / n + 1e-8 + yield) + c.BlockSourceFactor;
}

}  // namespace

void slideBlockColumns(Model& m, const Ownership& o, int last) {
  const ControlVars& c = m.ctl;
  const GridState& g = m.grid;
  if (c.SlideMode <= 0 || last != g.NoCells || g.NoBlocks <= 0) return;
  const int columns = static_cast<int>(std::min(m.Bcellt.size(), m.Bdepth.size()));
  for (int k = 1; k <= g.NoBlocks; ++k) {
    const Block& blk = g.blocks[k];
    if (blk.extra != 1 || blk.bedstart < 1 || blk.bedend >= columns) continue;
    double mu;
    if (blk.cellend - blk.cellstart == blk.bedend - blk.bedstart)
      mu = c.SlideParam2 > 0.0 ? c.SlideParam2 : 1e7;  // one cell per column
    else if (c.SlideParam2 > 0.0)
      mu = c.SlideParam2;
    else
      mu = slidingViscosity(m, blk);
    for (int b = blk.bedstart; b <= blk.bedend; ++b) {
      int level = 0;
      for (int cell : cellsUp(m.mesh, m.Bcellt[b])) {
        const double value = level++ < 2 ? mu : 10.0 * mu;
        if (o.mayWrite(cell)) m.Cgamma[cell] = m.Cgammaz[cell] = value;
      }
    }
  }
}

}  // namespace nivra::eddy
