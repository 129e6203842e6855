// The correction of the cell velocities from the solved pressure
// correction p', and its variants for shallow, drying and wetting cells,
// block corners, triangular cells and the free-surface modes.
//
// The base correction takes the differences of p' across the cell in the
// three grid directions (central, one-sided next to a missing neighbour)
// and moves each velocity component by K CinvAp times the metric
// derivatives and the squared cross-section areas times those differences:
// with K = 1 / Vol this is the velocity change V / a_P grad p' of SIMPLE.
// F 157 (with F 69 value 3 and F 291 value 3) selects the variant once per
// call; each variant is its own instance of the cell loop.
#include <cmath>

#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

enum class Variant {
  Base,          // F 157 0 with F 69 value 3 0: K = F 388 / Vol, all components
  Horizontal,    // F 157 0 with F 69 value 3 neither 0 nor 2: U and V only
  Triangles,     // 50: K halved at one-cell columns with a side missing
  FlatBeds,      // F 291 value 3: K reduced under columns wider than their bed face
  WetCells,      // 1: only wet cells
  WetColumns,    // 2: wet cells over a bed cell with two horizontal neighbours
  ShallowLimit,  // 3: U, V limited by the bed shear of shallow columns, no W
  EdgeCells,     // 4: one-cell columns at an edge corrected horizontally
  EdgeCellsLimited,  // 5: as 4, the U correction at most 0.2 |U|
  DepthScaled,   // 6: K scaled by the squared relative depth
  WetOrOpen,     // 7: cells with depth or open side faces
  ClosedSides,   // 8: one-sided differences halved at closed faces
  SlideFactor,   // 9: the differences of 8, K scaled by Cdebug
  ThinFaces,     // 10: differences that step over thin faces
  VerticalOnly,  // 11: W by the vertical difference only
  LinkedThinFaces,   // 20: as 10 with the linked neighbours
  SurfaceTied,   // 30 with F 36 = 11: cells with a cell above
  None,
};

Variant variantOf(const Model& m) {
  const ControlVars& c = m.ctl;
  if (c.F69Value3 == 0 && c.F157Option == 0) return Variant::Base;
  if (c.F157Option == 50 && !m.Ctrekant.null()) return Variant::Triangles;
  if (c.F291Value3 > 0) return Variant::FlatBeds;
  if (c.F69Value3 != 2 && c.F157Option == 0) return Variant::Horizontal;
  switch (c.F157Option) {
    case 1: return Variant::WetCells;
    case 2: return Variant::WetColumns;
    case 3: return Variant::ShallowLimit;
    case 4: return Variant::EdgeCells;
    case 5: return Variant::EdgeCellsLimited;
    case 6: return Variant::DepthScaled;
    case 7: return Variant::WetOrOpen;
    case 8: return Variant::ClosedSides;
    case 9: return Variant::SlideFactor;
    case 10: return Variant::ThinFaces;
    case 11: return Variant::VerticalOnly;
    case 20: return Variant::LinkedThinFaces;
    case 30: return c.FreeSurfaceAlgorithm == 11 ? Variant::SurfaceTied : Variant::None;
    default: return Variant::None;
  }
}

// The differences of p' across a cell in the three grid directions.
struct Differences {
  double i = 0.0, j = 0.0, k = 0.0;
};

// Across c between its neighbours lo (west, south, below) and hi (east,
// north, above): central, one-sided where one is 0, else 0 (a negative
// neighbour number on either side included).
double across(const double* p, int c, int lo, int hi) {
  if (lo >= 1 && hi >= 1) return 0.5 * (p[hi] - p[lo]);
  if (lo >= 1 && hi == 0) return p[c] - p[lo];
  if (lo == 0 && hi >= 1) return p[hi] - p[c];
  return 0.0;
}
// Across c between its neighbours on the sides lo and hi.
double across(const MeshView& v, const double* p, int c, int lo, int hi) {
  return across(p, c, v.nbr[lo][c], v.nbr[hi][c]);
}

// The horizontal neighbours a variant sees.
struct Sides {
  int w, e, s, n;
};
Sides sidesOf(const Model& m, int c) {
  const MeshView& v = m.mesh;
  return {v.nbr[West][c], v.nbr[East][c], v.nbr[South][c], v.nbr[North][c]};
}
// Variant 20: a missing neighbour replaced by its link.
Sides linkedSidesOf(const Model& m, int c) {
  Sides x = sidesOf(m, c);
  if (m.Clink1.null()) return x;
  if (x.w == 0) x.w = m.Clink2[c];
  if (x.e == 0) x.e = m.Clink1[c];
  if (x.s == 0) x.s = m.Clink4[c];
  if (x.n == 0) x.n = m.Clink3[c];
  return x;
}

