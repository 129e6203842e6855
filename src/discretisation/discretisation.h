#pragma once
// Discretisation of the flow equations: face fluxes and coefficients, the
// terms of every equation and the corrections of SIMPLE. The sub-folders
// are layers, from the equation set at the bottom to the kernels of the
// coupled solver on top; each has one header that declares what other
// folders may call, and a caller includes the one it needs. This header
// includes them all, for a caller that takes the whole subsystem (the
// tests).
//
// The kernels below work on a range of cells or surfaces, given by its
// first and last number (a range with first > last does nothing in its
// loop). They are safe to run on disjoint pieces of a range in parallel;
// the steps that act on the whole grid or the whole cell range are split
// off, so that a caller that runs the pieces in parallel runs those steps
// once after the pieces have joined. A caller that passes the whole range
// in one call uses the plain names and gets every step.
#include "discretisation/equation/equation.h"
#include "discretisation/convection/convection.h"
#include "discretisation/walls/walls.h"
#include "discretisation/turbulence/turbulence.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/pressure/pressure.h"
#include "discretisation/slide/slide.h"
#include "discretisation/coupled/coupled.h"
