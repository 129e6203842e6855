#pragma once
// Grid generation and geometry: blocks, unstructured grid, geometry, bed levels.
#include "model/model.h"

namespace nivra {

int Unstructure(Model& m);
int metric(Model& m);
int rebuildColumnTables(Model& m);
int bedinter(Model& m);

}  // namespace nivra
