// The fluxes across the non-matching interface of blocks 1 and 2 (F 348):
// the two sides are scaled to carry the same total, the mean of the two.
#include "grid/grid.h"
#include "model/model.h"

namespace nivra {

namespace {

// One side of the interface: the column index of its cells, the rows of
// its block and the side surfaces through which they touch the interface.
struct InterfaceSide {
  int i = 0, jstart = 0, jend = 0;
  const Array<int>* surfaces = nullptr;
};

// Calls visit(surface) for the interface surface of every cell of the side,
// each column from its bed cell to its top cell.
template <class Visit>
void forEachSideSurface(const Model& m, const InterfaceSide& side, Visit&& visit) {
  const int cells = slotsOf(m.Ccellt, *side.surfaces);
  for (int j = side.jstart; j <= side.jend; ++j) {
    int c = bottomCell(m, side.i, j);
    for (int steps = 0; c > 0 && c < cells && steps < cells; ++steps, c = m.Ccellt[c]) {
      const int s = (*side.surfaces)[c];
      if (s > 0 && s < static_cast<int>(m.Fflux.size())) visit(s);
    }
  }
}

}  // namespace

void equaliseInterfaceFluxes(Model& m) {
  const int mode = m.ctl.InterfaceFluxMode;
  if ((mode != 1 && mode != 2) || m.grid.NoBlocks < 2 || m.Fflux.null()) return;
  const Block& b1 = m.grid.blocks[1];
  const Block& b2 = m.grid.blocks[2];
  // Side A is linked through its east surfaces, side B through its west ones.
  InterfaceSide A{mode == 1 ? b1.iend : b2.istart, mode == 1 ? b1.jstart : b2.jstart,
                  mode == 1 ? b1.jend : b2.jend, &m.Csurfe};
  InterfaceSide B{mode == 1 ? b2.istart : b1.iend, mode == 1 ? b2.jstart : b1.jstart,
                  mode == 1 ? b2.jend : b1.jend, &m.Csurfw};
  double SA = 0.0, SB = 0.0;
  forEachSideSurface(m, A, [&](int s) { SA += m.Fflux[s]; });
  forEachSideSurface(m, B, [&](int s) { SB += m.Fflux[s]; });
  const double mean = 0.5 * (SA + SB);
  // A side that carries nothing cannot be scaled to the mean; it is left as
  // it is rather than filled with infinities.
  if (SA != 0.0) forEachSideSurface(m, A, [&](int s) { m.Fflux[s] *= mean / SA; });
  if (SB != 0.0) forEachSideSurface(m, B, [&](int s) { m.Fflux[s] *= mean / SB; });
}

}  // namespace nivra
