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

}  // namespace nivra