Differences baseDifferences(const Model& m, const double* p, int c) {
  const MeshView& v = m.mesh;
  return {across(v, p, c, West, East), across(v, p, c, South, North), across(v, p, c, Bottom, Top)};
}

double faceArea(const Model& m, int s) { return s > 0 ? m.Farea[s] : 0.0; }

// Variants 8 and 9: a one-sided horizontal difference between the sides
// loSide and hiSide is halved where the face on the missing side is closed
// (no area).
double closedSideDifference(const Model& m, const double* p, int c, int loSide, int hiSide) {
  const MeshView& v = m.mesh;
  const int lo = v.nbr[loSide][c], hi = v.nbr[hiSide][c];
  const int loFace = v.surf[loSide][c], hiFace = v.surf[hiSide][c];
  const double d = across(p, c, lo, hi);
  const bool closed = (lo >= 1 && hi == 0 && faceArea(m, hiFace) < 1e-10) ||
                      (lo == 0 && hi >= 1 && faceArea(m, loFace) < 1e-10);
  return closed ? 0.5 * d : d;
}

// Variants 10 and 20: between two neighbours, a thin face (less than a
// fifth of the half height and a tenth of F 86 high) is stepped over by the
// difference on the other side.
double thinFaceDifference(const Model& m, const double* p, int c, int lo, int hi, int loFace, int hiFace,
                          double halfWidth) {
  if (lo < 1 || hi < 1) return across(p, c, lo, hi);
  auto thin = [&](int face) {
    const double r = 0.5 * faceArea(m, face) / halfWidth;
    return r < 0.2 * m.Ckdist[c] && r < 0.1 * m.ctl.F86Value;
  };
  if (thin(loFace)) return p[hi] - p[c];
  if (thin(hiFace)) return p[c] - p[lo];
  return 0.5 * (p[hi] - p[lo]);
}

Differences thinFaceDifferences(const Model& m, const double* p, int c, const Sides& x) {
  const MeshView& v = m.mesh;
  if ((x.w == 0 || x.e == 0) && (x.s == 0 || x.n == 0)) return {0.0, 0.0, across(v, p, c, Bottom, Top)};
  return {thinFaceDifference(m, p, c, x.w, x.e, v.surf[West][c], v.surf[East][c], m.Cjdist[c]),
          thinFaceDifference(m, p, c, x.s, x.n, v.surf[South][c], v.surf[North][c], m.Cidist[c]),
          across(v, p, c, Bottom, Top)};
}

// The velocity changes (subtracted from U, V, W) of cell c.
struct Increments {
  double u, v, w;
};
Increments baseIncrements(const Model& m, int c, double K, const Differences& d) {
  const double Ka = K * m.CinvAp[c];
  const double Ax2 = m.Careax[c] * m.Careax[c], Ay2 = m.Careay[c] * m.Careay[c], Az2 = m.Careaz[c] * m.Careaz[c];
  return {Ka * (m.Cdxdi[c] * Ax2 * d.i + m.Cdxdj[c] * Ay2 * d.j),
          Ka * (m.Cdydi[c] * Ax2 * d.i + m.Cdydj[c] * Ay2 * d.j),
          Ka * (m.Cdzdi[c] * Ax2 * d.i + m.Cdzdj[c] * Ay2 * d.j + m.Cdzdk[c] * Az2 * d.k)};
}
// Horizontal only, with one area product `A2` for both directions.
Increments horizontalIncrements(const Model& m, int c, double K, const Differences& d, double A2) {
  const double Ka = K * m.CinvAp[c];
  return {Ka * A2 * (m.Cdxdi[c] * d.i + m.Cdxdj[c] * d.j), Ka * A2 * (m.Cdydi[c] * d.i + m.Cdydj[c] * d.j), 0.0};
}

void apply(Model& m, int c, const Increments& x, bool w) {
  m.Cxvel[c] -= x.u;
  m.Cyvel[c] -= x.v;
  if (w) m.Czvel[c] -= x.w;
}

// The bed cell of each cell of an ascending walk over a range, found in
// constant time while the walk stays in one column.
class BedCells {
 public:
  explicit BedCells(const Model& m) : m_(m) {}
  int operator()(int c) {
    const int below = m_.mesh.nbr[Bottom][c];
    const int bed = below == 0 ? c : (below == prev_ && prev_ > 0 ? prevBed_ : columnBottom(m_.mesh, c));
    prev_ = c, prevBed_ = bed;
    return bed;
  }

 private:
  const Model& m_;
  int prev_ = 0, prevBed_ = 0;
};

