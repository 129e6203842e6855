#pragma once
// The bed under the water columns: the stack of sediment layers of every
// column, the stack a run starts with, the sediment within reach of the
// water at the top of a stack, and the cohesion of the layers.
namespace nivra {

struct Model;

// ---- bed-layer stack of a column (bed_layers.cpp) ----
// Layer 0 is the lowest; Bnolayers[b] is the index of the top (active)
// layer. BSedDistrib[l][0][b] is the bulk thickness of layer l (m),
// BSedDistrib[l][s][b] the volume fraction of size s in its solids and
// Bsolidfraction[l][b] its solid volume per bulk volume. Every operation
// touches only column b (and appends to the log), so the fraction update
// may call them for different columns from the threads of one loop.

// Most sediment sizes the layer operations hold in their local tables.
inline constexpr int MaxBedLayerSizes = 49;
// Added to a layer thickness (or a sum of thicknesses or solid volumes)
// that divides, where it may be 0: a layer eroded to nothing.
inline constexpr double ThicknessGuard = 1e-30;
// Unit thickness of the bed layers: F 106 when above 0, otherwise the
// largest grain diameter of the run (never below 0).
double unitLayerThickness(const Model& m);
// Solid volume per bulk volume of layer l from the spread of its grading
// (F 264 -1): that of a well-sorted bed, growing with the variance of log2
// of the diameter, within the bounds of real beds.
double packingOfGrading(const Model& m, int l, int b);
// Moves the bulk thickness d from layer `from` into layer `to`, mixing by
// solid volume; `from` keeps its composition and packing.
void moveLayerThickness(Model& m, double d, int from, int to, int b);
// Changes the solid volume of size s in layer l by e (< 0 removes); returns
// the part of a removal the layer cannot supply (<= 0).
double erodeLayer(Model& m, int b, int l, int s, double e);
// Merges layer l (at least 1) into layer l - 1, mixing by solid volume, and
// closes the gap under the top. The packing is the thickness mean, so the
// merged layer holds the solids of each size of both; two empty layers keep the packing
// of the lower one (a packing of 0 would make the next erosion that mixes
// down to it divide 0 solids by 0).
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
// The packing the exchange at the bed turns the solids of a column into bulk
// bed with (Bslide, Bedmove), and the layer update back: the top layer's,
// F 26 where the top layer row holds none.
double exchangePacking(const Model& m, int b);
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
