#pragma once
// Sediment transport and morphology: the sediment time loop and its steps.
#include <functional>

namespace nivra {

struct Model;

int morphology_tsc(Model& m);
int slideMovement(Model& m);
int computeGroundwater(Model& m);
int elasticStress(Model& m);
int computeSlideLocation(Model& m);
// Time step of the slide block: the first call's TimeStep, a tenth of it
// while FirstCell lies beyond block 1.
int limitTimeStepForBlock(Model& m);
int computeF94Parameters(Model& m);

// ---- sediment at the boundaries and at the bed ----
// Each returns 0, or a negative result when the step could not be taken.
// Inflow sediment of a run with one size: adds to Cap and Csource.
int inflowConcOneSize(Model& m);
// Inflow sediment of size s (1..NoSizes): adds to Cap_size[s], Csource_size[s].
int inflowConcSizes(Model& m, int s);
// Water leaving through the outflow groups at the bottom cells (F 37 = 1):
// adds to Bsizework2[s] (and BgroupFlow for s = 1).
int addBedCellOutflow(Model& m, int s);
// Bed concentration of every size by the van Rijn family (F 10 letter R).
int concRijn(Model& m);
// Bed concentration by the transport formula of the F 10 letter A, E, I, M, S or Y.
int sedimentFormulas(Model& m);

// ---- bed-layer stack of a column (bed_layers.cpp) ----
// Layer 0 is the lowest; Bnolayers[b] is the index of the top (active)
// layer. BSedDistrib[l][0][b] is the bulk thickness of layer l (m),
// BSedDistrib[l][s][b] the volume fraction of size s in its solids and
// Bsolidfraction[l][b] its solid volume per bulk volume. Every operation
// touches only column b (and appends to the log), so the fraction update
// may call them for different columns from the threads of one loop.

// Most sediment sizes the layer operations hold in their local tables.
inline constexpr int MaxBedLayerSizes = 49;
// Unit thickness of the bed layers: F 106 when above 0, otherwise the
// largest grain diameter of the run (never below 0).
double unitLayerThickness(const Model& m);
// Moves the bulk thickness d from layer `from` into layer `to`, mixing by
// solid volume; `from` keeps its composition and packing.
void moveLayerThickness(Model& m, double d, int from, int to, int b);
// Changes the solid volume of size s in layer l by e (< 0 removes); returns
// the part of a removal the layer cannot supply (<= 0).
double erodeLayer(Model& m, int b, int l, int s, double e);
// Merges layer l (at least 1) into layer l - 1, mixing by thickness, and
// closes the gap under the top.
void mergeLayer(Model& m, int b, int l);
// The upper layer k >= 1 of the pair (k - 1, k) to merge: the top when the
// layer under it is thinner than 1.5 unit thicknesses, else the pair with
// the smallest sum of fraction differences, the lowest on ties.
int findSimilarLayers(const Model& m, int b);
// Splits one unit thickness off the uppermost layer thicker than three
// unit thicknesses while the top index is below NoLayers; the layers above
// it move up with their packing.
void addLayer(Model& m, int b);
// Lays the step's deposit (dz > 0) on the stack or erodes it (dz < 0) from
// the per-size bulk changes in Bslide; a per-size removal the bed cannot
// supply is left in Bsizework4. Checks and logs the two upper layers.
void ChangeLayers(Model& m, int b, double dz);

// ---- the bed under every column: start of the layer stack ----
// Layer 0 is the lowest, Bnolayers[b] the index of the top layer.
// Gives every column of the ordinary blocks its stack at the start of a
// sediment run: fresh from the sediment thickness of the grid (bed minus
// non-erodible level), or as read from fracres/alldata and checked against
// the grid (F 310). u is the unit thickness of the top layer. Ends the run
// with -45 (fracres top layer thicker than u), -44 (negative layer 1) or
// -8 (read stack and grid differ by more than 10 % with F 310 = 0).
void initialBedLayers(Model& m, double u);
// F 30 value 1 = 2: layer 1 of every column is emptied (thickness and fractions).
void emptyBedLayerOne(Model& m);

// ---- top-bed sums and bed-cell movement ----
// Per size s = 1..NoSizes of column b, the solids in the top -z metres of
// the stack as a mass in water-density units (kg): 1000 A_b sum phi t f.
// mass holds NoSizes + 1 values; all 0 when z > 0 (the bed has risen).
void sumTopBedMass(Model& m, int b, double* mass, double z);
// The same walk without solid fraction and area: bulk volume per unit area (m).
void sumTopBedVolume(Model& m, int b, double* volume, double z);
// Deposition minus erosion of every size over the time step as bulk bed of
// the top layer: Bslide[s][b], Bedmove[b], and the mass added to
// sed.IterBedChangeMass. A column without a bottom cell is left as it is.
void computeBedCellMove(Model& m, int b);

// ---- cohesion of the bed layers (F 385) ----
// Fills Bcohesion: the default everywhere (mode 4: 0 on wet columns), then
// for mode 2 the file "cohesion". 0, or -20 when mode 2 finds no file.
int readCohesion(Model& m);

// ---- helpers of the sediment time loop (time_loop_helpers.cpp) ----
// The ranges and active blocks of flow pass p: the whole grid (less an
// extra slide block) without G 25, else the blocks of pass p (FirstCell 0
// when no block has it).
void selectBlockRanges(Model& m, int p);
// F 350: the time step from the discharge of group 1; kept while group 1
// carries no water.
void adaptTimeStep(Model& m);
// F 404: bed movement summed (value 5) or averaged into row 5 of BedIJ and
// the angle between bottom and surface velocity averaged into row 6.
void accumulateBedMove(Model& m);
// F 236 = 3: the slide moves the bed, the grid is regenerated, the slide
// block gets its velocities and the water surface follows. 0 or negative.
int regridAfterSlide(Model& m);
// F 413: the face fluxes of each cross-section of block 1 scaled to the
// discharge of group 1.
void scaleInflowByWettedArea(Model& m);
// F 414: bed movement of a column whose layers stand more than two unit
// thicknesses off the grid bed moved to the best neighbour.
void checkBedSteps(Model& m);

// ---- suspended-sediment concentration iterations (concentration_iterations.cpp) ----
// The solvers the drivers call: perSize(m, s) on row s of Cconc with the
// per-size tables (solver2), oneSize(m) on the shared ones (solver); Cf
// points at the row being solved. Tests put doubles in their place.
struct ConcentrationSolvers {
  std::function<void(Model&, int)> perSize;
  std::function<void(Model&)> oneSize;
};
ConcentrationSolvers realConcentrationSolvers();
// The drivers with the given solvers (the plain forms below use the real ones).
int sedimentIterTSCWith(Model& m, const ConcentrationSolvers& solve);
int sedimentIterTSCOneSizeWith(Model& m, const ConcentrationSolvers& solve);
int bedConcIterWith(Model& m, const ConcentrationSolvers& solve);
int bedConcIterOneSizeWith(Model& m, const ConcentrationSolvers& solve);
int sedimentIterFractionsWith(Model& m, const ConcentrationSolvers& solve);
// Bed material of size s that column b can give in a step (kg, water
// density): layer 1 (one size: its thickness), averaged over the neighbour
// columns by F 160, with the deeper layers the shear reaches (NoLayers > 2).
double availableBedMaterial(const Model& m, int b, int s);
// Inflow into the bottom cell of column b from its neighbours at the present
// concentrations of size s, plus the saved bed-cell source Bsizework1.
double neighbourInflow(const Model& m, int b, int c, int s);
// Adds to sum the coefficient times the value C of every cell of a side of
// cell c that has several neighbour cells (nested grids).
void addNestedNeighbours(const Model& m, const double* C, int c, double& sum);
// Sediment mode 1: the concentration imposed on the bottom cell of column b,
// between the value of a bed that only takes sediment and the capped erosion.
double imposedBedConcentration(const Model& m, int b, int s);
// Sediment mode 2: the capped erosion flux of size s at column b (kg/s).
double erosionFlux(const Model& m, int b, int s);
// Sediment mode 3: the same with the mass ms of the size in reach of the
// mixing depth and r = 1 / (sum of the masses in reach).
double erosionFluxInReach(const Model& m, int b, int s, double ms, double r);
// Whether the bed-slope transfer runs in iteration `it` of N for F 78 mode
// `mode`, with the modes the driver honours.
bool bedSlopeTransferDue(int mode, int it, int N, bool mode1, bool mode3);
// Moves size s between neighbouring bottom cells across the flow, toward
// the downslope side, as sources of the concentration equations.
void bedSlopeTransfer(Model& m, int s);

// ---- bed-layer fraction updates (bed_fraction_updates.cpp) ----
// The per-column work of the full-stack update (sediment mode 3).
void morphology3_cell(Model& m, int b, double u);

// ---- steps of the sediment stage ----
// Each returns 0, or a negative result when the step could not be taken.
// Concentration iterations of the suspended sediment.
int sedimentIterTSC(Model& m);
int sedimentIterTSCOneSize(Model& m);
int bedConcIter(Model& m);
int bedConcIterOneSize(Model& m);
int sedimentIterFractions(Model& m);
// Fraction updates of the bed layers with the unit thickness u.
int TSC1(Model& m, double u);
int morphology1_fractions(Model& m, double u);
int morphology2_fractions(Model& m, double u);
int morphology3_fractions(Model& m, double u);
// Bed change with grid update (bedchangeRegrid: 0 in the first time step, 1 later).
int bedchange(Model& m);
int bedchangeTimed(Model& m);
int bedchangeSimple(Model& m);
int bedchangeRegrid(Model& m, int later);
// Dredging, dune model and braiding index.
int dredgeBed(Model& m);
int duneModel(Model& m);
int braidingIndex(Model& m);

}  // namespace nivra
