// The vertical flow of the hydrostatic pass of MbFlow2DHystat: the
// horizontal face fluxes of the three-dimensional cells give each cell a
// gain (or loss) of water through its four side faces, and the vertical
// face fluxes and W of every water column are built from those gains, by
// the variant of F 69 value 4.
#include "flow/steps/steps.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

double faceFlux(const Model& m, int s) { return s > 0 ? m.Fflux[s] : 0.0; }
double topArea(const Model& m, int x) {
  const int s = m.mesh.surf[Top][x];
  return s > 0 ? m.Farea[s] : 0.0;
}
void setTopFlux(Model& m, int x, double F) {
  if (const int s = m.mesh.surf[Top][x]; s > 0) m.Fflux[s] = F;
}

// W of every cell of the column from the mean of its two vertical fluxes.
void velocitiesFromFaces(Model& m, int top) {
  const MeshView& v = m.mesh;
  for (int x : cellsDown(v, top))
    m.Czvel[x] = 0.0005 * (faceFlux(m, v.surf[Top][x]) + faceFlux(m, v.surf[Bottom][x])) / topArea(m, x);
}

// Variants 0 and 4: from the water surface down, the flux through each
// bottom face carries what the cells above it gained from the side faces
// (none through the surface); the bed face keeps its flux.
void fluxesDownFromSurface(Model& m, int top) {
  const MeshView& v = m.mesh;
  double s = 0.0;
  for (int x : cellsDown(v, top)) {
    if (v.nbr[Bottom][x] <= 0) continue;
    s -= m.Csource[x];
    if (const int f = v.surf[Bottom][x]; f > 0) m.Fflux[f] = s;
  }
  velocitiesFromFaces(m, top);
}

// Variant 4 first takes the column's net gain off its cells in proportion
// to their heights, so the column as a whole is balanced.
void balanceColumn(Model& m, int top) {
  double S = 0.0, H = 0.0;
  for (int x : cellsDown(m.mesh, top)) S += m.Csource[x], H += m.Ckdist[x];
  for (int x : cellsDown(m.mesh, top)) m.Csource[x] -= m.Ckdist[x] * S / (H + Tiny);
}

// Variant 1: from the bed up, the flux through each top face carries what
// the cells below it gained from the side faces.
void fluxesUpFromBed(Model& m, int bottom) {
  const MeshView& v = m.mesh;
  double s = 0.0;
  int top = bottom;
  for (int x : cellsUp(v, bottom)) {
    top = x;
    if (v.nbr[Top][x] <= 0) continue;
    s += m.Csource[x];
    setTopFlux(m, x, s);
  }
  velocitiesFromFaces(m, top);
}

// Variants 2 and 3: W of each cell from its own gain, the faces between
// the cells from the mean W of the two; `keep` of the old values kept (0
// in variant 2, 0.8 in 3).
void velocitiesFromOwnGain(Model& m, int bottom, double keep) {
  const MeshView& v = m.mesh;
  const double fresh = 1.0 - keep;
  for (int x : cellsUp(v, bottom)) m.Czvel[x] = keep * m.Czvel[x] - 0.001 * fresh * m.Csource[x] / topArea(m, x);
  for (int x : cellsUp(v, bottom)) {
    const int above = v.nbr[Top][x], s = v.surf[Top][x];
    if (above <= 0 || s <= 0) continue;
    const double F = 500.0 * fresh * (m.Czvel[x] + m.Czvel[above]) * topArea(m, x);
    setTopFlux(m, x, keep * m.Fflux[s] + F);
  }
}

}  // namespace

// Csource of every cell of the range: the water its four side faces take
// out less what they bring in, with the sign of an inflow.
void lateralDefects(Model& m) {
  const MeshView& v = m.mesh;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    m.Csource[c] = -(faceFlux(m, v.surf[East][c]) - faceFlux(m, v.surf[West][c]) + faceFlux(m, v.surf[North][c]) -
                     faceFlux(m, v.surf[South][c]));
}

void verticalFluxFromLateralDefects(Model& m, int variant) {
  if (variant < 0 || variant > 4) return;
  const int *up = m.mesh.nbr[Top], *down = m.mesh.nbr[Bottom];
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    const bool top = up[c] == 0 && down[c] > 0, bottom = down[c] == 0 && up[c] > 0;
    switch (variant) {
      case 0: if (top) fluxesDownFromSurface(m, c); break;
      case 1: if (bottom) fluxesUpFromBed(m, c); break;
      case 2: if (bottom) velocitiesFromOwnGain(m, c, 0.0); break;
      case 3: if (bottom) velocitiesFromOwnGain(m, c, 0.8); break;
      default:
        if (top) balanceColumn(m, c), fluxesDownFromSurface(m, c);
        break;
    }
  }
}

}  // namespace nivra
