#pragma once
// The bed layers after the concentrations of a time step: the exchange at
// the bed of every water column turned into a bed-level change (Bedmove)
// and into new thicknesses and grain-size fractions of the layers.
namespace nivra {

struct Model;

// The per-column work of the full-stack update (sediment mode 3).
void morphology3_cell(Model& m, int b, double u);
// Fraction updates of the bed layers with the unit thickness u: steps of
// the sediment stage, each 0 or a negative result when it could not be taken.
int TSC1(Model& m, double u);
int morphology1_fractions(Model& m, double u);
int morphology2_fractions(Model& m, double u);
int morphology3_fractions(Model& m, double u);

}  // namespace nivra
