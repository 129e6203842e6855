#pragma once
// Moving the bed: the drivers that turn the column bed changes (Bedmove)
// into new grid-point levels, the adjustments, block edges and bank
// stability they call, and the sequence every driver ends with (which calls
// the sand slides of slides/).
// Each returns 0, or a negative result when a step could not be taken.
#include "model/model.h"

namespace nivra {

// How a driver ends its step: nested points, block edges, sand slides,
// the check that every level and coordinate of the grid points is a
// number (exit code 1 naming the first that is not), the debug writes and
// the grid regeneration every F 99 steps.
struct BedChangeEnd {
  bool defaultDriver = true;  // bedchange: nested points from ColumnPairIJ, region water
                              // levels of F 371 and checkCellSurfaces at the first step;
                              // otherwise nested points from Bcolmark, neither of the others
  bool stamps = true;         // wall-clock stamps 40..52
  bool recordNested = true;   // nested points also copy the bed-change record (BedIJ row 1)
};
int finishBedChange(Model& m, const BedChangeEnd& how);

// The one check that every bed path passes before anything is written or
// generated from its levels: the bed level, water level and plan
// coordinates of every corner of a column of an ordinary block, and the
// bed-level change recorded there (BedIJ row 1, what the bed files and the
// exports show), must be finite numbers. Ends the run with exit code 1
// naming the quantity, the first column that has the point as a corner and
// the time step.
void requireGridPointsAreNumbers(Model& m);

// Bed adjustments of F 144 and the bed change along block edges (F 222).
int bedAdjust(Model& m);
int blockEdgeBedChange(Model& m);
// Bank stability (F 266).
int bankStability(Model& m);

// The bed-change drivers of the sediment stage (bedchangeRegrid: 0 in the
// first time step, 1 later).
int bedchange(Model& m);
int bedchangeTimed(Model& m);
int bedchangeSimple(Model& m);
int bedchangeRegrid(Model& m, int later);

}  // namespace nivra
