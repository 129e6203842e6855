// Vertical face fluxes and vertical velocities of the water columns rebuilt
// from the continuity defects (F 69 value 4). With no flow through the
// water surface, the flux through the bottom face of each cell must carry
// what the horizontal faces of the cells above bring in or take out: walking
// down from the top cell, that flux is minus the defects summed so far
// (modes 1, 3, 4); mode 5 builds the same from the bed up, and mode 2 sets
// W from the defect of each cell and the faces from W. The vertical
// velocity of a cell is then the mean of its top and bottom fluxes over
// 1000 times its top area.
#include "discretisation/pressure/pressure.h"
#include "discretisation/pressure/pressure_kernels.h"
#include "model/model.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// The flux through surface s (0 for no surface) and its setter.
double flux(const Model& m, int s) { return s > 0 ? m.Fflux[s] : 0.0; }
void setFlux(Model& m, int s, double F) {
  if (s > 0) m.Fflux[s] = F;
}
int topSurface(const Model& m, int x) { return m.mesh.surf[Top][x]; }
int bottomSurface(const Model& m, int x) { return m.mesh.surf[Bottom][x]; }
double topFlux(const Model& m, int x) { return flux(m, topSurface(m, x)); }
double bottomFlux(const Model& m, int x) { return flux(m, bottomSurface(m, x)); }
double topArea(const Model& m, int x) { return topSurface(m, x) > 0 ? m.Farea[topSurface(m, x)] : 0.0; }

// Modes 1, 3 and 4: bottom fluxes from the top down; `keep` of the old
// flux is kept (0.8 in modes 1 and 4, 0 in mode 3).
void bottomFluxesDown(Model& m, int top, double keep) {
  double S = 0.0;
  for (int x : cellsDown(m.mesh, top)) {
    S -= m.Csource[x];
    setFlux(m, bottomSurface(m, x), keep * bottomFlux(m, x) + (1.0 - keep) * S);
  }
}

// Mode 4: the defects of the column balanced, inflows and outflows scaled
// to the mean of their magnitudes.
void balanceDefects(Model& m, int top) {
  double P = 0.0, N = 0.0;
  for (int x : cellsDown(m.mesh, top)) {
    const double d = m.Csource[x];
    if (d > 0.0) P += d;
    else N -= d;
  }
  const double M = 0.5 * (P + N);
  for (int x : cellsDown(m.mesh, top)) m.Csource[x] *= m.Csource[x] > 0.0 ? M / (P + 1e-10) : M / (N + 1e-10);
}

// W of every cell of the column from the mean of its two face fluxes,
// with `keep` of the old W kept.
void velocitiesFromFluxes(Model& m, int top, double keep) {
  for (int x : cellsDown(m.mesh, top)) {
    const double w = 0.0005 * (topFlux(m, x) + bottomFlux(m, x)) / topArea(m, x);
    m.Czvel[x] = keep * m.Czvel[x] + (1.0 - keep) * w;
  }
}

void fromTop(Model& m, int mode, int top) {
  if (mode == 4) balanceDefects(m, top);
  bottomFluxesDown(m, top, mode == 3 ? 0.0 : 0.8);
  velocitiesFromFluxes(m, top, mode == 1 ? 0.8 : 0.0);
}

// Mode 2: W of each cell from its own defect, the faces between the cells
// from the mean W of the two.
void fromOwnDefects(Model& m, int bed) {
  for (int x : cellsUp(m.mesh, bed)) m.Czvel[x] = -0.001 * m.Csource[x] / topArea(m, x);
  for (int x : cellsUp(m.mesh, bed))
    if (const int up = m.mesh.nbr[Top][x]; up > 0)
      setFlux(m, topSurface(m, x), 500.0 * (m.Czvel[x] + m.Czvel[up]) * topArea(m, x));
}

// Mode 5: top fluxes from the bed up, then W from the faces.
void fromBed(Model& m, int bed) {
  double S = 0.0;
  for (int x : cellsUp(m.mesh, bed)) {
    if (m.mesh.nbr[Top][x] <= 0) continue;
    S += m.Csource[x];
    setFlux(m, topSurface(m, x), S);
  }
  for (int x : cellsUp(m.mesh, bed)) m.Czvel[x] = 0.0005 * (topFlux(m, x) + bottomFlux(m, x)) / topArea(m, x);
}

}  // namespace

void verticalFluxFromContinuity(Model& m) {
  const int mode = m.ctl.F69Value4;
  if (mode < 1 || mode > 5) return;
  const int first = std::max(m.grid.FirstCell, 1), last = pressure::lastCellOf(m, m.grid.LastCell);
  const MeshView& v = m.mesh;
  for (int c = first; c <= last; ++c) {
    const bool top = v.nbr[Top][c] == 0 && v.nbr[Bottom][c] > 0;
    const bool bed = v.nbr[Bottom][c] == 0 && v.nbr[Top][c] > 0;
    if (mode == 2 && bed) fromOwnDefects(m, c);
    if (mode == 5 && bed) fromBed(m, c);
    if (mode != 2 && mode != 5 && top) fromTop(m, mode, c);
  }
}

}  // namespace nivra
