#pragma once
// Helpers shared by the face-flux, face-coefficient, eddy-viscosity,
// turbulence-source, pressure-correction and momentum kernels of this
// folder (not for other subsystems).
#include <algorithm>
#include <atomic>
#include <cmath>

#include "model/model.h"
#include "model/physics.h"

namespace nivra::kernels {

// The power-law reduction of diffusion by the cell Peclet number |F| / D:
// 1 at no flow, falling to 0 at a Peclet number of 10.
inline double powerLawFactor(double F, double D) {
  const double p = 1.0 - 0.1 * std::min(std::fabs(F) / (Tiny + D), 20.0);
  const double p2 = p * p;
  return std::max(0.0, p2 * p2 * p);
}

// Factor of the eddy diffusivity in the diffusion of equation `equation`
// (1 / turbulent Prandtl or Schmidt number) under turbulence model `model`.
inline double prandtlFactor(int model, int equation) {
  if (equation < 4) return 1.0;
  switch (model) {
    case 1: return 1.0 / 0.7194;
    case 14: return equation == 5 ? 1.5 : 1.0;
    case 15:
    case 16: return 0.5;
    default: return 1.0;
  }
}

// Upwind parts of a face flux F (from Fcell1 into Fcell2): the part that
// enters Fcell1 and the part that enters Fcell2.
inline double inflowToCell1(double F) { return std::max(-F, 0.0); }
inline double inflowToCell2(double F) { return std::max(F, 0.0); }

// Whether the six second-neighbour arrays of the 13-point stencil exist.
inline bool secondNeighbourArraysExist(const Model& m) {
  return !m.Caee.null() && !m.Caww.null() && !m.Cann.null() && !m.Cass.null() && !m.Catt.null() && !m.Cabb.null();
}

// x += v where other threads of a region may add to the same element: one
// indivisible read-modify-write, so no addition is lost.
inline void addShared(double& x, double v) { std::atomic_ref<double>(x).fetch_add(v, std::memory_order_relaxed); }

// The six neighbour-coefficient arrays by face code, and the six
// second-neighbour arrays when they all exist (else null), taken once per
// call. A store to a code outside 1..6 or to cell 0 does nothing.
struct SideTables {
  double* side[7] = {};
  double* second[7] = {};
  explicit SideTables(Model& m) {
    const bool withSecond = secondNeighbourArraysExist(m);
    for (int d = 1; d <= 6; ++d) {
      side[d] = sideCoefficients(m, d).data();
      if (withSecond) second[d] = secondSideCoefficients(m, d).data();
    }
  }
  static bool stores(int code, int c) { return c > 0 && code >= 1 && code <= 6; }
  void store(int code, int c, double value) const {
    if (stores(code, c)) side[code][c] = value;
  }
  // Needs the second-neighbour arrays.
  void storeSecond(int code, int c, double value) const {
    if (stores(code, c)) second[code][c] = value;
  }
};

// The standard orientation of a surface: Fcell1 lies west, south or below
// Fcell2, so Fcell1 sees it as its east, north or top side (Ftype1 2, 3, 6)
// and Fcell2 as its west, south or bottom side (Ftype2 4, 1, 5).
inline bool standardCode1(int t) { return t == MeshView::East || t == MeshView::North || t == MeshView::Top; }
inline bool standardCode2(int t) { return t == MeshView::South || t == MeshView::West || t == MeshView::Bottom; }

// ---- the face diffusion of the transport equations ----
// The controls of the face diffusion of the equation in hand, read once per call.
struct Diffusion {
  double prandtl;     // 1 / turbulent Prandtl number of the equation
  bool constant;      // turbulence model 6: the F 77 diffusivities
  double lateral, vertical;  // F 77 values 1 and 2
  bool minimumVertical;      // F 71 = 3: vertical faces diffuse with F 72 only
  double minGamma;    // F 72
  double lateralFactor, verticalFactor;  // F 76 values 1 and 2
  bool damped;        // F 71 > 0 and F 40 > 0: stratification damping
  bool exchange;      // F 176 mode 1 or more
  const double *gamma, *gammaz, *area, *dist1, *dist2;
};
Diffusion diffusionOf(const Model& m);
// A bed-side face: a bottom side (code 5) on one side (between a cell and
// the cell below it, or a bed cell and the bed).
inline bool bedSide(int t1, int t2) { return t1 == MeshView::Bottom || t2 == MeshView::Bottom; }
// The diffusivity of interior face s between c1 and c2 before any floor:
// the F 77 value of its kind for turbulence model 6, else the eddy
// diffusivities (the vertical ones across a bed-side face) of the two cells
// interpolated linearly; w = 1 / (the distance between the centres).
inline double faceDiffusivity(const Diffusion& d, int s, int c1, int c2, bool bedSideFace, double w) {
  if (d.constant) return bedSideFace ? d.vertical : d.lateral;
  const double* G = bedSideFace ? d.gammaz : d.gamma;
  return (d.dist2[s] * G[c1] + d.dist1[s] * G[c2]) * w;
}
// The diffusive part D' of interior face s between c1 and c2 in the
// second-order schemes: the power-law scheme's diffusion without the power
// law, its F 76 factor (and on bed-side faces the stratification damping)
// kept at least at the F 72 share, plus the exchange coefficient of F 176.
double secondOrderFaceDiffusion(const Model& m, const Diffusion& d, int s, int c1, int c2);

// The water temperature per cell (deg C), or null when the temperature is
// not computed as the first water-quality component (F 67 = 1): the
// density terms then see no layering.
inline const double* waterTemperature(const Model& m) {
  return !m.Cquality.null() && m.ctl.TemperatureComponent == 1 ? m.Cquality.row(0) : nullptr;
}

// ---- cells with several neighbours on one lateral side (F 137) ----
// One lateral side of a cell c and how its listed neighbours n see it.
struct ListedSide {
  Array<int> UnstructuredArrays::*count;         // CnoEast ..
  Array2<int> UnstructuredArrays::*neighbours;   // CeastList ..
  Array2<double> UnstructuredArrays::*coefficients;   // CaeList ..
  Array2<double> UnstructuredArrays::*second;    // CaeList2 ..
  bool cIsCell1;                                 // c is Fcell1 of the face it shares with n
  int own;                                       // face code of the side of c
  bool powerLawInSecondOrder;                    // the north side takes the plain diffusion

