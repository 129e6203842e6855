#pragma once
// The bed-change drivers besides the default one (F 255 = 1, 3 and 4), in
// forms that take the closing sequence as a step (the plain drivers of
// sediment.h close with finishBedChange; tests put recorders in its place).
#include <functional>

#include "sediment/bedchange/bed_change.h"

namespace nivra {

using BedChangeClosing = std::function<int(Model&, const BedChangeEnd&)>;

// F 255 = 1: deposits of every block first, then strong erosion (more than
// 0.9 of the two lowest layers), then the other erosion, column by column.
int bedchangeTimedWith(Model& m, const BedChangeClosing& close);
// F 255 = 3: every grid point moves by the mean move of its columns, never
// below the non-erodible level.
int bedchangeSimpleWith(Model& m, const BedChangeClosing& close);
// F 255 = 4: every grid point is rebuilt from the non-erodible level and
// the layer stack of its columns; `later` = 1 also records the moves in
// BedIJ row 1.
int bedchangeRegridWith(Model& m, int later, const BedChangeClosing& close);

// The move of column (i, j) (bed cell b) of the block with the given cell
// ranges, spread over its four corner points with the neighbour areas as
// weights, within the corner limits; then the Froude check of F 132.
void bedchangeCell(Model& m, int i, int j, int b, int istart, int iend, int jstart, int jend);

}  // namespace nivra
