#pragma once
// Water quality: transport and reactions of the water-quality components.
namespace nivra {

struct Model;

// One transport step of every component over the computation range.
int solveComponents(Model& m);
// The sources of component Equation - 8 (loads, inflow concentrations,
// time series, reactions, kinetics) added to Cap and Csource.
int componentSources(Model& m);

}  // namespace nivra
