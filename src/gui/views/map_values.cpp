// The values of the display letters at a cell or a grid position, and the
// title lines of the plan pictures, as the table of display letters gives
// them with the window's choice of layer, size and component.
#include "gui/views/map_values.h"

#include <cstring>

#include "model/model.h"

namespace nivra::gui {

bool isStructuredLetter(char letter) {
  const DisplayLetter* row = displayLetter(letter);
  return row && row->place == LetterPlace::GridPoint;
}

bool needsBedCellTable(char letter) { return letter != 0 && std::strchr("bfjah", letter) != nullptr; }

std::optional<double> mapValue(const Model& m, char letter, int c, int i, int j) {
  if (isStructuredLetter(letter)) return letterGridValue(m, letter, i, j);
  const DisplayLetter* row = displayLetter(letter);
  if (!row || !row->window) return std::nullopt;
  return letterCellValue(m, letter, c, windowChoice(m));
}

std::string mapTitle(const Model& m) { return letterTitle(m, TitlePlace::Map); }

}  // namespace nivra::gui
