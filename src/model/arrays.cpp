/*
 * Turns array extents into a byte count, refusing overflow.
 */
#include "model/arrays.h"

namespace nivra {

std::optional<size_t> checkedExtent(std::initializer_list<long long> extents, size_t elementSize) {
  unsigned __int128 total = elementSize;
  for (long long e : extents) {
    if (e < 0) return std::nullopt;
    total *= static_cast<unsigned __int128>(e);
    // Tested after each factor, so the next product stays under 2^126.
    if (total > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
  }
  return static_cast<size_t>(total);
}

}  // namespace nivra
