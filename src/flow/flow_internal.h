#pragma once
// Shared by the files of the water flow, not by other subsystems: the rule
// of periodic work and the water flow's own steps that WaterSolve's table
// names (those this build does not have yet report "not available").
#include <cmath>
#include <cstddef>
#include <string>

#include "flow/flow.h"
#include "flow/free_surface.h"
#include "flow/surface_corners.h"

namespace nivra {

template <class T>
class Array;
struct MeshView;

// ---- periodic work ----
// Whether iteration n is a multiple of k: the floating-point remainder lies
// below 0.001 in absolute value. A zero k never gives a multiple.
inline bool isMultiple(double n, double k) { return k != 0.0 && std::fabs(std::fmod(n, k)) < 0.001; }

// The value at index i of a model array, or a zero value when i lies
// outside it (a diagnostic line must not read past a cell number it reports).
template <class A>
auto valueAt(const A& a, int i) -> typename A::value_type {
  return i >= 0 && static_cast<size_t>(i) < a.size() ? a[i] : typename A::value_type{};
}

// ---- lines of the iteration check and the divergence report ----
// "Iter: ..." with the six residuals of the outer iteration.
std::string residualLine(const Model& m);
// "Cont: ..." with the continuity defect, its largest cell and that cell's velocities.
std::string defectLine(const Model& m);
// The largest of MaxResidual[1..6] into resMax and its equation (0 when
// all are 0; ties keep the lower number). Residuals below 1e-90 are stored
// back as 0. A residual that is not a finite number makes the largest
// infinite: no comparison could otherwise see it, and the run would go on
// with a broken field.
int largestFlowResidual(Model& m, double& resMax);
// The summary line of P 11 (1..4) over the computation range, or nothing.
std::string summaryLine(const Model& m);

// ---- the two-dimensional drivers (depth_averaged_drivers.cpp, depth_averaged_velocity.cpp) ----
// U and then V over the computation range, with Equation 1 and the face
// coefficients set by the caller: `mode` 2 on the depth-averaged layer (the
// last block), each layer cell taking the terms of its three-dimensional
// column besides its own; 3 in the cells of the three-dimensional blocks.
// Leaves CinvAp of U, MaxResidual 1 and 2 and Equation 2. A centre
// coefficient of U below 1e-30 (or no number) solves nothing: the cell goes
// to the log, the message line says so, ErrorBreak is set. 0, or the first
// negative result of a service; -1 without velocity arrays.
int SolveVelocities2D(Model& m, int mode);
// (hydrostatic_vertical_flux.cpp) Csource of every cell of FirstCell..
// LastCell := the water its four side faces bring in (Fflux, kg/s) less
// what they take out.
void lateralDefects(Model& m);
// The vertical face fluxes and W of every column of two or more cells of
// FirstCell..LastCell from those gains, by `variant` (F 69 value 4): 0 from
// the surface down, every bottom face carrying the gains of the cells above
// it, W the mean of a cell's two vertical fluxes; 1 the same from the bed
// up; 2 W of each cell from its own gain and the faces between cells from
// the mean W; 3 as 2, under-relaxed (0.8 of the old values kept); 4 as 0
// after the column's net gain is taken off its cells in proportion to their
// heights. Any other variant changes nothing.
void verticalFluxFromLateralDefects(Model& m, int variant);

// ---- steps of one inner iteration of WaterSolve ----
int waterSolveVelocities(Model& m, const InnerIteration& inner);        // U, V, W
int waterSolvePressure(Model& m, const InnerIteration& inner);          // pressure correction
int waterSolveTurbulence(Model& m, const InnerIteration& inner);        // k and epsilon
int waterSolveComponents(Model& m, const InnerIteration& inner);        // water-quality components
int pseudoVelocityPressurePass(Model& m, const InnerIteration& inner);  // F 171 = 2, 4, 5
int velocitiesFromPseudoVelocities(Model& m, const InnerIteration& inner);  // F 171 = 5
int keepVelocitiesBeforeCorrection(Model& m, const InnerIteration& inner);  // F 171 = 3
int secondPressureCorrection(Model& m, const InnerIteration& inner);    // F 171 = 3
// ---- the equations of the fast coupled driver (fast_coupled_step.cpp) ----
// U, V, W, k and epsilon of the computation range assembled into the
// five-row tables (on the neighbour coefficients of the U equation, with
// the coupled sources, wall conditions, inflow, storage and relaxation),
// measured by ResidualsFast, solved by the coupled point iteration and
// copied back; k and epsilon kept above their floors; CinvAp holds the
// U row's inverse centre coefficient. 0; -1 (with a line in the log) when
// the tables do not hold the grid.
int coupledFlowEquations(Model& m);
// The pressure correction of the fast driver in inner iteration `inner`,
// solved into the array behind Cf: continuity equation, residual, the
// acceleration of K 5, the solve, pause points 3 and 4 around the
// corrections, then ContinuityDefect, DefMax and DefectCell. 0, or the
// first negative result of a step.
int fastPressureCorrection(Model& m, int inner);
// Fluxes of the faces of FirstSurface..LastSurface between two cells of
// which only one has a cell behind it (next to a boundary on one side), from
// Cxvel, Cyvel, Czvel quadratic through the three cell centres; the other
// faces keep their flux. (The pseudo-velocity pass no longer uses them: it
// forms the Rhie-Chow fluxes the rest of the iteration conserves.)
void boundaryFaceFluxes(Model& m);
// The pseudo-velocity array of component 1 (U), 2 (V) or 3 (W).
Array<double>& pseudoVelocity(Model& m, int component);
// The water (kg/s) that enters cell c through its six faces and does not
// leave it: the west, south and bottom fluxes less the east, north and top ones.
double netFaceInflow(const Model& m, int c);
// The acceleration of the pressure-correction solve by K 5 (MultigridEq[4]):
// the block correction of 1, 2 and 3, and, when `multigridAllowed`, the
// multigrid of 10, 11 and 12 (11 and 12 outside their iteration leave out
// every acceleration).
int accelerateCorrection(Model& m, int inner, bool multigridAllowed);
// F 104: a cell of first..last with at most one lateral neighbour and none
// above or below is held by a term proportional to its volume.
void isolatedCellTerms(Model& m, int first, int last);
// F 66: the velocities of a nested cell blended with those of its partner
// in the parent grid, cell after cell over the whole grid.
void blendNestedPartners(Model& m);
// ContinuityDefect (the sum of Csource over the range), DefMax and
// DefectCell (the first cell of the largest |Csource|; cell 1 and 0.0 when
// none is above 0).
void continuityStatistics(Model& m);

// ---- pressure diagnostics and limits (pressure_diagnostics.cpp) ----
// Appends to "boogie" the geometry, faces, pressures, velocities and
// residuals of triangular cell `cell` and its lateral neighbours (the cell
// with the largest continuity defect in the last inner iteration). Nothing
// for a cell outside the grid. 0; a log that cannot be opened ends the run
// with -3.
int BugtrapTrekant(Model& m, int cell, int innerIteration);
// F 183 = 1..99, right after the solve of the pressure correction: the
// stencil of every cell of the computation range whose correction exceeds
// 100000 in size or whose centre coefficient lies below 0.001 (or is not
// a number). F 183 = 1 becomes 99 at the first such cell, which the
// iteration check answers with a debug stop. 0; -3 as BugtrapTrekant,
// also when no cell is dumped.
int DebugPressureCorrection(Model& m);
// F 316 = 8: every pressure of the computation range more than 9810 Pa
// above the bottom pressure of the reference column (block 1's first i,
// j from F 317 entry 1; 0 switches it off) is set to that bottom pressure.
// Without a column there nothing changes and the log says so. 0.
int capColumnPressure(Model& m);
// F 238 = 4: every nested block's pressures shifted by the mean difference
// between its cells' parents (Cnest) and the cells themselves, so both
// grids share one pressure level. 0.
int alignNestedBlockPressure(Model& m);

// ---- time levels (water_solve.cpp) ----
// The old velocities become the second old time level (Cwork3ec, Cwork3f0,
// Cwork3f4 over the computation range), when that level is kept (a
// transient run with F 208).
void keepSecondOldVelocities(Model& m);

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

// ---- the level equations of surfaceComputation's own route (surface_own_levels.cpp) ----
// F 323 = 0: each column's level change pulled towards the head differences
// to its neighbours, the reference column `R` (a bottom cell) and the
// boundary columns of the reference outflow group (G 6 #3) held at ZRef,
// solved and applied to the grid points as changes. F 36 = 4: five
// points; 8: nine points with weights falling with the distance; 7 and 9:
// nine points with the Froude rules, F 250's group held at ZRef2, and for
// 9 every column solved on its own. 0, or NotAvailable without the corner
// arrays of the nine-point equations.
int ownLevelEquation4(Model& m, int R);
int ownLevelEquation7or9(Model& m, int R);
int ownLevelEquation8(Model& m, int R);

// ---- vegetation (vegdata_reader.cpp, vegetation.cpp) ----
// Reads "vegdata" whole, checks it, then stores its times and tables (Bveg,
// Bvegtime), the profile of every V or A table in the cells of its column
// (Cporosity, every other cell 0), the drag area choice, and VegdataRead.
// A damaged file stores nothing and ends the run: -4 (file not opened, an
// index outside the grid or the table, too many time records), -5 (U record
// not matching F 201), -6 (U record missing), -7 (C value missing), -8 (V or
// A values missing, levels not rising, wrong number of time records).
void readVegdataFile(Model& m);
// The vegetation value at height z of a table of `n` rising levels L and
// values V: V[0] below L[0], 0 above L[n-1], linear in between.
double vegetationProfile(const double* L, const double* V, int n, double z);

// ---- boundaries and free surface ----
// The face fluxes of each cross-section i = firstI..lastI scaled to the
// discharge (F 360).
int CorrectCrossSectionFlux(Model& m, int firstI, int lastI);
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
