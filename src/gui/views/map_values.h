#pragma once
// The quantities of the plan pictures: for every display letter the value
// of a water column or of one of its cells, and the title line that names
// the quantity with the range of the contour values. Pure functions of the
// model and the display state: they read the arrays as they are (a worker
// may be writing them) and draw nothing, so the map, the contour profile
// and any other picture share them.
//
// Columns are walked through the vertical links Ccellt (up) and Ccellb
// (down); the depth of a stack of cells is the sum of 2 x Ckdist, the
// horizontal speed of a cell sqrt(Cxvel^2 + Cyvel^2).
#include <optional>
#include <string>

namespace nivra {
struct Model;
}

namespace nivra::gui {

// Degrees per radian as the pictures have always used it.
inline constexpr double DegreesPerRadian = 57.29746936176985;
// Characters of the title buffer (the text is cut to 199).
inline constexpr int TitleBuffer = 200;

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

// The horizontal speed of cell c; nullopt when the velocities are missing.
std::optional<double> horizontalSpeed(const Model& m, int c);

// Bed grain diameter (m) at the cumulative fraction p of the size curve
// of bed layer `layer` of column b: linear between the centres of the
// fraction steps, finest size first.
std::optional<double> grainDiameterAt(const Model& m, int layer, int b, double p);

// ---- title line ----
// The title of the display letter with min = ContourValues[0] and max =
// ContourValues[ContourLevels - 1], scaled as the letter wants; empty for
// a letter without a title (J, T, X, Z, o, x and letters not shown).
std::string mapTitle(const Model& m);

}  // namespace nivra::gui
