#pragma once
// Helpers the result writers and readers of this folder share (not part of
// the subsystem's interface).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/arrays.h"
#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra {

// How a writer's output file failed: it could not be created (Open), or
// its data could not be written or the finished file not put in place (a
// full disk, an immutable target: Write).
enum class WriteFailure { Open, Write };
// "cannot open file '<shown>' " or "cannot write file '<shown>' ".
std::string cannotWriteText(const std::string& shown, WriteFailure how);
// A writer's output file that cannot be created or completed: the message
// line says cannotWriteText, the log says the same, and the run ends with -3.
[[noreturn]] void cannotWrite(Model& m, const std::string& shown, WriteFailure how = WriteFailure::Open);

// The lines of the cell-point file, one of eleven values per cell: centre,
// velocity, pressure, k, epsilon, gamma and the concentration of row 0
// (dispatch_files.cpp).
void writeCellPointLines(const Model& m, FILE* f);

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

// Entry (r, i) of a table and entry (r, s, i) of a three-way table, 0
// outside it (or for a null table).
template <class T>
T valueAt(const Array2<T>& a, long long r, long long i) {
  const bool inside = r >= 0 && i >= 0 && static_cast<unsigned long long>(r) < a.extent(0) &&
                      static_cast<unsigned long long>(i) < a.extent(1);
  return inside ? a(static_cast<size_t>(r), static_cast<size_t>(i)) : T{};
}
template <class T>
T valueAt(const Array3<T>& a, long long r, long long s, long long i) {
  const bool inside = r >= 0 && s >= 0 && i >= 0 && static_cast<unsigned long long>(r) < a.extent(0) &&
                      static_cast<unsigned long long>(s) < a.extent(1) &&
                      static_cast<unsigned long long>(i) < a.extent(2);
  return inside ? a(static_cast<size_t>(r), static_cast<size_t>(s), static_cast<size_t>(i)) : T{};
}

// ---- values of the output variables shared by the exports (output_values.cpp) ----
// The value of a letter that belongs to bed column b rather than to a cell
// (G L N O Q S U X Y a b f j l o), with the layer and size in hand
// (OutputVarIndex1, OutputVarIndex2); 0 for every other letter.
double columnOutputValue(const Model& m, const OutputVarRec& var, int b, double sieveFraction);
// The grain diameter at sieve fraction F (0.5: the median) of the size
// distribution of bed layer `layer` of column b (size 1 the coarsest),
// interpolated between the middles of the two sizes on either side of F on
// the cumulative curve, which is summed from the finest size up.
double sieveDiameter(const Model& m, int layer, int b, double F);
// The size with the largest fraction in bed layer `layer` of column b (the
// first of equal ones); 0 when no fraction is above 0.
int dominantSize(const Model& m, int layer, int b);

// The name of a field of a legacy VTK file as a SCALARS line takes it: a
// blank inside the name becomes an underscore, so that the line holds
// exactly the name and the type; a blank that ends the name stays
// (paraview_export.cpp).
std::string vtkFieldName(std::string name);
// The field name of a G 24 record in the 3-D ParaView file, the record
// selected (OutputVarIndex1, OutputVarIndex2 its layer and size), as
// vtkFieldName makes it; `sieveFraction` names the letter a.
std::string paraView3DFieldName(const Model& m, const OutputVarRec& var, double sieveFraction);
// The field name of a G 24 record in a cross-section file: the 3-D ParaView
// name, but Z has none there ("Error") (paraview_cross_export.cpp).
std::string crossSectionFieldName(const Model& m, const OutputVarRec& var, double sieveFraction);
// The variable names of the Tecplot files as they stand between the quotes
// of the variables line, blanks and commas included (tecplot_names.cpp).
// The finite-element file numbers the layer of a by OutputVarIndex1 + 1;
// the plan file names every layer by the record's first integer.
std::string tecplotFEFieldName(const Model& m, const OutputVarRec& var, double sieveFraction);
std::string tecplotPlanFieldName(const OutputVarRec& var, double sieveFraction);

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