// Variant 3: the state of a column, taken at its bed cell.
struct ShallowColumn {
  bool deep = true;
  double limit = 0.0;  // bound of the U and V corrections of a shallow column
};
ShallowColumn shallowColumn(const Model& m, int bed) {
  const MeshView& v = m.mesh;
  double H = 0.0;
  for (int x : cellsUp(v, bed))
    if (v.nbr[Top][x] != 0) H += m.Ckdist[x];
  const int face = v.surf[Bottom][bed];
  if (2.0 * H / std::sqrt(faceArea(m, face)) > 0.1) return {};
  return {false, std::sqrt(m.Ckinen[bed]) * 4.54 * std::pow(2.0 * H / (m.Croughness[bed] + Tiny), 0.166667)};
}

bool thin(const Model& m, int c) { return m.Ckdist[c] <= 0.5 * m.ctl.F86Value; }
bool hasVerticalNeighbour(const Model& m, int c) { return !pressure::aloneInColumn(m, c); }
// Variants 1 and 2: a cell with depth, a vertical neighbour or all sides.
bool deepEnough(const Model& m, int c) { return !thin(m, c) || hasVerticalNeighbour(m, c) || pressure::allSides(m, c); }
// Variants 4 and 5: a one-cell column without a pair of opposite neighbours.
bool edgeCell(const Model& m, int c) {
  const MeshView& v = m.mesh;
  return pressure::aloneInColumn(m, c) && !(v.nbr[West][c] != 0 && v.nbr[East][c] != 0) &&
         !(v.nbr[South][c] != 0 && v.nbr[North][c] != 0);
}

template <Variant V>
void correctCells(Model& m, int first, int last) {
  const double* p = m.Cf;
  const bool wWhereAllowed = m.ctl.F69Value3 == 0;  // "W counts where F 69 value 3 = 0"
  const MeshView& v = m.mesh;
  BedCells bedOf(m);
  int columnBed = 0;
  ShallowColumn shallow;
  double columnDepth = 0.0;
  bool columnOk = true;
  for (int c = first; c <= last; ++c) {
    const double K = 1.0 / m.Cvol[c];
    if constexpr (V == Variant::Base) {
      apply(m, c, baseIncrements(m, c, m.ctl.F388Value * K, baseDifferences(m, p, c)), true);
    } else if constexpr (V == Variant::Horizontal) {
      apply(m, c, baseIncrements(m, c, K, baseDifferences(m, p, c)), false);
    } else if constexpr (V == Variant::Triangles) {
      const bool half = pressure::aloneInColumn(m, c) && pressure::horizontalNeighbours(m, c) < 4;
      apply(m, c, baseIncrements(m, c, half ? 0.5 * K : K, baseDifferences(m, p, c)), true);
    } else if constexpr (V == Variant::FlatBeds) {
      const int b = m.Cbedcell[c], bedFace = v.surf[Bottom][c];
      const bool wide = b > 0 && m.Barea[b] > 1.1 * (bedFace > 0 ? m.Fareaz[bedFace] : 0.0);
      const double k = wide ? K * 0.5 / m.ctl.F291Value3 : K;
      apply(m, c, baseIncrements(m, c, k, baseDifferences(m, p, c)), true);
    } else if constexpr (V == Variant::WetCells || V == Variant::WetColumns) {
      if (!deepEnough(m, c)) continue;
      if constexpr (V == Variant::WetColumns) {
        if (const int bed = bedOf(c); bed != columnBed)
          columnBed = bed, columnOk = pressure::horizontalNeighbours(m, bed) >= 2;
        if (!columnOk) continue;
      }
      apply(m, c, baseIncrements(m, c, K, baseDifferences(m, p, c)), wWhereAllowed);
    } else if constexpr (V == Variant::ShallowLimit) {
      if (const int bed = bedOf(c); bed != columnBed) columnBed = bed, shallow = shallowColumn(m, bed);
      Increments x = baseIncrements(m, c, K, baseDifferences(m, p, c));
      if (!shallow.deep) {
        x.u = std::clamp(x.u, -shallow.limit, shallow.limit);
        x.v = std::clamp(x.v, -shallow.limit, shallow.limit);
      }
      apply(m, c, x, shallow.deep);
    } else if constexpr (V == Variant::EdgeCells || V == Variant::EdgeCellsLimited) {
      const Differences d = baseDifferences(m, p, c);
      if (!edgeCell(m, c)) {
        apply(m, c, baseIncrements(m, c, K, d), wWhereAllowed);
      } else if constexpr (V == Variant::EdgeCells) {
        apply(m, c, horizontalIncrements(m, c, K, d, m.Careax[c] * m.Careay[c]), false);
      } else {
        Increments x = horizontalIncrements(m, c, K, d, m.Careax[c] * m.Careax[c]);
        const double bound = 0.2 * std::fabs(m.Cxvel[c]);
        x.u = std::clamp(x.u, -bound, bound);
        apply(m, c, x, false);
      }
    } else if constexpr (V == Variant::DepthScaled) {
      if (const int bed = bedOf(c); bed != columnBed) columnBed = bed, columnDepth = pressure::columnHalfDepth(m, bed);
      const double r = std::min(1.0, columnDepth / (0.5 * m.ctl.F86Value));
      apply(m, c, baseIncrements(m, c, r * r * K, baseDifferences(m, p, c)), true);
    } else if constexpr (V == Variant::WetOrOpen) {
      const bool open = faceArea(m, v.surf[East][c]) > 1e-10 && faceArea(m, v.surf[North][c]) > 1e-10 &&
                        faceArea(m, v.surf[South][c]) > 1e-10 && faceArea(m, v.surf[West][c]) > 1e-10;
      if (!hasVerticalNeighbour(m, c) && !(m.Ckdist[c] > 0.5 * m.ctl.MinDepth) && !open) continue;
      apply(m, c, baseIncrements(m, c, K, baseDifferences(m, p, c)), true);
    } else if constexpr (V == Variant::ClosedSides || V == Variant::SlideFactor) {
      const Differences d{closedSideDifference(m, p, c, West, East), closedSideDifference(m, p, c, South, North),
                          across(v, p, c, Bottom, Top)};
      double k = K;
      if constexpr (V == Variant::SlideFactor) {
        // Without the slide state every cell counts fully.
        const double f = m.Cdebug.null() ? 1.0 : std::min(1.0, m.Cdebug[c]);
        k = f * f * f * K;
      }
      apply(m, c, baseIncrements(m, c, k, d), true);
    } else if constexpr (V == Variant::ThinFaces || V == Variant::LinkedThinFaces) {
      const Sides x = V == Variant::ThinFaces ? sidesOf(m, c) : linkedSidesOf(m, c);
      apply(m, c, baseIncrements(m, c, K, thinFaceDifferences(m, p, c, x)), wWhereAllowed);
    } else if constexpr (V == Variant::VerticalOnly) {
      Increments x = baseIncrements(m, c, K, baseDifferences(m, p, c));
      x.w = K * m.CinvAp[c] * m.Cdzdk[c] * m.Careaz[c] * m.Careaz[c] * across(v, p, c, Bottom, Top);
      apply(m, c, x, true);
    } else if constexpr (V == Variant::SurfaceTied) {
      const int t = v.nbr[Top][c], b = v.nbr[Bottom][c];
      if (t <= 0) continue;
      Differences d = baseDifferences(m, p, c);
      d.k = b >= 1 ? 0.5 * (p[t] - p[b]) : b == 0 ? p[t] - p[c] : 0.0;
      apply(m, c, baseIncrements(m, c, K, d), wWhereAllowed);
    }
  }
}

}  // namespace

