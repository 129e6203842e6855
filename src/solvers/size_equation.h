#pragma once
// The equation of one suspended-sediment size as the concentration solvers
// see it (internal to the solvers): the lateral coefficients that every
// size shares, the centre, vertical and source coefficients of its own row
// of the per-size tables.
#include "solvers/stencil_sum.h"

namespace nivra::stencil {

// The seven-point stencil of size s over the variable behind Cf: Cae, Caw,
// Can, Cas, and row s of Cat_size, Cab_size, Cap_size and Csource_size
// (the vertical rows only when `vertical`). Never the second neighbours or
// the nested lists. Check the rows with sizeRowsReady first.
Stencil sizeStencil(Model& m, int s, bool vertical);

// Whether the per-size tables hold row s for every cell of the range (the
// vertical ones too when `vertical`); when not, the computation ends with 1
// and a line that names the solver, the size and the rows there are.
bool sizeRowsReady(Model& m, const char* solverName, int s, bool vertical);

// The pieces of the concentration solvers: F 206, one below 2 or when G 50
// element 8 is above 0.
int concentrationPieces(const Model& m);

}  // namespace nivra::stencil
