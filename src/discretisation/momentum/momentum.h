#pragma once
// The momentum equations: the pressure-gradient source, the source and
// boundary terms, the time derivative and the velocity step of SIMPLE that
// assembles and solves U, V and W.
#include <functional>

namespace nivra {

struct Model;

// ==== momentum equations: pressure gradient, sources, transient terms, velocity step ====
// (pressure_gradient_source.cpp, pressure_gradient_columns.cpp, momentum_sources.cpp,
//  momentum_drag.cpp, transient_terms.cpp, velocity_step.cpp)

// ---- pressure-gradient source ----
// Subtracts the pressure force of the velocity equation in hand (Equation
// 1 U, 2 V, 3 W; nothing for any other) from Csource of cells first..last,
// by the variant of F 114, read at each call (a caller may set it for one
// call). Writes only Csource of the range: safe in pieces.
void PressureGradientSource(Model& m, int firstCell, int lastCell);
// The forms of F 114 = 6, 9 and 10 for cell c: the force that is subtracted
// from its Csource in the equation e (0 for e outside 1..3). The lateral
// differences compare the pressures of the neighbouring water columns at
// the centre level of c.
double pressureDifferenceVertical(const Model& m, int e, int c);
double pressureDifferenceSloped(const Model& m, int e, int c);
double pressureDifferenceF355(const Model& m, int e, int c);

// ---- momentum sources and boundary terms (after the wall laws and the
// pressure gradient, before the transient terms and the neighbour sum) ----
// Boundary conditions, vegetation, gravity, nested elements, wind,
// density and buoyancy, rotation, deferred correction, local relaxations
// and drag of the equation in hand over FirstCell..LastCell. The water-flow
// services (setBoundaryConditions, ReadVegdata, WindDrag) are reached
// through m.services. 0, or the first negative result of a service or step
// this build lacks (the terms after it are still added). Outside parallel
// regions only.
// The pseudo-velocity pass of the F 171 variants takes the terms without
// the sediment buoyancy, the deferred correction and the half relaxations
// of triangular and flat-bed cells.
enum class MomentumTerms { VelocityStep, PseudoVelocity };
int MomentumSourcesAndBCs(Model& m, MomentumTerms terms = MomentumTerms::VelocityStep);
// Gravity of equation e over cells first..last: the surface slope of U and
// V (F 135) on whole columns below the top cells of the range, the weight
// of the water in W by F 181, or instead the weight of a sliding block
// (F 236, over the cells of block 1 or 2 whatever the range).
void gravitySources(Model& m, int e, int firstCell, int lastCell);
// The rotation source of F 51 / F 80 on U and V over FirstCell..LastCell.
void momentumSourceF51(Model& m);
// The weight of the suspended sediment (row 0 of Cconc) in W over
// FirstCell..LastCell (F 18, F 11).
void sedimentBuoyancy(Model& m);
// Drag between a shallow column of block 1 and its east or north neighbour
// (F 341), on every cell of both columns.
void ShallowInterfaceDrag(Model& m);
// The drag zones of G 22 on every cell of their columns, inside or outside
// the range.
void dragZoneSource(Model& m);
// A cell of first..last with fewer than three lateral neighbours takes at
// least each neighbour's Cap scaled by the ratio of the half heights
// (F 382), the cells in increasing order.
void limitCoeffFewNeighbours(Model& m, int firstCell, int lastCell);

// ---- transient terms ----
// Time-derivative terms of the equation in hand for cells first..last
// (a = 1000 Vol / Δt): first order, two old levels (F 208) or theta
// weighting (F 61); the pseudo time step (F 292), the triangular-cell
// treatments (F 235 = 1, 21) and the edge-row amplification of block 1
// (F 415). Nothing in a steady run (no old values behind Cf_old). A θ of 1
// leaves out the explicit neighbour share instead of dividing by 1 - θ.
// Writes only cells of the range: safe in pieces.
void TransientTerms(Model& m, int firstCell, int lastCell);

// ---- the velocity step of SIMPLE ----
// Assembles and solves U, V and W (W not with F 69 value 4) over the
// computation range for inner iteration `inner` (1 for the first); leaves
// CinvAp (and CinvAp2 with F 171 = 1) of the U equation, MaxResidual 1..3,
// Equation and the aliases at the last equation, and VelocitiesSolved set.
// Serially, or in F 206 pieces by the G 50 switches (velocity_step.cpp
// lists where the two forms differ). A centre coefficient of U outside
// [1e-30, 1e20] ends the computation with its stencil dump. 0, the first
// negative result of a step this build lacks, or -1 without velocity arrays.
//
// A driver adds its own steps through `additions`: `pressureTerms` takes the
// place of the pressure-gradient source (serially over the whole range,
// in the parallel form per piece, where it must write only the piece's
// cells); `afterSolve` runs after each equation is solved and blended, with
// Cf at that equation's velocities.
struct VelocityStepAdditions {
  std::function<void(Model&, int firstCell, int lastCell)> pressureTerms;
  std::function<void(Model&)> afterSolve;
};
int SimpleVelocities(Model& m, int inner, const VelocityStepAdditions& additions = {});
// Keeps the pressure-gradient variant in force (F 114, `PressureGradientMode`)
// and gives it back when the scope ends, however it ends: for steps that
// switch the variant for a block or a slide.
struct KeepPressureGradientMode {
  explicit KeepPressureGradientMode(int& mode) : mode_(mode), kept_(mode) {}
  ~KeepPressureGradientMode() { mode_ = kept_; }
  KeepPressureGradientMode(const KeepPressureGradientMode&) = delete;
  KeepPressureGradientMode& operator=(const KeepPressureGradientMode&) = delete;

 private:
  int& mode_;
  int kept_;
};

// ---- triangular cells, density layering and nested blocks (each returns 0) ----
// Paired face fluxes of the triangular cells of first..last (F 235 8..23).
int averagePairedFaceFluxes(Model& m, int firstCell, int lastCell);
// Interpolation of the nested elements into the equation in hand.
int nestedBlockInterfaces(Model& m);
// Baroclinic pressure of a temperature layering (F 67 = 1).
int densityPressureSource(Model& m);
// Coupling of nested blocks: sources before the solve (F 261 11..19) and
// relaxation after it (F 261 1..9).
int blockInterfaceSources(Model& m);
int blockInterfaceRelax(Model& m);

}  // namespace nivra
