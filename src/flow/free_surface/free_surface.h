#pragma once
// The free surface of the three-dimensional grid: the reference level, the
// new water levels of the grid points and the regeneration of the grid
// under them. Used by the water-flow drivers and by the groundwater
// computation of the sediments.
#include "flow/free_surface/surface_corners.h"
#include "flow/free_surface/water_level_equations.h"

namespace nivra {

struct Model;
struct MeshView;

// ---- one move of the water surface (surface_computation.cpp) ----
// Fixes the reference level, computes the new levels with the algorithm F 36
// selects (on its own route, or through SurfaceUpdateDispatch when F 323 > 0)
// and regenerates the grid under them. 0; a negative result when a step
// this build lacks was asked for. A reference pressure that is not a number
// halts at pause point 311 (a run without a window ends there with exit
// code 1); after Go, and when no reference cell exists ("Error 9" in the
// log), the call moves no level and leaves the grid as it stands (0).
int surfaceComputation(Model& m);

// ---- dispatch and grid update (surface_dispatch.cpp) ----
// The new levels by F 36 through the shared level routines, then
// UpdateGridAfterSurface. 0, or negative as surfaceComputation.
int SurfaceUpdateDispatch(Model& m);
// Post-processing of the new levels, the old values kept, the grid
// regenerated under the new surface (geometry, column tables, face fluxes,
// coarse multigrid levels), GridUpdated := 1. 0, or negative when a step of
// the regeneration is missing from this build.
int UpdateGridAfterSurface(Model& m);
// The grid regenerated under the new levels (the program's regeneration
// sequence after a surface move), the result files of P 15, GridUpdated :=
// 1. 0, or negative when a step of the sequence is missing from this build;
// a grid that cannot be generated ends the run (exit 1).
int regenerateUnderSurface(Model& m);
// Water volume (m3) of the blocks that take part in the surface computation.
double surfaceBlockLoop(Model& m);

// ---- diagnostics (surface_diagnostics.cpp) ----
// Checks a solved two-dimensional water-level equation and writes strange
// columns and the averages to "boogie"; `location` names the caller.
void LogSurfaceAlgorithm(Model& m, int location);

// ---- reference and levels (surface_reference.cpp, surface_levels.cpp) ----
// Fixes ZRef, PRef (and ZRef2, PRef2) before a surface update from the
// reference column (iPres, jPres), its substitute over the middle of the
// outflow group (G 6 #3) once that column has dried up, the second
// reference column or inflow group, F 416 and the "timei" levels. Returns
// the top cell of the reference column (or of its substitute).
// A dry reference column with no outflow group named halts at pause point
// 11 (a run without a window ends there with exit code 1); after Go the
// result is 0 and nothing was renewed: the caller must then move no level
// and must not take cell 0 (or a bottom cell found through it) as the
// reference cell; the surface and the grid stay as they stand. With an outflow group named and no substitute
// either, "alldata" is written and the run ends with -5. F 36 = 3 never
// stops here (its reference is the grid's own level at the column); it
// may then return 0, and PRef keeps its value.
int surfaceReferenceUpdate(Model& m);
// F 36 = 0 and 2 on the dispatch route: every grid point's level moved by
// the difference between its corner pressures and the reference pressure.
// Moves nothing while ZRef is unset or ZRef, PRef are not numbers.
void levelFromPressureField(Model& m);
// F 36 = 0, 1, 2 and above 10 on surfaceComputation's own route (one
// reference, two references, or the F 143 averaged top pressures). `R`,
// `R2`: the bottom cells of the reference columns (0 = none). With R = 0,
// or the reference unset or not a number, no level moves.
void surfaceLevelsFromPressure(Model& m, int R, int R2);
// What the solution Cf of a water-level equation holds: the change of each
// column's level, or the new level itself.
enum class SolvedAs { Changes, Levels };
// Applies the solution Cf of a two-dimensional water-level equation (one
// value per column at its bottom cell) to the grid points: changes are
// relaxed by G 6 and added, levels taken (both damped when falling, by
// F 346). Solved levels that agree with the summed cell heights leave the
// surface as it stands. With F 369 = 1 a level that is not a number or
// lies below -1000 m or above 10000 m halts at pause point 40 (a run
// without a window ends with exit code 1); after Go the point is laid dry
// at its bed level.
void surfaceUpdate(Model& m, SolvedAs solved);
// The same with Cf as the dispatch's equations leave it: the new levels
// for F 36 = 9, the changes otherwise.
void surfaceUpdate(Model& m);

// ---- column values (column_averages.cpp) ----
// For the columns first..last: depth (Bdepth), depth-averaged speed and
// Froude number (Bfroude), the warp of the bed (Bdebug), and where they
// exist the level floor of the surface field (F 351 = 1 with F 36 = 7 or
// 9) and the mean column pressure (F 233 = 6 or 7).
void computeColumnAverages(Model& m, int first, int last);
// The same for the columns of every block that is no coarse level: the
// columns of joined blocks are one river's, and a step that compares a
// column with its neighbours across a join reads theirs.
void computeColumnAveragesOfBlocks(Model& m);
// The water surface of every block that takes part relaxed towards the mean
// of its neighbours (F 154: mode value 1, factor value 2).
void smoothSurfaceLevels(Model& m);

// ---- surface option 50 (surface_option50.cpp, froude_level_coefficients.cpp) ----
// Weight 0..1 of the level change of the column of cell c at grid point
// (i, j): in slow flow the points upstream of the column, in fast flow those
// downstream of it, an even share at Froude number 1.
double flowAngleWeight(const Model& m, int c, int i, int j);
// F 36 = 50, every F 105 outer iterations: the accumulated level changes of
// the columns carried to the grid points, the surface smoothed, the grid
// regenerated. 0, or negative when a step of the regeneration is missing.
int updateSurfaceOption50(Model& m);
// Neighbour weight of one side of a column: F the flow entering through
// it (l/s), Fr the column's Froude number.
double levelNeighbourCoefficient(double F, double Fr);
// Level change (m) of column b in one time step from a flow F (l/s) into it.
double fluxToLevelChange(const Model& m, int b, double F);
// F 36 = 50, once per outer iteration: the level change of every column of
// block 1 from the flow into its top cell added to its accumulator, and the
// coefficients of a depth-averaged level equation at its bottom cell. 0.
int froudeLevelCoeff(Model& m);

// ---- algorithms of their own (surface_algorithms.cpp) ----
// F 36 = 5 and 6: the net horizontal inflow of each column drives an upwind
// level equation (solved as the continuity equation); every grid point of
// the structured range moves by the mean change of its columns.
void surfaceAlgorithm56(Model& m);
// F 36 = 7 with F 282: the solved level changes Cf applied to the grid
// points, weighted by how much each column's flow points at the point.
void surfaceAlgorithm7Finish(Model& m);
// F 36 = 7 with F 229: 1 raises the levels at open sides where the flow
// leaves the wet area; 2 lifts nearly dry columns of a channel one column
// wide to the dry depth.
void surfaceAlgorithm7Step(Model& m);
// F 36 = 10 (surface_algorithm10.cpp): every column takes the solved value
// of the neighbour its flow runs to, starting from `zRef` held at the
// reference column; a supercritical column is held at its bed plus the
// critical depth of its discharge. The grid points move, relaxed by G 6
// #4, towards the mean of that value plus the pressure head of their
// columns.
int surfaceAlgorithm10(Model& m, double zRef);

// ---- options of the level update (surface_level_options.cpp) ----
// G 28: the bottom cell of every column of each outflow zone fixed in the
// level equation (F 36 = 9) at h0 + (Q / a)^(1 / b), Q the discharge across
// the zone: in i for a line of columns along j or a single column, in j for
// a row along i (the base level h0 when the water flows back).
void outflowRatingCurve(Model& m);
// F 271 = 3 (4): the solved level change Cf of each column kept (averaged)
// in its accumulator Bwork5a0.
void copyInflowZoneValues(Model& m);
// The open sides of the outflow group's top columns at the reference level.
void setDryOutflowLevels(Model& m);
// F 187: 1 the outer edges of the wet area take the levels one line inside;
// -1 the open sides of group 1's inflow columns kept wet; n >= 2 the open
// sides of the outflow group (G 6) at zref and n lines inwards at least there.
void blockSurfaceAdjust(Model& m, double zref);
// F 379 = 1: grid points of shallow, still columns held half the dry depth
// above their bed.
void limitShallowColumns(Model& m);
// F 128: -1 every pressure 0; 2 the columns upstream of a supercritical face
// held at least at the pressure of the level over the face's bed.
void gridUpdatePressureOption(Model& m);

// ---- shared steps of the surface computation (surface_dispatch.cpp) ----
// The water level of grid point (i, j); 0 outside the structured arrays.
double pointWaterLevel(const Model& m, int i, int j);
// f(i, j) for every cell column (i, j) of the blocks that take part, block
// by block, i outer and j inner (M is the Model, const or not).
template <class M, class F>
void forSurfaceColumns(M& m, F&& f) {
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    if (!blockTakesPart(m, b)) continue;
    const auto& blk = m.grid.blocks[b];
    for (int i = blk.istart; i <= blk.iend; ++i)
      for (int j = blk.jstart; j <= blk.jend; ++j) f(i, j);
  }
}
// F 36 = 3: every water level of the ordinary blocks (grid points
// istart-1..iend, jstart-1..jend) moved by ZRef minus the level of the
// reference column, and the copy above it set alike. `dispatchRules`: the
// blocks with the extra flag are left out, and F 236 non-zero sets every
// level to ZRef instead of shifting it.
void shiftLevelsToReference(Model& m, bool dispatchRules);
// F 36 = 10: the levels carried from ZRef less the pressure head of the
// bottom cell of the reference column (ZRef itself is not changed).
int referencePressureLevels(Model& m);
// F 381: the water levels of block 1 kept within [F 381 #1, F 381 #2]
// (the copies above them stay).
void clampBlockOneLevels(Model& m);

