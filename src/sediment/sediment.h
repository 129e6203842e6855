#pragma once
// Sediment transport and morphology: the sediment time loop and its steps.
namespace nivra {

struct Model;

int morphology_tsc(Model& m);
int slideMovement(Model& m);
int computeGroundwater(Model& m);
int concRijn(Model& m);
int elasticStress(Model& m);
int computeSlideLocation(Model& m);
// Time step of the slide block: the first call's TimeStep, a tenth of it
// while FirstCell lies beyond block 1.
int limitTimeStepForBlock(Model& m);
int computeF94Parameters(Model& m);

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

}  // namespace nivra
