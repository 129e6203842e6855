#pragma once
// The unstructured model arrays: indexed by cell, surface, point, column,
// nested element, size, layer, component or time-series record. Slot 0 of
// every cell, surface, point and column array belongs to nothing.
#include "model/arrays.h"

namespace nivra {

struct UnstructuredArrays {
  bool unstructuredAllocated = false;  // the unstructured allocation has run
  Array2<double> Cconc;        // [size][cell] suspended concentrations
  Array2<double> Cconc_old;    // [size][cell] previous time step (F 37)
};

}  // namespace nivra
