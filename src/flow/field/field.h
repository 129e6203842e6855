#pragma once
// The flow field as every part of the water flow sees it: its computation
// range and initial field, its old time levels, the limits and dumps of its
// pressure, and the rule of periodic work.
#include <cmath>
#include <cstddef>

namespace nivra {

struct Model;

// ---- run set-up shared by every water-flow driver ----
// The cells and surfaces the flow equations are solved on (FirstCell..
// LastCell, FirstSurface..LastSurface): the whole grid, the grid without an
// extra last block, or the span of the blocks that G 25 selects. 0.
int ComputeRange(Model& m);
// Prepares a run: discharge-group areas, k and epsilon of the inflow, the
// residual references of the six flow equations, the working relaxation
// factors; without a flow field the initial field; then the water-quality
// profiles and the roughness of the cells. 0.
int InitFlow(Model& m);

// ---- time levels (time_levels.cpp) ----
// The old velocities become the second old time level (Cwork3ec, Cwork3f0,
// Cwork3f4 over the computation range), when that level is kept (a
// transient run with F 208).
void keepSecondOldVelocities(Model& m);

// ---- pressure diagnostics and limits (pressure_diagnostics.cpp) ----
// Appends to "boogie" the geometry, faces, pressures, velocities and
// residuals of triangular cell `cell` and its lateral neighbours (the cell
// with the largest continuity defect in the last inner iteration). Nothing
// for a cell outside the grid. 0; a log that cannot be opened ends the run
// with -3.
int BugtrapTrekant(Model& m, int cell, int innerIteration);
// F 183 = 1..99, right after the solve of the pressure correction: the
// stencil of every cell of the computation range whose correction exceeds
// 100000 in size or whose centre coefficient lies below 0.001 (or is not
// a number). F 183 = 1 becomes 99 at the first such cell, which the
// iteration check answers with a debug stop. 0; -3 as BugtrapTrekant,
// also when no cell is dumped.
int DebugPressureCorrection(Model& m);
// F 316 = 8: every pressure of the computation range more than 9810 Pa
// above the bottom pressure of the reference column (block 1's first i,
// j from F 317 entry 1; 0 switches it off) is set to that bottom pressure.
// Without a column there nothing changes and the log says so. 0.
int capColumnPressure(Model& m);
// F 238 = 4: every nested block's pressures shifted by the mean difference
// between its cells' parents (Cnest) and the cells themselves, so both
// grids share one pressure level. 0.
int alignNestedBlockPressure(Model& m);

// ---- periodic work ----
// Whether iteration n is a multiple of k: the floating-point remainder lies
// below 0.001 in absolute value. A zero k never gives a multiple.
inline bool isMultiple(double n, double k) { return k != 0.0 && std::fabs(std::fmod(n, k)) < 0.001; }

// The value at index i of a model array, or a zero value when i lies
// outside it (a diagnostic line must not read past a cell number it reports).
template <class A>
auto valueAt(const A& a, int i) -> typename A::value_type {
  return i >= 0 && static_cast<size_t>(i) < a.size() ? a[i] : typename A::value_type{};
}

}  // namespace nivra
