#pragma once
// The value of a display letter in one cell of a vertical section: the
// number the contour profile averages onto the corners of its cells, as
// the table of display letters (results/display_letters.h) gives it with
// the window's choice of layer, size and component. Most letters read one
// array at the cell; the column quantities (A, B, C, D) are the same in
// every cell of a column, the bed letters read the column under the cell,
// and h, i and J look at the water above the cell.
//
// A letter without a value here gives 0 (the map's value of a cell keeps
// the value before it instead; the two rules differ on purpose).
namespace nivra {
struct Model;
}

namespace nivra::gui {

// The value of `letter` in cell c (0 for a letter without an entry, and
// entries of arrays that were not made read as 0).
double sectionCellValue(const Model& m, char letter, int c);

}  // namespace nivra::gui
