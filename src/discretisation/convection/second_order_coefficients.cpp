// Second-order upwind convection of the transport equations (K 6 = 1).
//
// The value a face carries is extrapolated linearly from the upstream cell
// U and the cell UU beyond it instead of being U's value, so each cell
// gets, besides its six neighbour coefficients, six second-neighbour
// coefficients (<= 0) toward the cells two steps away: the 13-point
// stencil of the solvers. The diffusion of a face is the power-law
// scheme's without the power law; the convection carries the flow.
//
// Two forms. The velocity step's souFaceCoefficients uses the weights of a
// uniform grid and writes, per face, only its own side of its two cells.
// The second-order branch of DiffusionCoefficients weights by the cell
// sizes in two passes; its convection pass adds to the coefficient of the
// upstream cell that belongs to that cell's far face, so it runs after the
// diffusion pass has finished everywhere and adds atomically.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <string>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/face_kernels.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

using kernels::SideTables;
using Dir = MeshView::Direction;

// The last surface of the range the surface arrays reach.
int lastSurfaceIn(const Model& m, int lastSurface) {
  return std::min(lastSurface, slotsOf(m.Fcell1, m.Fcell2, m.Ftype1, m.Ftype2, m.Fflux) - 1);
}

// ---- the uniform-grid weights of the velocity step ----

// One cell's side of interior face s. `inflow` is the flux into the cell
// through s, `code` the face code of s seen from the cell, `other` the cell
// across s. `outSign` turns the flux of the cell's opposite face into the
// flux out of the cell (-1 where the cell is Fcell2 of that face, as the
// first cell of a surface in the standard orientation is).
void uniformSide(Model& m, const SideTables& t, double diffusion, int cell, int code, int other, double inflow,
                 double outSign) {
  const MeshView& v = m.mesh;
  const bool beyond = v.nbr[code][other] > 0;  // the second upstream cell, behind `other`
  double a = diffusion + (beyond ? std::max(1.5 * inflow, 0.0) : std::max(inflow, 0.0));
  const double aa = beyond ? -std::max(0.5 * inflow, 0.0) : 0.0;
  // Water leaving through the opposite face carries 1.5 times this cell's
  // value less half the value across s.
  const int opposite = v.surf[MeshView::opposite(code)][cell];
  const double outflow = opposite > 0 ? outSign * m.Fflux[opposite] : 0.0;
  a += std::max(0.5 * outflow, 0.0);
  t.store(code, cell, a);
  t.storeSecond(code, cell, aa);
}

// F 362: value 1 folds the second-neighbour coefficients of east faces,
// value 3 those of top faces, into the first-neighbour ones.
void fold(const SideTables& t, int code, int cell) {
  t.side[code][cell] += t.second[code][cell];
  t.second[code][cell] = 0.0;
}

// The face loop; stops at the first interior surface out of the standard
// orientation and returns it (0 when there is none).
int uniformFaceLoop(Model& m, int firstSurface, int lastSurface) {
  const kernels::Diffusion d = kernels::diffusionOf(m);
  const SideTables t(m);
  const int foldOption = m.ctl.F362Option;
  const MeshView& v = m.mesh;
  const int last = lastSurfaceIn(m, lastSurface);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    const int c1 = v.fcell1[s], c2 = v.fcell2[s], t1 = v.ftype1[s], t2 = v.ftype2[s];
    if (!isInteriorFace(v, s)) {
      // A boundary face: nothing across it for the existing cell.
      t.store(t1, c1, 0.0), t.storeSecond(t1, c1, 0.0);
      t.store(t2, c2, 0.0), t.storeSecond(t2, c2, 0.0);
      continue;
    }
    const bool bad1 = t1 == Dir::South || t1 == Dir::West || t1 == Dir::Bottom;
    const bool bad2 = t2 == Dir::East || t2 == Dir::North || t2 == Dir::Top;
    if (bad1 || bad2) return s;
    const double F = m.Fflux[s];
    const double D = kernels::secondOrderFaceDiffusion(m, d, s, c1, c2);
    if (kernels::standardCode1(t1)) uniformSide(m, t, D, c1, t1, c2, -F, -1.0);
    if (kernels::standardCode2(t2)) uniformSide(m, t, D, c2, t2, c1, F, 1.0);
    if ((foldOption == 1 && t1 == Dir::East) || (foldOption == 3 && t1 == Dir::Top)) {
      fold(t, t1, c1);
      fold(t, t2, c2);
    }
  }
  return 0;
}

// The end of the computation at surface s out of orientation: -77 when its
// first cell sees it as a south, west or bottom face, else -78.
void orientationFault(Model& m, int s) {
  const MeshView& v = m.mesh;
  const int t1 = v.ftype1[s];
  const bool first = t1 == Dir::South || t1 == Dir::West || t1 == Dir::Bottom;
  const int cell = first ? v.fcell1[s] : v.fcell2[s], code = first ? t1 : v.ftype2[s];
  std::string text;
  appendf(text,
          "Error in second-order upwind coefficients, surface %d, cell %d, type %d\n"
          "The scheme needs Fcell1 west, south or below Fcell2 (types %s)\n",
          s, cell, code, first ? "2, 3 or 6 for Fcell1" : "4, 1 or 5 for Fcell2");
  endComputation(m, Failure{first ? -77 : -78, text});
}

// ---- the size-weighted convection of DiffusionCoefficients ----

// Which cell-size array is normal to a face: 1 Cidist, 2 Cjdist, 3 Ckdist.
enum Size : int { I = 1, J = 2, K = 3 };

