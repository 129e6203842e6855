#pragma once
// The sediment in the water: the inflow and outflow terms at the open
// boundaries, the equilibrium concentration at the bed (the van Rijn family
// and the transport formulas by letter) and the concentration iterations of
// the suspended sediment with the exchange at the bed.
#include <functional>

namespace nivra {

struct Model;

// ---- sediment at the boundaries and at the bed ----
// Each returns 0, or a negative result when the step could not be taken.
// Inflow sediment of a run with one size: adds to Cap and Csource.
int inflowConcOneSize(Model& m);
// Inflow sediment of size s (1..NoSizes): adds to Cap_size[s], Csource_size[s].
int inflowConcSizes(Model& m, int s);
// Water leaving through the outflow groups at the bottom cells (F 37 = 1):
// adds to Bsizework2[s] (and BgroupFlow for s = 1).
int addBedCellOutflow(Model& m, int s);
// Bed concentration of every size by the van Rijn family (F 10 letter R).
int concRijn(Model& m);
// Bed concentration by the transport formula of the F 10 letter A, E, I, M, S or Y.
int sedimentFormulas(Model& m);

// ---- suspended-sediment concentration iterations (concentration_iterations.cpp) ----
// The solvers the drivers call: perSize(m, s) on row s of Cconc with the
// per-size tables (solver2), oneSize(m) on the shared ones (solver); Cf
// points at the row being solved. Tests put doubles in their place.
struct ConcentrationSolvers {
  std::function<void(Model&, int)> perSize;
  std::function<void(Model&)> oneSize;
};
ConcentrationSolvers realConcentrationSolvers();
// The drivers with the given solvers (the plain forms below use the real ones).
int sedimentIterTSCWith(Model& m, const ConcentrationSolvers& solve);
int sedimentIterTSCOneSizeWith(Model& m, const ConcentrationSolvers& solve);
int bedConcIterWith(Model& m, const ConcentrationSolvers& solve);
int bedConcIterOneSizeWith(Model& m, const ConcentrationSolvers& solve);
int sedimentIterFractionsWith(Model& m, const ConcentrationSolvers& solve);
// Bed material of size s that column b can give in a step (kg, water
// density): layer 1 (one size: its thickness), averaged over the neighbour
// columns by F 160, with the deeper layers the shear reaches (NoLayers > 2).
double availableBedMaterial(const Model& m, int b, int s);
// Inflow into the bottom cell of column b from its neighbours at the present
// concentrations of size s, plus the saved bed-cell source Bsizework1.
double neighbourInflow(const Model& m, int b, int c, int s);
// Adds to sum the coefficient times the value C of every cell of a side of
// cell c that has several neighbour cells (nested grids).
void addNestedNeighbours(const Model& m, const double* C, int c, double& sum);
// Sediment mode 1: the concentration imposed on the bottom cell of column b,
// between the value of a bed that only takes sediment and the capped erosion.
double imposedBedConcentration(const Model& m, int b, int s);
// Sediment mode 2: the capped erosion flux of size s at column b (kg/s).
double erosionFlux(const Model& m, int b, int s);
// Sediment mode 3: the same with the mass ms of the size in reach of the
// mixing depth and its share of the bed the water works on (its share of
// the masses in reach; of the water's load over a column without sand).
double erosionFluxInReach(const Model& m, int b, int s, double ms, double share);
// Whether the bed-slope transfer runs in iteration `it` of N for F 78 mode
// `mode`, with the modes the driver honours.
bool bedSlopeTransferDue(int mode, int it, int N, bool mode1, bool mode3);
// Moves size s between neighbouring bottom cells across the flow, toward
// the downslope side, as sources of the concentration equations.
void bedSlopeTransfer(Model& m, int s);
// Concentration iterations of the suspended sediment: steps of the
// sediment stage, each 0 or a negative result when it could not be taken.
int sedimentIterTSC(Model& m);
int sedimentIterTSCOneSize(Model& m);
int bedConcIter(Model& m);
int bedConcIterOneSize(Model& m);
int sedimentIterFractions(Model& m);

}  // namespace nivra
