#pragma once
// Moving the bed: the drivers that turn the column bed changes (Bedmove)
// into new grid-point levels, the adjustments, block edges, sand slides and
// bank stability they call, and the sequence every driver ends with.
// Each returns 0, or a negative result when a step could not be taken.
#include "model/model.h"

namespace nivra {

// How a driver ends its step: nested points, block edges, sand slides,
// the debug writes and the grid regeneration every F 99 steps.
struct BedChangeEnd {
  bool defaultDriver = true;  // bedchange: nested points from ColumnPairIJ, region water
                              // levels of F 371 and checkCellSurfaces at the first step;
                              // otherwise nested points from Bcolmark, neither of the others
  bool stamps = true;         // wall-clock stamps 40..52
  bool recordNested = true;   // nested points also copy the bed-change record (BedIJ row 1)
};
int finishBedChange(Model& m, const BedChangeEnd& how);

// Bed adjustments of F 144 and the bed change along block edges (F 222).
int bedAdjust(Model& m);
int blockEdgeBedChange(Model& m);
// Sand slides at the angle of repose (F 270, F 56, F 198) and bank stability (F 266).
int sandSlide(Model& m);
int bankStability(Model& m);

}  // namespace nivra
