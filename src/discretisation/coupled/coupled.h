#pragma once
// The kernels of the coupled fast solver (F 170): U, V, W, k and epsilon
// assembled together into the five-row tables.

namespace nivra {

struct Model;

// ---- kernels of the coupled fast solver (coupled_sources.cpp,
//      coupled_wall_conditions.cpp, coupled_residuals.cpp) ----
//
// With F 170 the fast driver assembles U, V, W, k and epsilon together into
// the five-row tables (CoupledTables, solvers.h) on the neighbour
// coefficients of the U equation, and solves them with
// MultiVariableGaussSeidel. Its order: zero the centre coefficients and
// sources of FirstCell..LastCell, TurbulenceSourcesFast, kEpsWallConditionsFast
// (turbulence models below 4 or above 7), PressureGradientSourcesFast,
// GroupInflowSourcesFast, its own transient terms, neighbour sums,
// relaxation and inversion of the centre coefficients, ResidualsFast, the
// solve. All run outside parallel regions; without the tables (F 170 was 0
// when the arrays were made) they write no table.

// Production of k (strain form, as turbulenceSources) in the cells of
// FirstCell..LastCell without a wall face, and the dissipation of k and
// epsilon in every cell, with the fixed standard constants (C1 1.44 x 1.3,
// C2 1.92); the RNG model (F 24 = 1) scales the k production by 0.719.
// Nothing for turbulence models 2 to 7.
void TurbulenceSourcesFast(Model& m);
// The pressure force on U, V and W of FirstCell..LastCell: the difference
// of Pres across the cell per direction pair times the projected areas of
// the pair's faces (U, V) or of the top face (W), subtracted from the
// sources. F 69 value 5: second-order one-sided ends across W/E and S/N.
void PressureGradientSourcesFast(Model& m);
// Cgroup of every cell: g for a cell behind a surface of inflow group g,
// -g for outflow group g, else 0; an inflow group's water enters its cells'
// five rows (mass flux in the centre coefficients; momentum along the
// surface normal, k and epsilon of the inflow in the sources). With a time
// series that gives the discharges, the discharge of the present time, m3/s (a negative
// value: the group's own discharge), and only water coming in.
void GroupInflowSourcesFast(Model& m);
// Wall conditions of the five rows in the cells of FirstCell..LastCell with
// a wall face: the rows cleared, then per wall face the rough law of the
// wall (F 16 roughness at side walls and top, a negative one taken from the
// Strickler coefficient as in WallLaws, raised to at least 1e-4 m and
// stored back; the cell's roughness and the sediment factor at the bed;
// laminar below y+ = 11.63 with F 397 = 3): friction on U, V, W along the
// wall, wall production and dissipation of k, epsilon imposed.
void kEpsWallConditionsFast(Model& m);
// Residuals of the five rows over FirstCell..LastCell into the per-cell
// residual arrays and MaxResidual 1, 2, 3, 5, 6 (assigned). Any reference
// of equations 1..6 below 1e-10 ends the computation with 1 first. The
// tables are not changed.
void ResidualsFast(Model& m);

}  // namespace nivra
