#pragma once
// Helpers for tests that build a grid and check it without the geometry step.
#include "model/model.h"

namespace nivra::test {

// The direction codes the geometry step gives the surfaces (a surface on the
// east, north or top side of a cell has it as Fcell1), so that the checks
// can run without it.
void setDirectionCodes(Model& m);
// Both consistency checks over the whole grid report nothing.
void expectConsistent(Model& m);

}  // namespace nivra::test
