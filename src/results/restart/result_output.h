#pragma once
// Helpers the result writers and readers of this subsystem share (not part
// of the subsystem's interface).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/array_entry.h"
#include "model/arrays.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/write_failure.h"

namespace nivra {

// Entry i of an array, 0 outside it (or for a null array); entry (r, i) of
// a table and entry (r, s, i) of a three-way table likewise.
template <class A, class... I>
auto valueAt(const A& a, I... index) {
  return entry(a, static_cast<long long>(index)...).value_or(typename A::value_type{});
}

// Which bed layers a column line of the bed-result file holds, in order:
// all layers from NoLayers - 1 down to 0 when the column layer counts exist,
// F 134 is above 2 and F 37 is 3; otherwise layer 1, then layer 0.
inline bool manyBedLayers(const Model& m) {
  return !m.Bnolayers.null() && m.ctl.NoLayers > 2 && m.ctl.TransientSediment == 3;
}

// The layout of a "fracres" file: the many-layer layout (with F 37 3 or
// more and F 134 other than 2) holds every bed layer of a column from
// NoLayers - 1 down to 0 and has records along the lower block edges too;
// the two-layer layout holds layer 1, then layer 0 (state_files.cpp).
inline bool fracresManyLayers(const Model& m) { return m.ctl.TransientSediment >= 3 && m.ctl.NoLayers != 2; }
// The bed layers of a fracres record in file order.
inline std::vector<int> fracresLayerOrder(const Model& m) {
  if (!fracresManyLayers(m)) return {1, 0};
  std::vector<int> order;
  for (int l = m.ctl.NoLayers - 1; l >= 0; --l) order.push_back(l);
  return order;
}

// Reads the bed-result file "bedres" ("bedres.mpi%d" with F 308) when there
// is one, and makes the grid anew from its levels (bed_result_reader.cpp).
// False when there is none ("Have not used 'bedres' file" in the log); a
// refused file ends the run with -3 before anything is stored.
bool readBedResult(Model& m);

}  // namespace nivra
