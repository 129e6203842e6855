#pragma once
// Water quality: transport and reactions of the water-quality components.
#include <functional>

namespace nivra {

struct Model;

// The water-quality components on the flow field there is (computed, read
// or, without one, initialised): one steady computation from the present
// values, or iterGlobalMax time steps from zero concentrations; every
// component solved with its sources in each of InnerIterations passes.
// 0, or negative when a reaction type this build lacks was asked for.
int solveComponents(Model& m);
// The same with the equation solver given (called twice per component and
// pass; the program's own is `solver`).
using EquationSolver = std::function<void(Model&)>;
int solveComponentsWith(Model& m, const EquationSolver& solve);

// One pass of every component inside an outer iteration of the
// two-dimensional/hydrostatic driver, on the flow of that iteration.
int solveComponentsStep(Model& m);

// The sources of component Equation - 8 added to the assembled equation:
// the point loads of its surface-source areas, the inflow concentrations
// of the inflow groups (with the group and by M data sets), and its
// reactions (Q records) in their fixed order. Inflows also add to Cap. 0,
// or NotAvailable (nothing added) when the component has a reaction type
// this build lacks.
int componentSources(Model& m);

}  // namespace nivra
