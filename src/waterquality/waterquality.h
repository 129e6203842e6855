#pragma once
// Water quality: transport and reactions of the water-quality components.
#include "model/model.h"

namespace nivra {

int solveComponents(Model& m);

}  // namespace nivra