  // The face code of n's side toward c.
  int back() const { return MeshView::opposite(own); }
  // n's surface toward c, n's neighbour away from c and n's neighbour toward c.
  int sharedFace(const MeshView& v, int n) const { return v.surf[back()][n]; }
  int beyond(const MeshView& v, int n) const { return v.nbr[own][n]; }
  int toward(const MeshView& v, int n) const { return v.nbr[back()][n]; }
};

namespace listed {
using U = UnstructuredArrays;
inline constexpr ListedSide Sides[4] = {
    {&U::CnoEast, &U::CeastList, &U::CaeList, &U::CaeList2, true, MeshView::East, true},
    {&U::CnoWest, &U::CwestList, &U::CawList, &U::CawList2, false, MeshView::West, true},
    {&U::CnoNorth, &U::CnorthList, &U::CanList, &U::CanList2, true, MeshView::North, false},
    {&U::CnoSouth, &U::CsouthList, &U::CasList, &U::CasList2, false, MeshView::South, true},
};
}  // namespace listed

// Calls visit(side, c, k, n) for the k-th listed neighbour n (0 < n < cells)
// of every listed side of every cell c of FirstCell..LastCell (c < cells),
// then sets the cell's own coefficient of that side to 0.
template <class Visit>
void forListedNeighbours(Model& m, int cells, Visit&& visit) {
  const int last = std::min(m.grid.LastCell, cells - 1);
  for (int c = std::max(m.grid.FirstCell, 1); c <= last; ++c)
    for (const ListedSide& side : listed::Sides) {
      const int count = (m.*side.count)[c];
      if (count <= 0) continue;
      const Array2<int>& list = m.*side.neighbours;
      // A list never holds more neighbours than it has room for.
      const int entries = std::min<int>(count, static_cast<int>(list.cols()));
      for (int k = 0; k < entries; ++k) {
        const int n = list(c, 0) + k;
        if (n > 0 && n < cells) visit(side, c, k, n);
      }
      sideCoefficients(m, side.own)[c] = 0.0;
    }
}

// A cell alone in its column (no cell above, none below).
inline bool aloneInColumn(const Model& m, int c) {
  const MeshView& v = m.mesh;
  return v.nbr[MeshView::Top][c] == 0 && v.nbr[MeshView::Bottom][c] == 0;
}
// The number of horizontal neighbours of c (east, west, north, south above 0).
inline int horizontalNeighbours(const Model& m, int c) {
  const MeshView& v = m.mesh;
  return (v.nbr[MeshView::East][c] > 0) + (v.nbr[MeshView::West][c] > 0) + (v.nbr[MeshView::North][c] > 0) +
         (v.nbr[MeshView::South][c] > 0);
}
// Plan area of the column of cell c over the area of c's bottom face:
// above 1.1 for a cell whose bottom face is much smaller than its column's
// plan outline (a flat bed cell cut by the grid), where the momentum
// sources and the velocity step relax and blend the velocities.
inline double flatBedRatio(const Model& m, int c) {
  return m.Barea[m.Cbedcell[c]] / m.Fareaz[m.mesh.surf[MeshView::Bottom][c]];
}

// Vol times the velocity gradient of cell c: g[i][j] = Vol d(u_i)/d(x_j),
// from distance-weighted face values in the three grid directions (a
// missing neighbour counts as the cell itself) and the area vectors of
// opposite faces averaged (the lateral faces with their horizontal
// components only).
void volumeVelocityGradient(const Model& m, int c, double g[3][3]);

// Production of turbulence in cell c per unit eddy viscosity and volume,
// from that gradient: the strain form P0 = 2 S_ij S_ij (form 0), or
// sqrt(|omega^2 P0|) with the squared vorticity omega^2 (form 1).
double productionRate(const Model& m, int c, int form);
// The production of k in cell c, in watts (the source of its k equation):
// the eddy viscosity Cgamma (rho nu_t) times the volume times that rate.
// The one form of every k production of the program.
inline double turbulenceProduction(const Model& m, int c, int form) {
  return m.Cgamma[c] * m.Cvol[c] * productionRate(m, c, form);
}

}  // namespace nivra::kernels
