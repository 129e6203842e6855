#include "model/services.h"

#include <type_traits>

#include "model/not_available.h"

namespace nivra {

namespace {

// A service of type Fn that logs "<name>: not available in this build" and
// fails.
template <class Fn>
Fn missing(const char* name) {
  if constexpr (std::is_same_v<Fn, RegenerationFn>)
    return [name](Model& m, GridChange) { return RegenerationResult{Regenerated::NoGrid, notAvailable(m, name)}; };
  else
    return [name](Model& m, auto... /*range or equation*/) { return notAvailable(m, name); };
}

}  // namespace

Services unwiredServices() {
  Services s;
  forEachService(s, [](const char* name, auto& fn) { fn = missing<std::remove_reference_t<decltype(fn)>>(name); });
  return s;
}

}  // namespace nivra
