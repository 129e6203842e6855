#pragma once
// Reads of the model arrays for the section pictures: an entry outside an
// array, or of an array that was never made, reads as 0 (the map's reads
// of model/array_entry.h give "no value" instead; both test the same extents).
#include "model/array_entry.h"

namespace nivra::gui {

template <class T>
T at(const Array<T>& a, long long i) {
  return entry(a, i).value_or(T{});
}

template <class T>
bool inside(const Array2<T>& a, long long i, long long j) {
  return inExtent(i, a.rows()) && inExtent(j, a.cols());
}

template <class T>
T at(const Array2<T>& a, long long i, long long j) {
  return entry(a, i, j).value_or(T{});
}

template <class T>
bool inside(const Array3<T>& a, long long i, long long j, long long k) {
  return inExtent(i, a.extent(0)) && inExtent(j, a.extent(1)) && inExtent(k, a.extent(2));
}

template <class T>
T at(const Array3<T>& a, long long i, long long j, long long k) {
  return entry(a, i, j, k).value_or(T{});
}

}  // namespace nivra::gui
