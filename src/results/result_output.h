#pragma once
// Helpers the result writers and readers of this folder share (not part of
// the subsystem's interface).
#include <cstring>
#include <string>

#include "model/arrays.h"
#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra {

// A writer's output file that cannot be created or completed: the message
// line says "cannot open file '<shown>' ", the log says the same, and the
// run ends with -3.
[[noreturn]] void cannotWrite(Model& m, const std::string& shown);

// The case title as the files print it: the text of the T data set
// (bounded by its buffer even when no zero ends it).
inline std::string titleText(const ControlVars& c) {
  const char* t = c.Title.data() + 1;
  return std::string(t, strnlen(t, c.Title.size() - 1));
}

// Entry i of an array, 0 outside it (or for a null array).
template <class T>
T valueAt(const Array<T>& a, long long i) {
  return i >= 0 && static_cast<unsigned long long>(i) < a.size() ? a[static_cast<size_t>(i)] : T{};
}

// The top cell of the column of cell c, walking up through the top links
// (at most NoCells steps); 0 when c is no cell.
inline int columnTop(const MeshView& v, int c) {
  if (!v.isCell(c) || !v.nbr[MeshView::Top]) return 0;
  for (int steps = 0; steps < v.NoCells; ++steps) {
    const int up = v.nbr[MeshView::Top][c];
    if (!v.isCell(up)) break;
    c = up;
  }
  return c;
}

// Whether c is a cell without a cell below it (the bottom cell of a column).
inline bool isBottomCell(const MeshView& v, int c) {
  return v.isCell(c) && v.nbr[MeshView::Bottom] && v.nbr[MeshView::Bottom][c] == 0;
}

// Which bed layers a column line of the bed-result file holds, in order:
// all layers from NoLayers - 1 down to 0 when the column layer counts exist,
// F 134 is above 2 and F 37 is 3; otherwise layer 1, then layer 0.
inline bool manyBedLayers(const Model& m) {
  return !m.Bnolayers.null() && m.ctl.NoLayers > 2 && m.ctl.TransientSediment == 3;
}

// Reads the bed-result file "bedres" ("bedres.mpi%d" with F 308) when there
// is one, and makes the grid anew from its levels (bed_result_reader.cpp).
// False when there is none ("Have not used 'bedres' file" in the log); a
// refused file ends the run with -3 before anything is stored.
bool readBedResult(Model& m);

}  // namespace nivra
