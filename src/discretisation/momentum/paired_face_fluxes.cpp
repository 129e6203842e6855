// Paired face fluxes of triangular cells. A triangular cell is a hexahedron
// with one collapsed side: two of its horizontal faces meet at the collapsed
// corner, and the water entering through one leaves through the other. After
// the face fluxes are computed, the fluxes of each such face group are pulled
// toward one common through-flow m, so the group carries a consistent flow.
#include "discretisation/momentum/momentum.h"
#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra {

namespace {

using D = MeshView::Direction;

// One face of a group: side `side` of the cell itself (owner 0) or of its
// neighbour on side `owner`; `sign` is +1 or -1 as the face's flux counts
// toward the through-flow; `inMean` whether it enters the mean.
struct Member {
  int owner;
  int side;
  int sign;
  bool inMean;
};

struct Group {
  int code;
  bool secondPass;  // groups reaching into neighbour cells (F 235 >= 9)
  double factor;    // mean = factor x signed sum of the mean's members
  int size;
  Member members[4];
};

// Members listed in the order their faces are updated.
constexpr Group Groups[] = {
    {1, false, 0.5, 2, {{0, D::North, +1, true}, {0, D::East, -1, true}}},
    {2, false, 0.5, 2, {{0, D::North, +1, true}, {0, D::West, +1, true}}},
    {3, false, 0.5, 2, {{0, D::South, +1, true}, {0, D::West, -1, true}}},
    {4, false, 0.5, 2, {{0, D::South, +1, true}, {0, D::East, +1, true}}},
    {5, true, 0.3333, 3, {{0, D::North, +1, true}, {0, D::East, -1, true}, {D::East, D::North, -1, true}}},
    {7, true, 0.3333, 3, {{0, D::West, +1, true}, {0, D::North, +1, true}, {D::North, D::West, -1, true}}},
    {9, true, 0.3333, 3, {{0, D::South, +1, true}, {0, D::West, -1, true}, {D::West, D::South, -1, true}}},
    {11, true, 0.3333, 3, {{0, D::East, +1, true}, {0, D::South, +1, true}, {D::South, D::East, -1, true}}},
    {13, true, 0.5, 4,
     {{D::North, D::East, +1, true}, {D::East, D::North, -1, true}, {0, D::North, +1, false}, {0, D::East, -1, false}}},
    {16, true, 0.5, 4,
     {{D::West, D::North, +1, true}, {D::North, D::West, +1, true}, {0, D::North, -1, false}, {0, D::West, -1, false}}},
    {19, true, 0.5, 4,
     {{D::South, D::West, +1, true}, {D::West, D::South, -1, true}, {0, D::South, +1, false}, {0, D::West, -1, false}}},
    {22, true, 0.5, 4,
     {{D::East, D::South, +1, true}, {D::South, D::East, +1, true}, {0, D::East, -1, false}, {0, D::South, -1, false}}},
};

const Group* groupOf(int code) {
  for (const Group& g : Groups)
    if (g.code == code) return &g;
  return nullptr;
}

// The faces of group g around cell c; false when a face or neighbour is
// missing (the group is then left alone, so no flux goes to face 0).
bool groupFaces(const MeshView& v, const Group& g, int c, int faces[4]) {
  for (int i = 0; i < g.size; ++i) {
    const Member& k = g.members[i];
    const int owner = k.owner == 0 ? c : v.nbr[k.owner][c];
    if (!v.isCell(owner)) return false;
    faces[i] = v.surf[k.side][owner];
    if (!v.isSurface(faces[i])) return false;
  }
  return true;
}

// Relaxes the fluxes of group g of cell c toward their targets sign x mean.
void relaxGroup(const MeshView& v, const Group& g, int c, double alpha, double* F) {
  int faces[4];
  if (!groupFaces(v, g, c, faces)) return;
  double sum = 0.0;
  for (int i = 0; i < g.size; ++i)
    if (g.members[i].inMean) sum += g.members[i].sign * F[faces[i]];
  const double mean = g.factor * sum;
  for (int i = 0; i < g.size; ++i)
    F[faces[i]] = alpha * (g.members[i].sign * mean) + (1.0 - alpha) * F[faces[i]];
}

void relaxPass(Model& m, int firstCell, int lastCell, bool secondPass) {
  const MeshView& v = m.mesh;
  const double alpha = m.ctl.F244Value2;
  for (int c = firstCell; c <= lastCell; ++c) {
    const Group* g = groupOf(m.Ctrekant[c]);
    if (g && g->secondPass == secondPass) relaxGroup(v, *g, c, alpha, m.Fflux.data());
  }
}

}  // namespace

int averagePairedFaceFluxes(Model& m, int firstCell, int lastCell) {
  if (m.Ctrekant.null() || m.Fflux.null()) return 0;
  m.Ctrekant[0] = 0;
  relaxPass(m, firstCell, lastCell, false);
  if (m.ctl.SpecialTreatment >= 9 && m.ctl.SolverVariant < 20) relaxPass(m, firstCell, lastCell, true);
  return 0;
}

}  // namespace nivra
