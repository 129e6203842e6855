// The variable names of the Tecplot files. Inside the quotes of a Tecplot
// variables line a name may hold blanks and commas, so the names stand as
// the users of these files have always seen them, trailing blanks included;
// the rows of the display letters hold them.
#include <string>

#include "model/model.h"
#include "results/exports/display_letters.h"
#include "results/exports/export_fields.h"

namespace nivra {

std::string tecplotFEFieldName(const Model& m, const OutputVarRec& var, double sieveFraction) {
  // g, the window's drawing of the grid, is no display letter and has no
  // value; the finite-element file has always named its field.
  if (var.letter == 'g') return "Water_level";
  return letterExportName(var, exportChoice(m, var, sieveFraction), ExportFile::TecplotFE);
}

std::string tecplotPlanFieldName(const OutputVarRec& var, double sieveFraction) {
  return letterExportName(var, LetterChoice{.sieve = sieveFraction}, ExportFile::TecplotPlan);
}

}  // namespace nivra
