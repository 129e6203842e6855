#pragma once
// Services of the table wrapped for a walk over them: a watch that records
// the services a command or a letter calls, and a plant that makes one of
// them end in a chosen way before (or instead of) its real work. A walk
// finds the calls by running once with every service watched, so a service
// or a caller added later is walked without a list.
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include <omp.h>

#include "model/model.h"
#include "model/services.h"

namespace nivra::test {

// The failure value of a service of type Fn (services.h): `r` for a
// service of a result, a regeneration that made no grid.
template <class Fn>
auto failed(int r) {
  if constexpr (std::is_same_v<Fn, RegenerationFn>)
    return RegenerationResult{Regenerated::NoGrid, r};
  else
    return r;
}

// A service that runs `before` (which may end the step) and then, unless it
// gives a result, the real one; with a result, the service returns its
// failure value with that code.
template <class Fn>
Fn wrapped(Fn real, std::function<std::optional<int>(Model&)> before) {
  return [real, before](Model& m, auto... args) {
    if (const std::optional<int> r = before(m)) return failed<Fn>(*r);
    return real(m, args...);
  };
}

// The services called while the watch is on, and those called on a thread
// of a parallel region (where a step ends through the region's own record
// instead), which `services` leaves out once `settle` is called.
struct CalledServices {
  std::set<std::string> services, inRegion;
  std::mutex mu;
  void settle() {
    for (const std::string& s : inRegion) services.erase(s);
  }
};

// Watches every service of `table` into `called`.
inline void watchServices(Services& table, CalledServices& called) {
  forEachService(table, [&](const char* name, auto& fn) {
    fn = wrapped(fn, [&called, name](Model&) -> std::optional<int> {
      std::lock_guard<std::mutex> lock(called.mu);
      (omp_get_level() > 0 ? called.inRegion : called.services).insert(name);
      return std::nullopt;
    });
  });
}

// Plants `before` at the service of `table` named `service`.
inline void plantAt(Services& table, const std::string& service, std::function<std::optional<int>(Model&)> before) {
  forEachService(table, [&](const char* name, auto& fn) {
    if (service == name) fn = wrapped(fn, before);
  });
}

}  // namespace nivra::test
