#include "model/kept_state.h"

#include <utility>

#include "model/mesh_view.h"

namespace nivra {

KeptState::KeptState(const Model& m)
    : structured_(m),
      unstructured_(m),
      ctl_(m.ctl),
      resultLabel_(m.ResultLabel),
      view_(m.view),
      editor_(m.editor),
      flow_(m.flow),
      eq_(m.eq),
      grid_(m.grid),
      timei_(m.timei),
      geo_(m.geo),
      sed_(m.sed),
      side_(m.side),
      results_(m.results),
      slides_(m.slides),
      pointFiles_(m.pointFiles),
      surfaceSources_(m.SurfaceSources) {}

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
  m.ctl = std::move(ctl_);
  m.ResultLabel = std::move(resultLabel_);
  if (view == View::Back) m.view = view_;
  m.editor = std::move(editor_);
  m.flow = std::move(flow_);
  m.eq = std::move(eq_);
  m.grid = std::move(grid_);
  m.timei = std::move(timei_);
  m.geo = std::move(geo_);
  m.sed = std::move(sed_);
  m.side = std::move(side_);
  m.results = std::move(results_);
  m.slides = std::move(slides_);
  m.pointFiles = std::move(pointFiles_);
  m.SurfaceSources = surfaceSources_;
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
