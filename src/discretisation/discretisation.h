#pragma once
// Discretisation of the flow equations: face fluxes and coefficients.
namespace nivra {

struct Model;

// Recomputes the face fluxes of surfaces firstSurface..lastSurface from the
// velocity, pressure and CinvAp fields by Rhie-Chow interpolation.
int RhieChowFluxes(Model& m, int firstSurface, int lastSurface);

}  // namespace nivra
