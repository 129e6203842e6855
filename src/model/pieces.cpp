/*
 * Makes the cuts that need the mesh or the model, and stores and adds up the per-piece sums.
 */
#include "model/pieces.h"

#include "model/model.h"
#include "model/openmp_team.h"

namespace nivra {

Pieces Pieces::columnAligned(const MeshView& mesh, int first, int last, int count) {
  return Pieces(first, last, count, mesh.nbr[MeshView::Top], false);
}

Pieces Pieces::columnAlignedSpread(const MeshView& mesh, int first, int last, int count) {
  return Pieces(first, last, count, mesh.nbr[MeshView::Top], true);
}

Pieces Pieces::cells(const Model& m) {
  return columnAligned(m.mesh, m.grid.FirstCell, m.grid.LastCell, teamSize(m));
}

Pieces Pieces::surfaces(const Model& m) { return even(m.grid.FirstSurface, m.grid.LastSurface, teamSize(m)); }

// Index 0 is unused, so 64 pieces still fit the 65 inline slots, while 65 pieces take a vector of
// 66.
PieceSums::PieceSums(int count) : n_(count < 0 ? 0 : count), v_(inline_.data()) {
  if (n_ > Inline) {
    more_.assign(static_cast<size_t>(n_) + 1, 0.0);
    v_ = more_.data();
  }
}

// Starts at piece 1; with no pieces the sum is 0.
double PieceSums::total() const {
  double sum = 0.0;
  for (int k = 1; k <= n_; ++k) sum += v_[k];
  return sum;
}

}  // namespace nivra
