#pragma once
// The k-epsilon model away from the walls: the eddy viscosities and the
// production and dissipation of k and epsilon.

namespace nivra {

struct Model;

// ---- eddy viscosity and turbulence sources (eddy_viscosity.cpp, turbulence_sources.cpp) ----
// Eddy viscosities Cgamma and Cgammaz (1000 x the kinematic values) of the
// turbulence model of F 24 with wind, stratification, bed-form, roughness
// and slide terms. A water column is the work of the call whose range holds
// its bed cell: that call treats every cell of the column, also those after
// `lastCell`, and a piece of the computation range (FirstCell..LastCell)
// leaves the cells of a column begun in an earlier piece to that piece.
void EddyViscosity(Model& m, int firstCell, int lastCell);
// Cgamma from the local strain and rotation rates (turbulence model 17).
void eddyViscosityFromStrain(Model& m, int firstCell, int lastCell);

// Production and dissipation of k (Equation 5) and epsilon (6): assigns
// Cap and Csource of cells first..last.
void turbulenceSources(Model& m, int firstCell, int lastCell);

}  // namespace nivra
