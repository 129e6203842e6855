#pragma once
// Side models of a sediment run: prescribed dredging ("bagger"), the dune
// survey of one grid line and the braiding index with the thalweg.
namespace nivra {

struct Model;

// ---- dredging ----
// Reads "bagger" into the dredging plan (operations, areas, target levels
// in DredgeIJ) and starts "bag_res". A faulty file ends the run with its
// data set's message before anything is dredged.
void readDredgingPlan(Model& m);

// ---- steps of the sediment time loop ----
// Dredging, dune model and braiding index: each 0, or a negative result
// when the step could not be taken.
int dredgeBed(Model& m);
int duneModel(Model& m);
int braidingIndex(Model& m);

}  // namespace nivra
