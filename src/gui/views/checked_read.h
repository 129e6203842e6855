#pragma once
// Reads of the model arrays for the renderers: an entry outside an array,
// or of an array that was never made, reads as 0. A picture drawn while a
// grid is half made, or of a letter whose model is switched off, then shows
// zeros instead of reading outside a table.
#include "model/arrays.h"

namespace nivra::gui {

template <class T>
T at(const Array<T>& a, long long i) {
  return i >= 0 && static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : T{};
}

template <class T>
bool inside(const Array2<T>& a, long long i, long long j) {
  return i >= 0 && j >= 0 && static_cast<size_t>(i) < a.rows() && static_cast<size_t>(j) < a.cols();
}

template <class T>
T at(const Array2<T>& a, long long i, long long j) {
  return inside(a, i, j) ? a(static_cast<size_t>(i), static_cast<size_t>(j)) : T{};
}

template <class T>
bool inside(const Array3<T>& a, long long i, long long j, long long k) {
  return i >= 0 && j >= 0 && k >= 0 && static_cast<size_t>(i) < a.extent(0) && static_cast<size_t>(j) < a.extent(1) &&
         static_cast<size_t>(k) < a.extent(2);
}

template <class T>
T at(const Array3<T>& a, long long i, long long j, long long k) {
  return inside(a, i, j, k) ? a(static_cast<size_t>(i), static_cast<size_t>(j), static_cast<size_t>(k)) : T{};
}

}  // namespace nivra::gui
