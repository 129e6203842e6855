#include "model/grid_fingerprint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"

namespace nivra {

// Near a half of the last decimal the product below may round the other
// way than the printing, which then decides; a value out of the range of
// the digits (not a number) gives its bits.
std::int64_t keptDigits(double x) {
  constexpr double scale = [] {
    double s = 1.0;
    for (int d = 0; d < GridPointDecimals; ++d) s *= 10.0;
    return s;
  }();
  const double q = x * scale;
  if (!(std::fabs(q) < 1e15)) {
    std::int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
  }
  const double rounded = std::nearbyint(q);
  // the product is off the exact one by at most |q| 2^-53
  if (std::fabs(std::fabs(q - rounded) - 0.5) > std::fabs(q) * 0x1p-50) return static_cast<std::int64_t>(rounded);
  std::string printed = cformat("%.*f", GridPointDecimals, x);
  printed.erase(printed.find('.'), 1);
  std::int64_t digits = 0;
  std::from_chars(printed.data(), printed.data() + printed.size(), digits);
  return digits;
}

namespace {

// FNV-1a of 64 bits, a word of eight bytes at a time (a grid of a million
// cells is weighed in milliseconds).
struct Fingerprint {
  std::uint64_t h = 14695981039346656037ull;
  void word(std::uint64_t w) { h = (h ^ w) * 1099511628211ull; }
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t w;
      std::memcpy(&w, b + k, 8);
      word(w);
    }
    for (; k < n; ++k) word(b[k]);
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  // How many of entries 1..n of a per-cell or per-point array it holds.
  template <class T>
  static std::size_t heldOf(const Array<T>& a, int n) {
    return a.size() > 0 ? std::min<std::size_t>(a.size() - 1, n > 0 ? n : 0) : 0;
  }
  // Entries 1..n of a per-cell or per-point array, as far as it holds them.
  template <class T>
  void cells(const Array<T>& a, int n) {
    const std::size_t held = heldOf(a, n);
    value(held);
    if (held > 0) bytes(a.data() + 1, held * sizeof(T));
  }
  // The coordinates of points 1..n as the grid file keeps them.
  void kept(const Array<double>& a, int n) {
    const std::size_t held = heldOf(a, n);
    value(held);
    for (std::size_t p = 1; p <= held; ++p) value(keptDigits(a.data()[p]));
  }
};

}  // namespace

GridPart wholeGridPart(const Model& m) { return {m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints}; }

GridPart filedGridPart(const Model& m) { return {m.grid.NoCellsBase, m.grid.SavedNoSurfaces, m.grid.NoPoints}; }

std::uint64_t gridFingerprint(const Model& m, const GridPart& part, PointPlaces places) {
  Fingerprint f;
  for (int v : {part.cells, part.surfaces, part.points}) f.value(v);
  for (const Array<int>* corner : {&m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4, &m.Cpoint5, &m.Cpoint6,
                                   &m.Cpoint7, &m.Cpoint8})
    f.cells(*corner, part.cells);
  if (places == PointPlaces::Left) return f.h;
  f.kept(m.Px, part.points);
  f.kept(m.Py, part.points);
  f.kept(m.Pz, part.points);
  return f.h;
}

}  // namespace nivra
