// Coefficients of the pressure-correction equation and the conditions of
// the top cells of the water columns.
//
// A face between two cells gets 1000 A^2 g: the change of its mass flux per
// pascal of correction difference, with g the inverse centre coefficient of
// the U equation at the face. F 184 changes the area or the inverse of that
// coefficient for thin and shallow faces; F 271 = 1 adds the storage of the
// free surface to the faces between columns. Each face writes the slot of
// its own side of each of its two cells, so the face loop runs in parallel.
#include <cmath>

#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/transient.h"

namespace nivra {

using pressure::faceCoefficient;
using pressure::faceInverseAp;

namespace {

using enum MeshView::Direction;

// The face forms of F 184 and F 271.
enum class FaceForm {
  Plain,         // interpolated inverse, the face's own area
  AreaFloor,     // F 184 1: area at least 0.2 x the mean lateral area
  ShallowFloor,  // F 184 2: a floor for faces of one-cell columns
  LargerInverse, // F 184 3: the larger inverse of the two cells
  TopAreaFloor,  // F 184 5: area at least 0.3 x the top face of Fcell2
  Storage,       // F 271 1: plain, plus free-surface storage between columns
};

FaceForm faceForm(const ControlVars& c) {
  if (c.InflowZoneMode == 1) return FaceForm::Storage;
  switch (c.F184Option) {
    case 1: return FaceForm::AreaFloor;
    case 2: return FaceForm::ShallowFloor;
    case 3: return FaceForm::LargerInverse;
    case 5: return FaceForm::TopAreaFloor;
    default: return FaceForm::Plain;
  }
}

// F 184 = 1: a fifth of the mean area of the interior east and north faces
// of the range; 0 (no floor) when the range has none.
double areaFloor(const Model& m, int first, int last) {
  const MeshView& v = m.mesh;
  double sum = 0.0;
  long long n = 0;
  for (int s = first; s <= last; ++s)
    if (isInteriorFace(v, s) && (v.ftype1[s] == East || v.ftype1[s] == North)) sum += m.Farea[s], ++n;
  return n > 0 ? 0.2 * sum / static_cast<double>(n) : 0.0;
}

// The coefficient of the interior face s between c1 and c2.
template <FaceForm F>
double interiorCoefficient(const Model& m, int s, int c1, int c2, double floorArea) {
  double g = faceInverseAp(m, s, c1, c2), A = m.Farea[s];
  if constexpr (F == FaceForm::AreaFloor) A = std::max(A, floorArea);
  if constexpr (F == FaceForm::LargerInverse) g = std::max(m.CinvAp[c1], m.CinvAp[c2]);
  if constexpr (F == FaceForm::TopAreaFloor) {
    const int top = m.mesh.surf[Top][c2];
    A = std::max(A, 0.3 * (top > 0 ? m.Farea[top] : 0.0));
  }
  double a = faceCoefficient(A, g);
  if constexpr (F == FaceForm::ShallowFloor) {
    // A side face of a one-cell column passes at least the flow of a
    // shallow-water wave over its height.
    const bool oneCell = pressure::aloneInColumn(m, c1) || pressure::aloneInColumn(m, c2);
    if (m.mesh.ftype1[s] < Bottom && oneCell && m.Fdz[s] > 0.0) a = std::max(a, m.Farea[s] / std::sqrt(WaterWeight * m.Fdz[s]));
  }
  if constexpr (F == FaceForm::Storage) {
    // Faces between columns carry the storage of the free surface of both,
    // shared over the cells of the column of c1.
    if (m.mesh.nbr[Top][c1] != c2) {
      const int t1 = m.mesh.surf[Top][c1], t2 = m.mesh.surf[Top][c2];
      const int cells = std::max(1, m.Bnocells[m.Cbedcell[c1]]);
      a += ((t1 > 0 ? m.Farea[t1] : 0.0) + (t2 > 0 ? m.Farea[t2] : 0.0)) * 0.125 / (Gravity * m.ctl.TimeStep) / cells;
    }
  }
  return a;
}

template <FaceForm F>
void faceLoop(Model& m, int first, int last, double floorArea) {
  const kernels::SideTables t(m);
  const Model& cm = m;
  const MeshView& v = m.mesh;
#pragma omp parallel for schedule(static)
  for (int s = first; s <= last; ++s) {
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    const double a = isInteriorFace(v, s) ? interiorCoefficient<F>(cm, s, c1, c2, floorArea) : 0.0;
    t.store(v.ftype1[s], c1, a);
    t.store(v.ftype2[s], c2, a);
  }
}

// Cells of FirstCell..LastCell with several neighbours on a side: one
// coefficient per neighbour, each neighbour's slot toward the cell set to
// it, the cell's own slot 0. Always the plain form of the coefficient,
// between the cell and the listed neighbour.
void listedSides(Model& m) {
  if (m.CnoEast.null() || m.CaeList.null() || m.CeastList.null()) return;
  const int cells = slotsOf(m.CnoEast, m.CnoWest, m.CnoNorth, m.CnoSouth, m.Cae, m.Csurfe, m.CinvAp);
  const int surfaces = slotsOf(m.Farea, m.Fdist1, m.Fcell1);
  kernels::forListedNeighbours(m, cells, [&](const kernels::ListedSide& side, int c, int k, int n) {
    const int s = side.sharedFace(m.mesh, n);
    if (s <= 0 || s >= surfaces) return;
    const double g = side.cIsCell1 ? faceInverseAp(m, s, c, n) : faceInverseAp(m, s, n, c);
    const double a = faceCoefficient(m.Farea[s], g);
    sideCoefficients(m, side.back())[n] = a;
    (m.*side.coefficients)(c, k) = a;
  });
}

// ---- top-cell conditions ----

// Ties top cell c to the cell below b: p'(c) = h / (2h + hb) p'(b).
void tie(Model& m, int c, int b) {
  m.Cap[c] = 1e20;
  m.Cab[c] = 1e20 * pressure::topCellTie(m.Ckdist[c], m.Ckdist[b]);
}

// Mode 3 and above: from top cell c down, the cells above the second cell
// of the column are pulled toward a correction linear in depth.
void linearProfilePull(Model& m, int c, int steps, double w) {
  const int* below = m.mesh.nbr[Bottom];
  int k = 0;  // cell `upper` gets the k-th pull
  for (int upper : cellsDown(m.mesh, c)) {
    const int x = below[upper];
    if (++k > steps || x <= 0 || below[x] == 0) return;
    m.Cap[upper] += w;
    m.Cab[upper] += w * (2.0 * k - 1.0) / (2.0 * k + 1.0);
  }
}

}  // namespace

void pressure_coeff(Model& m) {
  const int first = std::max(m.grid.FirstSurface, 1);
  const int last = pressure::lastSurfaceOf(m, m.grid.LastSurface);
  const FaceForm form = faceForm(m.ctl);
  const double floorArea = form == FaceForm::AreaFloor ? areaFloor(m, first, last) : 0.0;
  switch (form) {
    case FaceForm::Plain: faceLoop<FaceForm::Plain>(m, first, last, floorArea); break;
    case FaceForm::AreaFloor: faceLoop<FaceForm::AreaFloor>(m, first, last, floorArea); break;
    case FaceForm::ShallowFloor: faceLoop<FaceForm::ShallowFloor>(m, first, last, floorArea); break;
    case FaceForm::LargerInverse: faceLoop<FaceForm::LargerInverse>(m, first, last, floorArea); break;
    case FaceForm::TopAreaFloor: faceLoop<FaceForm::TopAreaFloor>(m, first, last, floorArea); break;
    case FaceForm::Storage: faceLoop<FaceForm::Storage>(m, first, last, floorArea); break;
  }
  if (m.ctl.NestedGrids >= 1) listedSides(m);
}

void fixTopCellPressure(Model& m, int first, int last) {
  const int mode = m.ctl.F357Value1;
  const double w = m.ctl.F357Value2;
  if (mode < 0 && mode != -2 && mode != -3) return;  // -1 and -4 .. -10: no condition
  last = pressure::lastCellOf(m, last);
  const MeshView& v = m.mesh;
  for (int c = std::max(first, 1); c <= last; ++c) {
    const int b = v.nbr[Bottom][c];
    const bool top = v.nbr[Top][c] == 0;
    if (mode >= 3) {
      if (top) linearProfilePull(m, c, mode, w);
      continue;
    }
    if (top && b > 0) {
      if (mode == -2) {
        const double r = m.Pres[c] / (WaterWeight * m.Ckdist[c]), r4 = r * r * r * r;
        m.Cap[c] *= 1.0 + w * r4;
        m.Cab[c] += 0.3333333333 * w * m.Cap[c] * r4;
        continue;
      }
      tie(m, c, b);
      if (mode == -3) m.Csource[b] += m.Csource[c];
      if (mode == 1) m.Csource[c] = 0.0;
    } else if (mode == 1 && top) {
      m.Csource[c] = 0.0;  // the single cell of a one-cell column
    } else if (mode == 2 && c == m.Bcellt[m.Cbedcell[c]]) {
      m.Csource[c] = 0.0;
    }
  }
}

void addColumnStorage(Model& m, int first, int last) {
  const ControlVars& c = m.ctl;
  const int option = c.F284Option;
  if (!isTransient(c) || c.FreeSurfaceAlgorithm <= 0 || (option != 1 && option != 3)) return;
  last = pressure::lastCellOf(m, last);
  for (int x = std::max(first, 1); x <= last; ++x) {
    const int b = m.Cbedcell[x];
    if (b <= 0) continue;
    if (option == 1)
      m.Cap[x] +=
          c.InnerIterations * m.eq.PressureRelax * m.Barea[b] / (Gravity * c.TimeStep * std::max(1, m.Bnocells[b]));
    else
      m.Cap[x] += WaterDensity * m.Barea[b] * m.Barea[b] * m.CinvAp[x];
  }
}

}  // namespace nivra
