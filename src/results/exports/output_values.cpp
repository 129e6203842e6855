// The values of the output variables: what a letter of G 24 (the same
// letters as the plot variables of the views) stands for in one cell, one
// bed column or at one structured grid point, read from the table of
// display letters with the record's layer, size, component and field. The
// Tecplot and ParaView exports turn these into the values of their points.
//
// A layer, size or component beyond those of the run, a null array or a
// link that leaves the grid gives no value, which the files hold as 0.
#include <algorithm>

#include "model/model.h"
#include "results/exports/display_letters.h"
#include "results/exports/export_fields.h"
#include "results/exports/exports.h"
#include "results/restart/result_output.h"

namespace nivra {

void selectOutputVariable(Model& m, const OutputVarRec& var) {
  m.view.OutputVarIndex1 = std::max(var.int1 - 1, 0);
  m.view.OutputVarIndex2 = var.int2;
}

double sieveDiameter(const Model& m, int layer, int b, double F) {
  return grainDiameterAt(m, layer, b, F).value_or(0.0);
}

int dominantSize(const Model& m, int layer, int b) {
  return static_cast<int>(dominantSizeAt(m, layer, b).value_or(0.0));
}

double columnOutputValue(const Model& m, const OutputVarRec& var, int b, double sieveFraction) {
  return letterColumnValue(m, var.letter, b, exportChoice(m, var, sieveFraction)).value_or(0.0);
}

double cellOutputValue(const Model& m, const OutputVarRec& var, int c, double sieveFraction) {
  if (!m.mesh.isCell(c)) return 0.0;
  return letterCellValue(m, var.letter, c, exportChoice(m, var, sieveFraction)).value_or(0.0);
}

bool paraViewGridLetter(char letter) {
  const DisplayLetter* row = displayLetter(letter);
  return row && (row->place == LetterPlace::GridPoint || row->gridRead);
}

bool tecplotGridLetter(char letter) {
  const DisplayLetter* row = displayLetter(letter);
  return row && row->place == LetterPlace::GridPoint && letter != 'M';
}

double gridOutputValue(const Model& m, char letter, int i, int j) {
  return letterGridValue(m, letter, i, j).value_or(0.0);
}

}  // namespace nivra
