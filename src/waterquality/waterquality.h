#pragma once
// Water quality: transport and reactions of the water-quality components.
#include <functional>

#include "model/start_fault.h"

namespace nivra {

struct Model;

// The water-quality components on the flow field there is (computed, read
// or, without one, initialised): one steady computation from the present
// values, or iterGlobalMax time steps from zero concentrations; every
// component solved with its sources in each of InnerIterations passes.
// 0, or negative when a component has no array or a step failed.
int solveComponents(Model& m);
// What ends a water-quality computation at its start, code 0 when it can
// start: time steps without the array of the values of the step before
// (-1). solveComponents logs the message and returns the code; the window
// refuses its command with it.
StartFault waterQualityStartFault(const Model& m);
// The same with the equation solver given (called twice per component and
// pass; the program's own is `solver`).
using EquationSolver = std::function<void(Model&)>;
int solveComponentsWith(Model& m, const EquationSolver& solve);

// One pass of every component inside an outer iteration of the
// two-dimensional/hydrostatic driver, on the flow of that iteration: the
// face fluxes and coefficients anew, then each component assembled over the
// driver's cell range and solved once. 0, or negative when a step failed.
int solveComponentsStep(Model& m);
// The same with the equation solver given (called twice per component).
int solveComponentsStepWith(Model& m, const EquationSolver& solve);

// The sources of component Equation - 8 added to the assembled equation:
// the point loads of its surface-source areas, the inflow concentrations
// of the inflow groups (with the group and by M data sets), and its
// reactions (Q records) in their fixed order. Inflows and imposed values
// also add to Cap. Always 0.
int componentSources(Model& m);

}  // namespace nivra
