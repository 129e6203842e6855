#pragma once
// The two-dimensional water-level equations of the free surface: one
// unknown per water column (the change of its level, or for F 36 = 9 the
// new level itself), every coefficient of a column held at its bottom cell
// in the shared equation arrays, solved in place on Cf. Included by
// flow/free_surface/free_surface.h; the surface dispatch runs them in its fixed order.
//
// Layout of a column's equation at its bottom cell b:
//   Cap Cf[b] = sum of coefficient x Cf[neighbour] + Csource[b]
//   five points  Cae, Caw, Can, Cas (east, west, north, south)
//   nine points  also Caee (north-east), Caww (south-west), Cass
//                (south-east), Cann (north-west)
// A column is held at a value v by Cap = 1e20 and Csource = 1e20 v.
//
// Results: 0 when done; NotAvailable (model/not_available.h, said in
// "boogie") when the nine-point equations meet a model whose corner arrays
// were not made (F 36 was not 7..10 when the arrays were allocated).
namespace nivra {

struct Model;

// A column held at a value in the water-level equations.
inline constexpr double LevelHoldCoefficient = 1e20;

// ---- terms the equations share (surface_level_terms.cpp) ----
// Weight of a neighbour column in the level equation: `a` the cosine
// between the column's flow and the direction to the neighbour (positive:
// the neighbour lies downstream), `b` a Froude number; the rule by F 278
// and F 36, then F 154 (option 5) and F 406 added.
double directionFroudeWeight(const Model& m, double a, double b);
// Head difference (m) from the own top cell B to the neighbour's top cell
// A at distance L: the difference of their top-face levels plus L times
// the pressure slope between them, bounded by F 246 #4.
double headDifference(const Model& m, int A, int B, double L);
// The arc cosine of a bed-normal component, taken inside [-1, 1] so that
// round-off just past the ends gives the end angle, not a NaN.
double bedSlopeAngle(double nz);
// Holds the reference column (iPres, jPres), the second reference column
// (RefCell1) and the boundary columns of the reference outflow group (G 6
// #3) and of F 250's group at their reference levels (as level changes,
// or as levels for F 36 = 9); for F 36 = 9 also the discharges of the
// groups as sources and every starting level raised to ZRef. 0.
int waterLevelBoundaryTerms(Model& m);

// ---- equations of F 36 = 4 and 8 (surface_level_equations.cpp) ----
// Five-point equation of the level changes, weights falling with the
// distance; ends with waterLevelBoundaryTerms.
int levelCoefficientsOption4(Model& m);
// Nine-point equation of the level changes from the column Froude numbers
// (Bfroude), weights growing with the distance; ends with
// waterLevelBoundaryTerms.
int levelCoefficientsOption8(Model& m);

// ---- equation of F 36 = 7 (surface_level_equation7.cpp) ----
// Nine-point equation of the level changes shaped by F 233, F 246, F 283,
// F 352 and F 405; the caller adds the boundary terms.
int levelCoefficientsOption7(Model& m);

// ---- equations of F 36 = 9 (surface_level_equation9.cpp) ----
// Five-point equation of the new levels with Strickler conductances between
// the columns and the optional time term of F 322 #1; the starting levels
// in Cf. The caller adds the boundary terms.
int levelCoefficientsOption9(Model& m);
// F 322 #2 = 1: sources from the difference of the velocities across each
// west and south column face.
int levelCoefficientsOption9b(Model& m);

// ---- the solver (surface_field_solver.cpp) ----
// Gauss-Seidel on Cf of the bottom cells of the taking-part columns:
// 4 five-point with a stop rule (after the multigrid pass when F 168 asks
// for it), 43 the same with every value raised to BpathDepthMargin, 8 nine-point
// with F 239 #1 cycles of four sweeps, 83 the same raised to BpathDepthMargin, 42
// five-point with three line cycles; any other code sweeps nothing. After
// every code F 371 raises the columns of block 1 to BregionDepthMargin.
int Solve2DSurfaceField(Model& m, int code);

// ---- the level equations of surfaceComputation's own route (surface_own_levels.cpp) ----
// F 323 = 0: each column's level change pulled towards the head differences
// to its neighbours, the reference column `R` (a bottom cell) and the
// boundary columns of the reference outflow group (G 6 #3) held at ZRef,
// solved and applied to the grid points as changes. F 36 = 4: five
// points; 8: nine points with weights falling with the distance; 7 and 9:
// nine points with the Froude rules, F 250's group held at ZRef2, and for
// 9 every column solved on its own. 0, or NotAvailable without the corner
// arrays of the nine-point equations.
int ownLevelEquation4(Model& m, int R);
int ownLevelEquation7or9(Model& m, int R);
int ownLevelEquation8(Model& m, int R);

}  // namespace nivra
