// The velocity gradient of a cell, as the production of turbulence and the
// strain-dependent eddy viscosity use it.
#include "discretisation/equation/face_kernels.h"

namespace nivra::kernels {

namespace {

// Direction pairs: (plus side, minus side) by direction code, with the cell
// size of that direction.
struct Pair {
  int plus, minus;
  const Array<double> UnstructuredArrays::*size;
};
constexpr Pair Pairs[3] = {{MeshView::East, MeshView::West, &UnstructuredArrays::Cidist},
                           {MeshView::North, MeshView::South, &UnstructuredArrays::Cjdist},
                           {MeshView::Top, MeshView::Bottom, &UnstructuredArrays::Ckdist}};

}  // namespace

void volumeVelocityGradient(const Model& m, int c, double g[3][3]) {
  const MeshView& v = m.mesh;
  const double* vel[3] = {m.Cxvel.data(), m.Cyvel.data(), m.Czvel.data()};
  const double* area[3] = {m.Fareax.data(), m.Fareay.data(), m.Fareaz.data()};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i][j] = 0.0;
  for (int p = 0; p < 3; ++p) {
    const Array<double>& size = m.*(Pairs[p].size);
    int up = v.nbr[Pairs[p].plus][c], down = v.nbr[Pairs[p].minus][c];
    if (up <= 0) up = c;
    if (down <= 0) down = c;
    const double d = size[c];
    const double wUp = d / (size[up] + d), wDown = d / (size[down] + d);
    // Mean area vector of the two faces; the lateral pairs keep x and y only.
    const int sUp = v.surf[Pairs[p].plus][c], sDown = v.surf[Pairs[p].minus][c];
    const int components = p == 2 ? 3 : 2;
    double A[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < components; ++k)
      A[k] = 0.5 * ((sUp > 0 ? area[k][sUp] : 0.0) + (sDown > 0 ? area[k][sDown] : 0.0));
    for (int i = 0; i < 3; ++i) {
      const double diff = vel[i][up] * wUp - vel[i][down] * wDown + vel[i][c] * (wDown - wUp);
      for (int k = 0; k < 3; ++k) g[i][k] += diff * A[k];
    }
  }
}

}  // namespace nivra::kernels