void correctCellVelocities(Model& m, int firstCell, int lastCell) {
  if (!m.Cf) return;
  const int first = std::max(firstCell, 1), last = pressure::lastCellOf(m, lastCell);
  switch (variantOf(m)) {
    case Variant::Base: return correctCells<Variant::Base>(m, first, last);
    case Variant::Horizontal: return correctCells<Variant::Horizontal>(m, first, last);
    case Variant::Triangles: return correctCells<Variant::Triangles>(m, first, last);
    case Variant::FlatBeds: return correctCells<Variant::FlatBeds>(m, first, last);
    case Variant::WetCells: return correctCells<Variant::WetCells>(m, first, last);
    case Variant::WetColumns: return correctCells<Variant::WetColumns>(m, first, last);
    case Variant::ShallowLimit: return correctCells<Variant::ShallowLimit>(m, first, last);
    case Variant::EdgeCells: return correctCells<Variant::EdgeCells>(m, first, last);
    case Variant::EdgeCellsLimited: return correctCells<Variant::EdgeCellsLimited>(m, first, last);
    case Variant::DepthScaled: return correctCells<Variant::DepthScaled>(m, first, last);
    case Variant::WetOrOpen: return correctCells<Variant::WetOrOpen>(m, first, last);
    case Variant::ClosedSides: return correctCells<Variant::ClosedSides>(m, first, last);
    case Variant::SlideFactor: return correctCells<Variant::SlideFactor>(m, first, last);
    case Variant::ThinFaces: return correctCells<Variant::ThinFaces>(m, first, last);
    case Variant::VerticalOnly: return correctCells<Variant::VerticalOnly>(m, first, last);
    case Variant::LinkedThinFaces: return correctCells<Variant::LinkedThinFaces>(m, first, last);
    case Variant::SurfaceTied: return correctCells<Variant::SurfaceTied>(m, first, last);
    case Variant::None: return;
  }
}

}  // namespace nivra
