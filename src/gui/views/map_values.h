#pragma once
// The quantities of the plan pictures: for every display letter the value
// of a water column or of one of its cells, and the title line that names
// the quantity with the range of the contour values, both from the table
// of display letters (results/display_letters.h). Pure functions of the
// model and the display state: they read the arrays as they are (a worker
// may be writing them) and draw nothing, so the map, the contour profile
// and any other picture share them.
#include <optional>
#include <string>

#include "results/exports/display_letters.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// ---- letters ----
// Letters valued at a structured grid position (i, j) rather than at a
// cell: slide movement M, bed change s, sediment thickness t, water level
// v, depth y and bed level z.
bool isStructuredLetter(char letter);
// Letters that read the column (bed-cell) tables through Cbedcell and end
// the map early when that table is missing: b, f, j, a and h.
bool needsBedCellTable(char letter);

// ---- values ----
// The value of `letter` at cell c (cell letters) or at grid position
// (i, j) (structured letters). No value (nullopt) where the letter has
// none, where the arrays it reads are not allocated or where an index
// falls outside them: the caller then keeps its previous value.
std::optional<double> mapValue(const Model& m, char letter, int c, int i, int j);

// ---- title line ----
// The title of the display letter with min = ContourValues[0] and max =
// ContourValues[ContourLevels - 1], scaled as the letter wants; empty for
// a letter without a title (J, T, X, Z, o, x and letters not shown).
std::string mapTitle(const Model& m);

}  // namespace nivra::gui
