#pragma once
// Checked reads of one entry of a model array: code that reads arrays which
// may not be allocated (the model makes many only for some options), or
// numbers (cells, columns, grid positions) that a worker may be changing,
// tests every index against the array's extents and gets no value rather
// than a read outside it. The exports turn "no value" into 0, the window
// keeps what it had; both read through these.
#include <optional>
#include <vector>

#include "model/arrays.h"

namespace nivra {

inline bool inExtent(long long i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

template <class T>
std::optional<T> entry(const Array<T>& a, long long i) {
  if (!inExtent(i, a.size())) return std::nullopt;
  return a[static_cast<size_t>(i)];
}

template <class T>
std::optional<T> entry(const Array2<T>& a, long long i, long long j) {
  if (!inExtent(i, a.extent(0)) || !inExtent(j, a.extent(1))) return std::nullopt;
  return a(static_cast<size_t>(i), static_cast<size_t>(j));
}

template <class T>
std::optional<T> entry(const Array3<T>& a, long long i, long long j, long long k) {
  if (!inExtent(i, a.extent(0)) || !inExtent(j, a.extent(1)) || !inExtent(k, a.extent(2))) return std::nullopt;
  return a(static_cast<size_t>(i), static_cast<size_t>(j), static_cast<size_t>(k));
}

template <class T>
std::optional<T> entry(const std::vector<T>& a, long long i) {
  if (!inExtent(i, a.size())) return std::nullopt;
  return a[static_cast<size_t>(i)];
}

// An integer link or number, 0 (none) when it cannot be read.
template <class A, class... I>
int link(const A& a, I... index) {
  return entry(a, index...).value_or(0);
}

}  // namespace nivra
