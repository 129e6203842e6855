#include "model/kept_state.h"

#include <utility>

#include "model/mesh_view.h"

namespace nivra {

// The case's state is assigned, not copy-constructed: the copy constructor
// of the control values (one base of them holds relaxed fields, so it is
// not trivial) takes its letter tables through a temporary on the stack of
// 1.3 Mbyte, which a window whose address space is nearly used up cannot
// grow into: the program would end on a segmentation fault instead of the
// command being refused.
KeptState::KeptState(const Model& m) : structured_(m), unstructured_(m) { state_ = m; }

namespace {

// Each array of the model takes back its own member of the copy.
auto restoreEach() {
  return [](const char*, auto& into, auto& kept) { into.restoreFrom(std::move(kept)); };
}

}  // namespace

void KeptState::putBack(Model& m, View view) {
  visitStructuredArrays(restoreEach(), static_cast<StructuredArrays&>(m), structured_);
  visitUnstructuredArrays(restoreEach(), static_cast<UnstructuredArrays&>(m), unstructured_);
  ViewState shown = m.view;
  static_cast<CaseState&>(m) = std::move(state_);
  if (view == View::AsItIs) m.view = std::move(shown);
  refreshMeshView(m);
}

size_t KeptState::arrayBytes() const {
  size_t n = 0;
  auto add = [&](const char*, const auto& a) { n += a.bytes(); };
  visitStructuredArrays(add, structured_);
  visitUnstructuredArrays(add, unstructured_);
  return n;
}

}  // namespace nivra
