#pragma once
// Region water levels of block 1 (F 371): a lowest water level per column
// derived from the bed shape and the flow of the present grid, so that a
// regenerated grid keeps water where the river runs.
//
// F 371 value 1 picks a depth margin t (regionDepthMargin) and one of five
// ways to find the river in each cross-section (grid line i) of block 1:
//   A  below 12   the three lowest flowing points of the line
//   B  12..23     a triangular profile around the fastest column
//   C  24..35     the velocity head over single-cell columns
//   D  36..47     the lowest column of the line and its four neighbours
//   E  48 on      the path of the main flow from the first to the last line
// The results per column: BregionLevel (-1000 unset, -100 taken off the
// path), BregionDepthMargin (method A, else -10) and, where it exists,
// BpathDepthMargin (along the path with F 351 = 2, else -1000).
#include "model/model.h"

namespace nivra {

// The depth margin t of F 371 value 1 (0.05 for the values without one).
double regionDepthMargin(const Model& m);

// Recomputes the region levels of block 1 by the method of F 371 value 1,
// then (along a path of method E) the Froude levels of F 407 = 1 and the
// path depth margins of F 351 = 2. Returns 0.
int crossSectionProfile(Model& m);
// Raises the water level of every grid point of block 1 to the largest
// region level of its wet columns; never lowers one. Nothing when F 371
// value 1 is below 1. Returns 0.
int cornerWaterLevel(Model& m);

// ---- the path of the main flow (method E, region_path.cpp) ----
// Walks from the column of the largest discharge on the first line of
// block 1 along the flow to its last line, each column on the way at its
// mean bed level plus t; the walk is kept in m.sed.RegionPath.
void mainFlowPath(Model& m, double t);
// The side neighbours of column (i, j) (F 423 > 1: the diagonal ones too)
// raised to at least 0.8 t above the mean bed level zc of (i, j).
void raiseAroundColumn(Model& m, int i, int j, double zc, double t);
// F 407 = 1: the cross-sections of supercritical path columns raised to the
// depth the Froude number asks for.
void froudeSectionLevels(Model& m);
// F 351 = 2: BpathDepthMargin of the path columns, T less the water depth.
void pathDepthMargins(Model& m, int T);

}  // namespace nivra
