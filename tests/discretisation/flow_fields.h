#pragma once
// Fields and measures the discretisation tests put on the generated box
// channel: structured positions of the cells, net outflows, and the piece
// scheme of the parallel regions.
#include <cmath>
#include <functional>

#include "model/model.h"

namespace nivra::test {

// The whole grid is the range of the computation.
inline void wholeRange(Model& m) {
  m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
  m.grid.FirstSurface = 1, m.grid.LastSurface = m.grid.NoSurfaces;
  m.grid.FirstBedCell = 1, m.grid.LastBedCell = m.grid.NoColumns;
}

// The structured position of cell c: column (i, j) counted from the box
// corner and level k counted from the bed, all from 0.
struct CellPosition {
  int i, j, k;
};
inline CellPosition cellPosition(const Model& m, int c, double dx = 1.0, double dy = 1.0) {
  int k = 0;
  for ([[maybe_unused]] int b : cellsDown(m.mesh, m.mesh.nbr[MeshView::Bottom][c])) ++k;
  return {static_cast<int>(std::floor(m.Cxcenter[c] / dx)), static_cast<int>(std::floor(m.Cycenter[c] / dy)), k};
}

// Uniform velocity (u, v, w), the pressure P(m, c) and the inverse centre
// coefficient of the U equation in every cell.
inline void setFlowField(Model& m, double u, double v, double w, const std::function<double(const Model&, int)>& P,
                         double inverseAp) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = u, m.Cyvel[c] = v, m.Czvel[c] = w;
    m.Pres[c] = P(m, c);
    m.CinvAp[c] = inverseAp;
  }
}

// A pressure alternating from cell to cell in all three directions.
inline double checkerboardPressure(const Model& m, int c) {
  const CellPosition p = cellPosition(m, c);
  return (p.i + p.j + p.k) % 2 == 0 ? 50.0 : -50.0;
}

// The weight K of the Rhie-Chow correction of surface s with the inverse
// centre coefficient inverseAp in every cell.
inline double rhieChowWeight(const Model& m, int s, double inverseAp) {
  return std::fabs(m.ctl.RhieChowRelax) * m.eq.VelocityRelaxInverse * m.Farea[s] * m.Farea[s] * inverseAp;
}
// Both cells of surface s have a cell behind them.
inline bool hasBackCells(const Model& m, int s) { return m.Fcell1back[s] > 0 && m.Fcell2back[s] > 0; }

// The six surfaces of cell c, by direction code 1..6.
inline int surfaceOf(const Model& m, int c, int d) { return m.mesh.surf[d][c]; }

// Net mass outflow of cell c through its faces (kg/s).
inline double netOutflow(const Model& m, int c) {
  double out = 0.0;
  for (int d = 1; d <= 6; ++d) {
    const int s = surfaceOf(m, c, d);
    if (s <= 0) continue;
    out += m.Fcell1[s] == c ? m.Fflux[s] : -m.Fflux[s];
  }
  return out;
}

// Every face of cell c lies between two cells.
inline bool interiorCell(const Model& m, int c) {
  for (int d = 1; d <= 6; ++d) {
    const int s = surfaceOf(m, c, d);
    if (!isInteriorFace(m.mesh, s)) return false;
  }
  return true;
}

// Makes the per-side neighbour lists and their coefficient rows that the
// allocation makes for a grid with several neighbours on one side (F 137),
// for a generated grid that has none, and switches F 137 on.
inline void makeNeighbourLists(Model& m) {
  const long long cells = m.ctl.MaxCeller, levels = m.ctl.MaxK;
  for (Array<int>* a : {&m.CnoEast, &m.CnoWest, &m.CnoSouth, &m.CnoNorth}) a->allocate(cells);
  for (Array2<int>* a : {&m.CeastList, &m.CwestList, &m.CsouthList, &m.CnorthList}) a->allocate(cells, levels);
  for (Array2<double>* a : {&m.CaeList, &m.CawList, &m.CasList, &m.CanList, &m.CaeList2, &m.CawList2, &m.CasList2,
                            &m.CanList2})
    a->allocate(cells, levels);
  m.ctl.NestedGrids = 1;
}

// Runs fn(first, last) on the P pieces of first..last in an OpenMP team the
// way the parallel regions split a range: pieces of (last - first + 1) / P,
// the last one taking the remainder.
template <class Fn>
void inPieces(int first, int last, int P, Fn&& fn) {
  const int n = (last - first + 1) / P;
#pragma omp parallel for schedule(static) num_threads(P)
  for (int k = 1; k <= P; ++k) fn(first + (k - 1) * n, k == P ? last : first + k * n - 1);
}

}  // namespace nivra::test
