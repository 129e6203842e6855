#include "model/kept_state.h"

#include <utility>

#include "model/mesh_view.h"

namespace nivra {

KeptState::KeptState(const Model& m) : structured_(m), unstructured_(m), state_(m) {}

namespace {

// Array by array of the same family, in the visitor's order.
template <class Arrays, class ForEach>
void restoreArrays(Arrays& into, Arrays& kept, ForEach forEach) {
  std::vector<void*> from;
  forEach(kept, [&](const char*, auto& a) { from.push_back(&a); });
  size_t k = 0;
  forEach(into, [&](const char*, auto& a) {
    using A = std::remove_reference_t<decltype(a)>;
    a.restoreFrom(std::move(*static_cast<A*>(from[k++])));
  });
}

}  // namespace

void KeptState::putBack(Model& m, View view) {
  restoreArrays<StructuredArrays>(m, structured_,
                                  [](StructuredArrays& a, auto&& v) { forEachStructuredArray(a, v); });
  restoreArrays<UnstructuredArrays>(m, unstructured_,
                                    [](UnstructuredArrays& a, auto&& v) { forEachUnstructuredArray(a, v); });
  ViewState shown = m.view;
  static_cast<CaseState&>(m) = std::move(state_);
  if (view == View::AsItIs) m.view = std::move(shown);
  refreshMeshView(m);
}

size_t KeptState::arrayBytes() const {
  size_t n = 0;
  auto add = [&](const char*, const auto& a) { n += a.bytes(); };
  forEachStructuredArray(const_cast<StructuredArrays&>(structured_), add);
  forEachUnstructuredArray(const_cast<UnstructuredArrays&>(unstructured_), add);
  return n;
}

}  // namespace nivra
