#pragma once
// The boundaries of the water flow and the forces from outside it: the
// discharge groups and the boundary conditions of the transport equations,
// the cross-section fluxes, the vegetation and the wind.

namespace nivra {

struct Model;

// ---- discharge groups and the boundary conditions of the transport equations ----
// (discharge_groups.cpp, boundary_conditions.cpp)
// Finds the boundary surfaces of every group 1..9 that has a discharge and
// a polyline anew (the others keep their lists), marks the cells behind
// them in Cgroup (+k inflow, -k outflow, every other cell 0) and clears
// BoundaryInterpolationNeeded. The groups are searched in parallel with
// F 206 > 0 and F 269 value 1 other than 1. 0; a group whose list would
// pass its capacity ends the run with -1 (nothing of it stored), a log that
// cannot be opened with -3.
int InterpolateBoundary(Model& m);
// The search of group k (1..9): for each polyline point the nearest
// midpoint of a block's boundary edge within a tenth of the size of the
// last block's last cell; the side faces of that column's cells whose
// level (MaxK at the top, one less per cell down) lies in levelFrom..
// levelTo are appended to the list, top cell first. Then the group's area
// (also when it has no polyline, from the list it holds) and, without
// surfaces, the zero-area warning. 0; -1 for a group number outside
// 1..9; fatal ends as InterpolateBoundary.
int FindGroupSurfaces(Model& m, int k);
// Imposes the inflow and marks the outflow of the discharge groups in the
// equation in hand (m.eq.Equation: 1 U, 2 V, 3 W, 5 k, 6 epsilon; any other
// gets the mass flux in Cap only): the discharge of every group in force
// now (stored, or from the "timei" series; outflow groups balanced by
// F 287), the inflow of the cyclic profile (F 174), the "inflow" file,
// the uniform or logarithmic profile (F 202) or the coarse grid level,
// and the W bottom source (F 367). Adds to Cap and Csource, rebuilds
// Cgroup. 0; a trace that cannot be logged ends the run with -3. The
// momentum sources below the water flow reach it as
// m.services.setBoundaryConditions.
int setBoundaryConditions(Model& m);

// ---- cross-section fluxes (cross_section_flux.cpp) ----
// The face fluxes of each cross-section of the reach that holds block 1,
// through the joins of its blocks, corrected as F 360 asks.
int CorrectCrossSectionFlux(Model& m);
// Scales the face flux of side d of cell c by r, and where that side lies
// on a join of blocks, the other block's face between the same two cells
// with it (twinFace), so that both carry one flux as a block's one surface
// does. Every scaling of a cross-section's faces goes through it.
void scaleSide(Model& m, int c, int d, double r);

// ---- vegetation and wind (vegetation.cpp, wind_drag.cpp) ----
// Vegetation of F 115: reads "vegdata" the first time (VegdataRead 0; a
// damaged file ends the run, see readVegdataFile), sets Cporosity of every
// cell of the columns i, j >= 2 from its column's table, interpolated in the
// vertical and in time, and for U, V and W (m.eq.Equation 1..3) adds the drag
// of F 115 = 1 (implicit, Cap) or 2 (explicit, Csource; U and V only) over
// cells 1..NoCells. 0; -1 when the vegetation arrays are not allocated.
int ReadVegdata(Model& m);
// Wind shear on the top cells of FirstCell..LastCell for equation 1 (U) or
// 2 (V), and k and epsilon fixed there for 5 and 6, from the wind of F 52
// or of the "timei" series and the drag law of F 73. Other equations get
// nothing. 0.
int WindDrag(Model& m, int equation);

// ---- vegetation (vegdata_reader.cpp, vegetation.cpp) ----
// Reads "vegdata" whole, checks it, then stores its times and tables (Bveg,
// Bvegtime), the profile of every V or A table in the cells of its column
// (Cporosity, every other cell 0), the drag area choice, and VegdataRead.
// A damaged file stores nothing and ends the run: -4 (file not opened, an
// index outside the grid or the table, too many time records), -5 (U record
// not matching F 201), -6 (U record missing), -7 (C value missing), -8 (V or
// A values missing, levels not rising, wrong number of time records).
void readVegdataFile(Model& m);
// The vegetation value at height z of a table of `n` rising levels L and
// values V: V[0] below L[0], 0 above L[n-1], linear in between.
double vegetationProfile(const double* L, const double* V, int n, double z);

}  // namespace nivra
