#pragma once
// The pressure correction of SIMPLE and the corrections of face fluxes,
// velocities and pressure it makes.

namespace nivra {

struct Model;

// ---- pressure correction (pressure_coefficients.cpp, continuity_defect.cpp,
//      discharge_boundary_terms.cpp, velocity_correction.cpp,
//      velocity_correction_variants.cpp, pressure_limiters.cpp,
//      column_fluxes.cpp) ----
//
// Equation 4 of SIMPLE: the correction p' (the array behind Cf, Pa) of the
// pressure that makes every cell conserve mass. A face between cells c1
// and c2 has the coefficient a = 1000 A^2 g (m s), A its area and g the
// inverse centre coefficient of the U equation (CinvAp) interpolated to
// the face with each cell weighted by the other's size; its flux then
// changes by a (p'(c1) - p'(c2)). The source of a cell is its continuity
// defect (kg/s, positive where more water enters than leaves).

// Neighbour coefficients of the pressure correction for the surfaces
// FirstSurface..LastSurface (F 184, F 271 forms; the face loop is a parallel
// loop of the calling thread's team), then, on nested grids (F 137), the
// per-neighbour lists of the cells FirstCell..LastCell.
void pressure_coeff(Model& m);
// Conditions of the top cells of cells first..last on the assembled
// equation (after Cap is formed), by F 357: the top cell tied to the cell
// below on the line to zero correction at the water surface, sources
// cleared or moved, or a pull of the upper cells toward a profile linear in
// depth. Modes -3 and 3 or more write below the top cell: a parallel
// caller gives each piece whole columns.
void fixTopCellPressure(Model& m, int first, int last);
// The column storage of transient free-surface runs (F 284 values 1 and 3,
// F 36 > 0) added to Cap of cells first..last. It belongs after the
// centre coefficients are formed; the present drivers do not call it.
void addColumnStorage(Model& m, int first, int last);

// Csource of FirstCell..LastCell = the continuity defect of each cell, with
// the storage and bed-field sources of the free-surface modes, then the
// current discharge of every group (GroupDischarge, from the time series
// when it is used), PressureFluxDefect, and the inflow and outflow of the
// discharge groups on their boundary cells by the group's rule. Call it
// outside parallel regions.
void pressure_fluxes(Model& m);
// Whether inflow group k lets its discharge in by the "inflow" table (group
// 1 with a table, where no logarithmic or cyclic profile comes first), the
// rule pressure_fluxes applies to its boundary cells.
bool inflowFollowsTable(const Model& m, int k);

// Applies the solved correction p': face fluxes of surfaces first..last,
// cell velocities of cells first..last (the variant of F 157, F 69 value 3,
// F 291 value 3), the level update of F 271 and the pressure, with the
// all-outflow check (F 7 E) and the pressure rules of F 372 and F 36 = 11.
// F 372 = 1 clamps p' first; F 258 > 0 only sets or raises the pressure
// from the defect. `inner` is the inner iteration (the warnings of the
// all-outflow check are written in the last one).
void correctVelocities(Model& m, int inner, int firstSurface, int lastSurface, int firstCell, int lastCell);
// correctVelocities in three parts for a parallel caller. Once before the
// pieces: the clamp of p' (F 372 = 1).
void correctionBeforePieces(Model& m);
// Per piece, with the surface piece and the cell piece of one number: the
// rules of F 258, the flux, velocity, level and pressure corrections.
void correctionPiece(Model& m, int firstSurface, int lastSurface, int firstCell, int lastCell);
// Once after the pieces, over the whole cell range: the steps that read the
// fluxes of neighbouring pieces or walk whole columns.
void correctionAfterPieces(Model& m, int inner, int firstCell, int lastCell);
// The velocity correction alone of cells first..last, by the variant the
// controls select (part of correctionPiece).
void correctCellVelocities(Model& m, int firstCell, int lastCell);

// Columns FirstBedCell..LastBedCell whose mean speed is supercritical
// (U^2 > g H) take the column mean of Pres and of p' in every cell (F 93).
void supercriticalColumns(Model& m);
// p' of the cells of block 1 that lack one to three horizontal neighbours
// kept within 981 sqrt(plan area) Pa of the range of their neighbours.
void clampToNeighbourRange(Model& m);
// The wetted-edge pressure limiter (F 136) on FirstCell..LastCell and the
// vertical velocity and flux limiters (F 203) on FirstSurface..LastSurface.
void limitPressureAndVertical(Model& m);
// Vertical face fluxes and W of the columns of FirstCell..LastCell rebuilt
// from the continuity defects, by F 69 value 4 (modes 1 to 5).
void verticalFluxFromContinuity(Model& m);

}  // namespace nivra
