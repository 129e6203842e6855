// The parallel piece scheme: the per-piece sums and the G 50 switches that
// make single parallel regions serial.
#include "model/model.h"
#include "solvers/solvers.h"

namespace nivra {

Pieces Pieces::columnAligned(const MeshView& mesh, int first, int last, int count) {
  return Pieces(first, last, count, mesh.nbr[MeshView::Top], false);
}

Pieces Pieces::columnAlignedSpread(const MeshView& mesh, int first, int last, int count) {
  return Pieces(first, last, count, mesh.nbr[MeshView::Top], true);
}

PieceSums::PieceSums(int count) : n_(count < 0 ? 0 : count), v_(inline_.data()) {
  if (n_ > Inline) {
    more_.assign(static_cast<size_t>(n_) + 1, 0.0);
    v_ = more_.data();
  }
}

double PieceSums::total() const {
  double sum = 0.0;
  for (int k = 1; k <= n_; ++k) sum += v_[k];
  return sum;
}

namespace {

// Value of G 50 element `element`, 0 outside the ten.
int switchValue(const Model& m, int element) {
  const auto& s = m.ctl.OpenMPSwitch;
  return element >= 0 && element < static_cast<int>(s.size()) ? s[element] : 0;
}

}  // namespace

bool serialRegion(const Model& m, int element) {
  if (m.ctl.NoThreads <= 0) return true;
  const int v = switchValue(m, element);
  const bool anyValue = element == 0 || element == 2 || element == 9;
  return anyValue ? v != 0 : v == 1;
}

bool serialConcentrationSolver(const Model& m) { return m.ctl.NoThreads <= 0 || switchValue(m, 8) > 0; }

}  // namespace nivra
