/*
 * Looks a display letter up in the letter table and reads its cell value under the window's
 * current choice; every miss becomes 0.
 */
#include "gui/views/section_values.h"

#include "model/model.h"
#include "results/exports/display_letters.h"

namespace nivra::gui {

double sectionCellValue(const Model& m, char letter, int c) {
  const DisplayLetter* row = displayLetter(letter);
  if (!row || !row->window) return 0.0;
  return letterCellValue(m, letter, c, windowChoice(m)).value_or(0.0);
}

}  // namespace nivra::gui
