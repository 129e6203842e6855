#pragma once
// The values and field names of the output variables that the exports
// share (not part of the subsystem's interface).
#include <string>

namespace nivra {

struct Model;
struct OutputVarRec;

// ---- values of the output variables shared by the exports (output_values.cpp) ----
// The value of a letter that belongs to bed column b rather than to a cell
// (G L N O Q S U X Y a b f j l o), with the layer and size in hand
// (OutputVarIndex1, OutputVarIndex2); 0 for every other letter.
double columnOutputValue(const Model& m, const OutputVarRec& var, int b, double sieveFraction);
// The letters the exports value at a structured grid point itself, read
// from the rows of the display letters. The ParaView files: a grid-point
// letter or one with a further grid-point read (X). The Tecplot files: the
// grid-point letters but the slide movement M, which they have always read
// in the cells, where it has no value (their M is 0).
bool paraViewGridLetter(char letter);
bool tecplotGridLetter(char letter);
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
// the plan file names every layer by the record's first integer, so its
// names take the record and the sieve fraction alone (the rows of the
// display letters hold the names).
std::string tecplotFEFieldName(const Model& m, const OutputVarRec& var, double sieveFraction);
std::string tecplotPlanFieldName(const OutputVarRec& var, double sieveFraction);

}  // namespace nivra
