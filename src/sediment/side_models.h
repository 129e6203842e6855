#pragma once
// Side models of a sediment run: prescribed dredging ("bagger"), the dune
// survey of one grid line and the braiding index with the thalweg; and the
// elastic stresses of the bed material under its own weight.
namespace nivra {

struct Model;

// ---- dredging ----
// Reads "bagger" into the dredging plan (operations, areas, target levels
// in DredgeIJ) and starts "bag_res". A faulty file ends the run with its
// data set's message before anything is dredged.
void readDredgingPlan(Model& m);

// ---- elastic stresses ----
// Area-weighted difference of the per-cell field f across cell c in
// direction d (1 x, 2 y, 3 vertical): a gradient times the cell volume.
double cellGradient(const Model& m, const double* f, int d, int c);
// The same difference weighted by the unit normals of the faces (d = 1, 2)
// or unweighted (d = 3).
double cellDifference(const Model& m, const double* f, int d, int c);
// Class of a stress ratio r = |(Sxx - Szz) / (Sxx + Szz)|: 0 below 0.9,
// 2 above 1.1, else 1.
int stressRatioClass(double r);

}  // namespace nivra
