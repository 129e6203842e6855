// The vertical flow of the hydrostatic pass of MbFlow2DHystat: the
// horizontal face fluxes of the three-dimensional cells give each cell a
// gain (or loss) of water through its four side faces, and the vertical
// face fluxes and W of every water column are built from those gains, by
// the variant of F 69 value 4.
#include "flow/flow_internal.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

double faceFlux(const Model& m, int s) { return s > 0 ? m.Fflux[s] : 0.0; }
double topArea(const Model& m, int x) { return m.Csurft[x] > 0 ? m.Farea[m.Csurft[x]] : 0.0; }
void setTopFlux(Model& m, int x, double F) {
  if (m.Csurft[x] > 0) m.Fflux[m.Csurft[x]] = F;
}

// W of every cell of the column from the mean of its two vertical fluxes.
void velocitiesFromFaces(Model& m, int top) {
  downFrom(m, top, [&m](int x) {
    m.Czvel[x] = 0.0005 * (faceFlux(m, m.Csurft[x]) + faceFlux(m, m.Csurfb[x])) / topArea(m, x);
  });
}

// Variants 0 and 4: from the water surface down, the flux through each
// bottom face carries what the cells above it gained from the side faces
// (none through the surface); the bed face keeps its flux.
void fluxesDownFromSurface(Model& m, int top) {
  double s = 0.0;
  downFrom(m, top, [&](int x) {
    if (m.Ccellb[x] <= 0) return;
    s -= m.Csource[x];
    if (m.Csurfb[x] > 0) m.Fflux[m.Csurfb[x]] = s;
  });
  velocitiesFromFaces(m, top);
}

// Variant 4 first takes the column's net gain off its cells in proportion
// to their heights, so the column as a whole is balanced.
void balanceColumn(Model& m, int top) {
  double S = 0.0, H = 0.0;
  downFrom(m, top, [&](int x) { S += m.Csource[x], H += m.Ckdist[x]; });
  downFrom(m, top, [&](int x) { m.Csource[x] -= m.Ckdist[x] * S / (H + Tiny); });
}

// Variant 1: from the bed up, the flux through each top face carries what
// the cells below it gained from the side faces.
void fluxesUpFromBed(Model& m, int bottom) {
  double s = 0.0;
  int top = bottom;
  upFrom(m, bottom, [&](int x) {
    top = x;
    if (m.Ccellt[x] <= 0) return;
    s += m.Csource[x];
    setTopFlux(m, x, s);
  });
  velocitiesFromFaces(m, top);
}

// Variants 2 and 3: W of each cell from its own gain, the faces between
// the cells from the mean W of the two; `keep` of the old values kept (0
// in variant 2, 0.8 in 3).
void velocitiesFromOwnGain(Model& m, int bottom, double keep) {
  const double fresh = 1.0 - keep;
  upFrom(m, bottom, [&](int x) { m.Czvel[x] = keep * m.Czvel[x] - 0.001 * fresh * m.Csource[x] / topArea(m, x); });
  upFrom(m, bottom, [&](int x) {
    const int above = m.Ccellt[x];
    if (above <= 0 || m.Csurft[x] <= 0) return;
    const double F = 500.0 * fresh * (m.Czvel[x] + m.Czvel[above]) * topArea(m, x);
    setTopFlux(m, x, keep * m.Fflux[m.Csurft[x]] + F);
  });
}

}  // namespace

// Csource of every cell of the range: the water its four side faces take
// out less what they bring in, with the sign of an inflow.
void lateralDefects(Model& m) {
  const MeshView& v = m.mesh;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    m.Csource[c] = -(faceFlux(m, v.surf[MeshView::East][c]) - faceFlux(m, v.surf[MeshView::West][c]) +
                     faceFlux(m, v.surf[MeshView::North][c]) - faceFlux(m, v.surf[MeshView::South][c]));
}

void verticalFluxFromLateralDefects(Model& m, int variant) {
  if (variant < 0 || variant > 4) return;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c) {
    const bool top = m.Ccellt[c] == 0 && m.Ccellb[c] > 0, bottom = m.Ccellb[c] == 0 && m.Ccellt[c] > 0;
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
