#pragma once
// Equation solvers: the solver driver and its point iterations, the G 50
// switches of the parallel regions, and the residual monitors of the
// assembled cell equation. The parallel piece scheme its callers cut their
// loops with comes with it (model/pieces.h).
#include "model/pieces.h"

namespace nivra {

struct Model;
struct MeshView;
template <class T>
class Array;

// ==== solver driver, symmetric Gauss-Seidel, residual monitors ====
//
// The equation in hand is the coefficient set of the model (Cap, Cae..Cab,
// Csource, second neighbours, nested-side lists) with the variable behind
// Cf; `Equation` selects the per-equation tables.

// ---- the equation in hand ----
// Solver sweeps of the current equation: its K 4 entry, three times that for
// the pressure correction (15 with the defaults). An equation number outside
// the tables gets 1.
int solverSweeps(const Model& m);
// True when the current equation uses the 13-point stencil: its K 6 entry is
// exactly 1 and the second-neighbour arrays exist (without them the 7-point
// stencil is the only one there is).
bool secondNeighbourStencil(const Model& m);

// ---- parallel pieces (model/pieces.h) and the G 50 switches ----
// G 50: the switches that make single parallel regions serial. Whether the
// region of `element` (0..9) works serially: when NoThreads (F 206) is 0 or
// below, or when the element holds a value that switches it (elements 0, 2
// and 9 any value but 0, the others the value 1; element 8 as the point
// solvers read it). Such a parent does the whole range itself, in one piece,
// without starting a team.
bool serialRegion(const Model& m, int element);
// Element 8 as the concentration solvers read it: any value above 0.
bool serialConcentrationSolver(const Model& m);

// ---- solver driver ----
// The method `solver` takes for the present settings, first row that holds:
enum class SolverMethod {
  SerialBlock1,    // SlideMode 1: serial, over the cells of block 1
  SerialSlide,     // SlideMode 2 or more while the slide block's flow is computed (Cmark exists)
  Partitioned,     // SolverVariant (F 164) above 20: GaussN
  Serial,          // NoThreads 0 and not the coupled step, or G 50 element 8 = 1
  MultiVariable,   // NoThreads 0, FastSolver 1 and Equation 1 (the fast driver's
                   //   coupled step): MultiVariableGaussSeidel
  Pieces,          // NoThreads pieces, symmetric Gauss-Seidel in each
};
SolverMethod solverMethod(const Model& m);
// Improves the variable behind Cf over FirstCell..LastCell (block 1 for
// SlideMode 1) with the method and sweep count of the present settings.
// The pieces run on the team of the calling thread (the worker has applied
// F 206, model/openmp_team.h); cell 0 is never solved.
void solver(Model& m);
// Point Gauss-Seidel over first..last (both included), `sweeps` times a
// forward and a backward pass; on a nested grid exactly one forward and one
// backward pass whatever `sweeps` is. Cells outside the range are read where
// they are neighbours and never written; an empty range changes nothing.
void SymmetricGaussSeidel(Model& m, int first, int last, int sweeps);
// The partitioned point solvers of F 164 above 20 over first..last with
// `sweeps` sweeps (CworkSolve and CinvApSolve their work arrays): Jacobi (27
// in one region, 29 a region per half-step), block Gauss-Seidel on the
// team's shares (28, 7 points), column-coupled Gauss-Seidel up and down the
// water columns with Jacobi coupling between them over the team's shares
// (30), over F 206 partitions of whole columns (31, 33) or over 16 (32),
// and the serial forms for every other value (nested Jacobi, one step each
// way whatever `sweeps` is; 7-point Gauss-Seidel; 13-point Jacobi). 27, 29
// and 31 to 33 give the same bits on any team (31 and 33 for one F 206).
void GaussN(Model& m, int first, int last, int sweeps);
// The smoother of the two-dimensional multigrid levels over first..last
// (a whole level): the four horizontal neighbours only, with their second
// neighbours for K 6 = 1. F 164 = 27 Jacobi in one region; 29, 30 and 33
// Jacobi a region per half-step when the range spans more than 301 cells
// and K 6 is not 1; otherwise serial symmetric Gauss-Seidel, once each way
// on a nested grid whatever `sweeps` is. Inside a parallel region (pieces
// of one level) the serial form reads and writes Cf as shared values.
void Gauss2D(Model& m, int first, int last, int sweeps);

// ---- the coupled solver's five-row tables (F 170) ----
// The fast driver solves U, V, W, k and epsilon together on one set of
// neighbour coefficients (Cae..Cab, Caee..Cabb); each variable keeps its
// own centre coefficient and source. Row r of every table: 0 U, 1 V, 2 W,
// 3 k, 4 epsilon. Cell c of row r: a_P φ[c] = Σ a_nb φ[nb] + b[c].
inline constexpr int CoupledRows = 5;
struct CoupledTables {
  double* value[CoupledRows] = {};   // CapFast: the variables (working copies of the flow arrays)
  double* centre[CoupledRows] = {};  // CfFast: a_P while assembling, then its inverse 1 / a_P
  double* source[CoupledRows] = {};  // Csource_size: b
  // Cells below this number are in every row; 0 when the tables were not
  // made (F 170 was 0 when the arrays were made).
  int cellEnd = 0;
};
CoupledTables coupledTables(Model& m);
// Multi-variable symmetric Gauss-Seidel of the five rows over first..last:
// `sweeps` times a forward and a backward pass, each cell updating its five
// variables in row order, φ[c] = (Σ a_nb φ[nb] + b[c]) x (1 / a_P) with the
// inverses in CfFast. The 13-point sum (where its coefficients were made)
// when K 6 of Equation is 1 or the grid is nested (F 137; the side lists are
// not read there). Cf, Cap and Csource are not read. Without the tables
// (F 170 set after the arrays were made) the computation ends with 1.
void MultiVariableGaussSeidel(Model& m, int first, int last, int sweeps);
// The residuals of the five rows before a solve, over first..last: in each
// row whose inverse centre coefficient exceeds 1e-14 (fixed and unassembled
// cells are left out), R = (Σ a_nb φ[nb] + b) x (1 / a_P) - φ, kept in
// the per-cell array residualOut[r] where it is given and made; sums[r] =
// Σ |R|. `second`: the 13-point sum. The tables are not changed.
void coupledResiduals(Model& m, int first, int last, bool second, Array<double>* const residualOut[CoupledRows],
                      double sums[CoupledRows]);

// ---- suspended-sediment concentration of one size (Equation 7) ----
// Both solve the variable behind Cf (the caller points it at row s of
// Cconc) with the shared lateral coefficients Cae, Caw, Can, Cas and row s
// of the per-size tables, always five sweeps whatever K 4 says. They work
// in n pieces: F 206, one below 2 or when G 50 element 8 is above 0. A size
// without a row in the tables (or, for the bed exchange, in the bed tables)
// ends the computation with 1 before anything is written.
//
// solver2(s) over FirstCell..LastCell, seven points with Cat_size, Cab_size,
// Cap_size and Csource_size of row s:
//   F 253 = 1       serial symmetric Gauss-Seidel; each bed cell (no cell
//                   below) adds the exchange with the bed, the smaller of
//                   the pickup the bed can give, 1000 A (F 26 / dt f h + C w),
//                   and the equilibrium pickup 1000 A f Bconc w (A the plan
//                   area, f and h the fraction of size s in bed layer 1 and
//                   its thickness, w the fall velocity); the backward sweeps
//                   leave it in Bsizework1[s][column]
//   F 164 31, 33    column-coupled over n partitions of whole water
//                   columns: the same bits for any n and any team
//   F 164 21..29    serial symmetric Gauss-Seidel
//   any other       forward and backward passes in place, each a region
//                   over the n pieces (results may differ in the last
//                   digits from run to run)
void solver2(Model& m, int s);
// solver2bed(s): the bed cells alone (cells without a cell below) with the
// four lateral neighbours, Cap_size and Csource_size of row s; the other
// cells keep their values. F 164 31 or 33: Jacobi between Cf and
// CworkSolve over n partitions of whole columns (the same bits for any n);
// otherwise symmetric Gauss-Seidel in place, in n pieces when n is above 1.
void solver2bed(Model& m, int s);

// ---- accelerations before the point solver (K 5) ----
// Algebraic multigrid (K 5 = 10..12, F 168 above 0) of the equation in
// hand on the coarse levels of SetupMultigrid (a grid without levels of its
// own is left alone). The pressure correction (equation 4, from 0): the
// defects and outward couplings summed over each water column, and over
// 2 x 2 groups level by level, smoothed from the coarsest level down (3
// sweeps each when F 168 is above 1; F 374 sweeps on the columns, in F 206
// pieces when the solvers run in parallel and F 164 is at most 26), and
// every cell of a column set to its column's value. Equations 1, 2, 3, 5, 6:
// from the residuals / Cap the residual monitor keeps (F 153 = 1; without
// them the computation ends with 1), a column correction added to every
// cell of its column. A coarse cell without couplings gets the centre
// coefficient 100. Then F 344 = 1 the per-column and 2 the one-line
// tridiagonal solve. Returns 0.
int AlgMGSolve(Model& m);
// Block correction (K 5 = 1..3): a correction constant over each slab of a
// block (the cells of the water columns at one grid line j, then at one
// grid line i), from the equation summed over the slabs and solved as a
// tridiagonal system along the lines; afterwards the residual summed over
// each slab along i is zero. Per block for F 98 = 0, joined over the blocks
// stacked along j for F 98 = 1; nothing for other F 98 values, on a nested
// grid or with the 13-point stencil. Blocks with skip 0 and active 1 take
// part. Returns 0.
int BlockCorrection(Model& m);

// ---- accelerations of the surface equation (one value per water column,
// held in the coefficients of the column's bottom cell) ----
// A multigrid pass over the coarse levels of SetupMultigrid (at most F 168
// of them; a coarsest level of fewer than ten cells left out, twice at
// most; nothing with fewer than two): the columns' equations copied to
// level 1 (an imposed column made free with no source), merged 2 x 2 level
// by level, smoothed from the coarsest level down (6 sweeps each, then one
// on the columns) and the columns' values written back into the bottom
// cells. F 343 = 3 ties the coarse ancestors of the reference column (F 91)
// to its value. Returns 0.
int AlgMGSurf(Model& m);
// A correction constant along each grid line i of block 1 from the surface
// equation summed over the line, solved along i and added to the bottom
// cells of the line (LineSumA, LineSumB its work arrays; a computation
// without them ends with 1). Returns 0.
int lineSumsI(Model& m);

// ---- column solvers ----
// Tridiagonal solves along the vertical with the horizontal neighbours at
// their present values; LineSumA and LineSumB are their work arrays (a
// computation without them ends with 1). Both return 0.
// One line through FirstCell..LastCell in cell-number order (1..NoCells
// with the 13-point stencil), every right-hand side from the values before
// the call.
int TdmaColumns(Model& m);
// Every water column of five cells or more of every block that is not a
// coarse level, i from iend down, j up; a column sees the new values of the
// columns solved before it.
int TdmaPerColumn(Model& m);

// ---- residual monitors ----
// Adds the normalised residual of cells first..last of the current flow
// equation (1..6) to MaxResidual[Equation]; stores per-cell residuals
// (F 153 = 1) or reports large ones to "boogie". An unset reference ends
// the computation with 1 after the walk. Outside parallel regions only.
void Residual(Model& m, int first, int last);
// The same measurement for one piece inside a parallel region: returns the
// piece's normalised residual (never less PressureFluxDefect). An unset
// reference is recorded (region_failure.h) and the result is 0; the parent
// raises it after the region.
double Residual2(Model& m, int first, int last);

}  // namespace nivra