// One flow case of the convection pass. The downstream cell Y sees the face
// as `yCode`; U is expected to see it as `uCode`. `sizeU` is the size of U
// taken, `sizeBeyond` / `sizeBeyondTurned` the size of UU taken when U sees
// the face as `uCode` / otherwise (at a junction of blocks turned against
// each other), and `gain` / `gainTurned` the side of U whose coefficient
// gains (r - 1) |F| in the same two cases.
struct FlowCase {
  int yCode, uCode;
  Size sizeU, sizeBeyond, sizeBeyondTurned;
  int gain, gainTurned;
};
// Flow from Fcell1 into Fcell2 (F >= 0), by Ftype2 ...
constexpr FlowCase IntoCell2[] = {
    {Dir::West, Dir::East, I, I, J, Dir::West, Dir::South},
    {Dir::South, Dir::North, J, J, I, Dir::South, Dir::West},
    {Dir::Bottom, Dir::Top, K, K, K, Dir::Bottom, Dir::Bottom},
};
// ... and from Fcell2 into Fcell1 (F < 0), by Ftype1.
constexpr FlowCase IntoCell1[] = {
    {Dir::East, Dir::West, I, I, J, Dir::East, Dir::East},
    {Dir::North, Dir::South, J, J, I, Dir::North, Dir::North},
    {Dir::Top, Dir::Bottom, K, K, K, Dir::Top, Dir::Top},
};

const FlowCase* flowCase(const FlowCase (&cases)[3], int yCode) {
  for (const FlowCase& k : cases)
    if (k.yCode == yCode) return &k;
  return nullptr;
}

}  // namespace

// ---- souFaceCoefficients ----

void souFaceCoefficients(Model& m, int firstSurface, int lastSurface) {
  if (!kernels::secondNeighbourArraysExist(m)) return diffusionFaceLoop(m, firstSurface, lastSurface);
  if (const int s = uniformFaceLoop(m, firstSurface, lastSurface)) orientationFault(m, s);
}

void souFaceCoefficientsInPieces(Model& m, int firstSurface, int lastSurface) {
  const Pieces pieces = Pieces::even(firstSurface, lastSurface, teamSize(m));
  if (!kernels::secondNeighbourArraysExist(m)) {
    forEachPiece(pieces, [&](int, CellRange r) { diffusionFaceLoop(m, r.first, r.last); });
    return;
  }
  std::atomic<int> lowest{INT_MAX};
  forEachPiece(pieces, [&](int, CellRange r) {
    const int s = uniformFaceLoop(m, r.first, r.last);
    if (s == 0) return;
    int now = lowest.load(std::memory_order_relaxed);
    while (s < now && !lowest.compare_exchange_weak(now, s, std::memory_order_relaxed)) {
    }
  });
  if (const int s = lowest.load(); s != INT_MAX) orientationFault(m, s);
}

// ---- the second-order branch of DiffusionCoefficients ----

void secondOrderFaceLoop(Model& m, int firstSurface, int lastSurface) {
  const kernels::Diffusion d = kernels::diffusionOf(m);
  const SideTables t(m);
  const MeshView& v = m.mesh;
  const int last = lastSurfaceIn(m, lastSurface);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    const int c1 = v.fcell1[s], c2 = v.fcell2[s], t1 = v.ftype1[s], t2 = v.ftype2[s];
    const double D = isInteriorFace(v, s) ? kernels::secondOrderFaceDiffusion(m, d, s, c1, c2) : 0.0;
    t.store(t1, c1, D);
    t.storeSecond(t1, c1, 0.0);
    t.store(t2, c2, D);
    t.storeSecond(t2, c2, 0.0);
  }
}

void secondOrderConvection(Model& m, int firstSurface, int lastSurface) {
  const SideTables t(m);
  const MeshView& v = m.mesh;
  const double* size[4] = {nullptr, m.Cidist.data(), m.Cjdist.data(), m.Ckdist.data()};
  const int* group = m.Fgroup.null() ? nullptr : m.Fgroup.data();
  const int last = std::min(lastSurfaceIn(m, lastSurface), group ? slotsOf(m.Fgroup) - 1 : INT_MAX);
  for (int s = std::max(firstSurface, 1); s <= last; ++s) {
    if (group && group[s] != 0) continue;  // joined across blocks: diffusion only
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double F = m.Fflux[s];
    const bool forward = F >= 0.0;
    const int U = forward ? c1 : c2, Y = forward ? c2 : c1;
    const int yCode = forward ? v.ftype2[s] : v.ftype1[s], uCode = forward ? v.ftype1[s] : v.ftype2[s];
    const FlowCase* k = flowCase(forward ? IntoCell2 : IntoCell1, yCode);
    if (!k || !isInteriorFace(v, s) || v.nbr[yCode][Y] == 0) continue;
    const int UU = v.nbr[yCode][U];
    const bool aligned = uCode == k->uCode;
    double r = 1.0;
    if (UU > 0) {
      const double dU = size[k->sizeU][U], dUU = size[aligned ? k->sizeBeyond : k->sizeBeyondTurned][UU];
      if (dU + dUU > 0.0) r = (2.0 * dU + dUU) / (dU + dUU);
    }
    const double a = std::fabs(F);
    kernels::addShared(t.side[yCode][Y], r * a);
    t.second[yCode][Y] = (1.0 - r) * a;
    if (r != 1.0) kernels::addShared(t.side[aligned ? k->gain : k->gainTurned][U], (r - 1.0) * a);
  }
}

}  // namespace nivra
