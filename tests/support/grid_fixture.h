#pragma once
// Helpers for tests that build a grid and check it, with or without the
// geometry step.
#include <array>

#include "model/model.h"

namespace nivra::test {

// The direction codes the geometry step gives the surfaces (a surface on the
// east, north or top side of a cell has it as Fcell1), so that the checks
// can run without it.
void setDirectionCodes(Model& m);
// Both consistency checks over the whole grid report nothing.
void expectConsistent(Model& m);

// After the geometry step: the outward area vector of side `side` (1..6) of
// cell c. Area vectors point from Fcell1 to Fcell2, so a cell's east, north
// and top faces point out of it and its south, west and bottom faces into it.
std::array<double, 3> outwardArea(const Model& m, int side, int c);
// The first cell whose six outward area vectors do not add up to nothing
// (to less than 1e-12 of the sum of their sizes): its faces leave a gap. 0 when
// every cell is closed.
int firstOpenCell(const Model& m);

}  // namespace nivra::test