// ---- the column-wise update (surface_tfs.cpp, surface_tfs_edges.cpp, surface_slope_limiters.cpp) ----
// Moves the water surface of block `block` column by column from the flow
// in each column's top cell (F 36 = 1, 11..19; block 2 the slide block),
// limits and smooths it, and regenerates the grid under it. 0, or negative
// when a step of the regeneration is missing from this build.
int surface_tfs(Model& m, int block);
// F 236 = 3: the mean level change of each slide zone (SlideZoneMeanChange,
// the sum over the zone's columns of the extra block divided by its
// SlideCenter count), which the column-wise update takes off every column
// of the zone. Nothing without listed zones; listed zones without an extra
// block end the run (-99, with a message).
void tfsBlockSurface(Model& m);
// Weights of the four corners of a column in its level change.
struct TfsCornerWeights {
  double ne = 0.0, se = 0.0, nw = 0.0, sw = 0.0;
};
// Base weight of every corner by F 179 value 2 (1 1/Fr, 2 one, 3 1/Fr^2, 4
// 1/sqrt(Fr), else none).
double tfsBaseWeight(int option, double Fr);
// Upwind weights from the flow's projections a (on the south-west to
// north-east diagonal) and b (north-west to south-east) of the column's
// bottom face: in slow flow (Fr < 1) the upstream corners, in fast flow the
// downstream ones, each with w0 added; normalised to a sum of 1.
TfsCornerWeights tfsUpwindWeights(double a, double b, double Fr, double w0);
// The weights of the corners on a side where cell `links` has no neighbour
// doubled (south, north, west, east in turn).
void tfsEdgeDoubling(const MeshView& v, int links, TfsCornerWeights& w);
// The levels of the time series at the outflow and inflow edges of the
// discharge groups; the outflow level L2 in force, -1 without a series.
double tfsTimeSeriesLevels(Model& m);
// F 353: the grid points at the groups' top-cell edges extrapolated from
// the levels inside with the friction slope (L2 from the time series).
void tfsEdgeExtrapolation(Model& m, double L2);
// F 403 value 2: the outflow edge points at least that deep.
void tfsMinimumOutflowDepth(Model& m);
// The slope limiters of the column-wise update on the grid points of block
// k: the variant F 178 (1 friction cap, 2 drop limit along i, 3 clamp to the
// neighbours' mean, 4 and 5 asymmetric clamp, 6 alternating clamp along i),
// then the upstream rise limit of F 361 = 1.
void tfsSurfaceSlopes(Model& m, int k);

}  // namespace nivra
