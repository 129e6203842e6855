#pragma once
// Discretisation of the flow equations: face fluxes and coefficients.
#include <functional>
#include <string>

namespace nivra {

struct Model;
template <class T>
class Array;
template <class T>
class Array2;

// ---- face fluxes, eddy viscosity, turbulence sources, face coefficients ----
//
// The kernels below work on a range of cells or surfaces, given by its
// first and last number (a range with first > last does nothing in its
// loop). They are safe to run on disjoint pieces of a range in parallel;
// the steps that act on the whole grid or the whole cell range are split
// off, so that a caller that runs the pieces in parallel runs those steps
// once after the pieces have joined. A caller that passes the whole range
// in one call uses the plain names and gets every step.

// Water density (kg/m3) at the temperature theta (deg C), the one law of
// every density term: 999.9726 (1 - 9.297173e-6 |theta - 4.029325|^1.894816).
double waterDensity(double theta);
// The temperature part of that law, |theta - 4.029325|^1.894816.
double densityAnomaly(double theta);
// (rho(thetaA) - rho(thetaB)) / 1000, formed from the temperature parts so
// that nearly equal temperatures lose no digits.
double relativeDensityDifference(double thetaA, double thetaB);

// The value of column `column` of a per-record table of "timei" (wind,
// discharges) at the simulated time: linear between the records around
// it, the last record after the end, extrapolated before the first. Two
// records with the same time give the earlier one's value before that
// time and the later one's from it on. A single record holds for all
// times; without records, table or column 0.
double timeSeriesValue(const Model& m, const Array2<double>& table, int column);
// The same for a series of one value per record (a water level).
double timeSeriesValue(const Model& m, const Array<double>& series);
// The wind drag law of F 73 (0, 1 or 2; any other option returns W) for
// the wind speed W (m/s): the squared speed the wind stress scales with.
double windDragLaw(int option, double W);

// Mass fluxes Fflux of surfaces first..last from the cell velocities and
// pressures with the Rhie-Chow correction, then the whole-grid steps (nested
// elements, sides with several neighbours, the block interface). Returns 0.
int RhieChowFluxes(Model& m, int firstSurface, int lastSurface);
// The face loop with the flat-cell limit and the top fluxes of surfaces
// first..last only: safe in pieces.
void RhieChowFaceFluxes(Model& m, int firstSurface, int lastSurface);
// The whole-grid steps, once after all pieces of the face loop.
void RhieChowGridSteps(Model& m);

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

// Neighbour coefficients of the equation in hand for surfaces first..last
// (power law, or the second-order upwind scheme with its second-neighbour
// coefficients when K 6 of the equation is 1 and the 13-point arrays
// exist), then the time blending and the cells with several neighbours on
// one side.
void DiffusionCoefficients(Model& m, int firstSurface, int lastSurface);
// The same with the surface range cut into the F 206 pieces of the calling
// thread's team: each face loop in one region, the whole-range steps once
// after them.
void DiffusionCoefficientsInPieces(Model& m, int firstSurface, int lastSurface);
// The power-law face loop of DiffusionCoefficients only: safe in pieces.
void diffusionFaceLoop(Model& m, int firstSurface, int lastSurface);
// The steps after all pieces: time blending and several-neighbour sides.
void faceCoefficientRangeSteps(Model& m);

// ---- second-order upwind convection (K 6 = 1; second_order_coefficients.cpp) ----
// The face value is extrapolated linearly from the upstream cell U and the
// cell UU beyond it; the second-neighbour coefficients (Caee .. Cabb, <= 0)
// carry UU. They need the 13-point arrays.
//
// The second-order branch of DiffusionCoefficients in two passes. Pass A:
// every face gives each of its cells the diffusion alone (no power law) and
// a second-neighbour coefficient of 0; safe in pieces. Pass B: the
// convection with the extrapolation factor r = (2 d[U] + d[UU]) /
// (d[U] + d[UU]) of the cell sizes d normal to the face (1.5 on a uniform
// grid, 1 without UU): the downstream cell's coefficient toward U gains
// r |F|, its second-neighbour coefficient becomes -(r - 1) |F|, U's
// coefficient toward UU gains (r - 1) |F|. Faces the generator joined
// across blocks (Fgroup) get no convection. Pass B adds to coefficients
// that other faces own: it must start only after pass A has finished on
// every surface of the equation; its additions are atomic, so its pieces
// may run in parallel.
void secondOrderFaceLoop(Model& m, int firstSurface, int lastSurface);
void secondOrderConvection(Model& m, int firstSurface, int lastSurface);

// The second-order upwind coefficients of the velocity step for surfaces
// first..last with the uniform-grid weights: the downstream cell's
// coefficient toward U is D' + 1.5 |F| and toward UU -0.5 |F| (first-order
// upwind D' + |F| and 0 where UU is missing); a cell whose opposite face
// carries water out gains half that outflow on its coefficient across this
// face. F 362 = 1 (east faces) or 3 (top faces) folds the second-neighbour
// coefficient into the first. Boundary faces get 0. Each face writes only
// its own side of its two cells: safe in pieces. The scheme needs every
// interior surface in the standard orientation (Fcell1 west, south or
// below): a surface whose Ftype1 is 1, 4 or 5 ends the computation with
// -77, one whose Ftype2 is 2, 3 or 6 with -78, its message in "boogie".
// Without the 13-point arrays: the power-law face loop.
void souFaceCoefficients(Model& m, int firstSurface, int lastSurface);
// The same in the F 206 pieces of the calling thread's team; a surface out
// of orientation is reported after the region (the lowest one), exactly as
// the serial call reports it.
void souFaceCoefficientsInPieces(Model& m, int firstSurface, int lastSurface);

// ---- bounded convection by deferred correction (K 6 = 10..19; tvd_correction.cpp) ----
// The limiter psi(r) of scheme K 6 (10 QUICK, 11 the upwind-biased
// kappa = 1/3 scheme, 12 SMART, 13 HQUICK, 14 van Leer, 15 superbee,
// 16 minmod, 17 second-order upwind, 18 and any other value first-order
// upwind), r the ratio of the downstream to the upstream gradient. A
// result that is no number (0/0) is 0.
double tvdLimiter(int scheme, double r);
// Moves the difference between the limited face value phi[U] + psi(r)/2
// (phi[U] - phi[UU]) and the upwind value phi[U] of every interior surface
// first..last with a cell behind its upstream cell into Csource of its two
// cells, for the equation in hand when it is 1, 2, 3 (U, V, W), 5 (k) or
// 6 (epsilon) and its K 6 entry names the limiter; any other equation is
// left alone. The additions are atomic: safe in pieces.
void TvdDeferredCorrection(Model& m, int firstSurface, int lastSurface);

// The power law of the turbulence equations: no second-order branch, no
// whole-range steps, 0 on boundary surfaces; logs every side of an interior
// surface that is not in the standard orientation and leaves it unchanged.
void coefficient1(Model& m, int firstSurface, int lastSurface);
// Its face loop without the log, safe in pieces: returns the lowest surface
// with a side out of orientation, or 0.
int coefficient1Faces(Model& m, int firstSurface, int lastSurface);
// The log lines of the sides out of orientation among surfaces from..last
// (from = what coefficient1Faces returned; 0 writes nothing). Never call it
// inside a parallel region.
void reportCoefficient1Faults(Model& m, int fromSurface, int lastSurface);

// Coefficients of the four horizontal sides only (the sediment time loop).
void horizontalFaceCoefficients(Model& m, int firstSurface, int lastSurface);
// ---- the suspended-sediment equation (Equation 7; sediment_face_coefficients.cpp) ----
// The power law of DiffusionCoefficients with the sediment's own rules:
// the eddy diffusivity divided by F 12 instead of a Prandtl factor; the
// settling flux 1000 w Fareaz of the size taken off the flux of every face
// with a top side (code 6: between a cell and the cell above, and the
// water surface), which carries the power law and the F 71 = 3 rule there;
// the F 72 floor on the factor, not on the diffusivity; no exchange
// coefficient. The bed-side test (code 5) still picks the vertical
// diffusivity, the F 77 value and the stratification damping. Then the
// time blending of F 61 over cells 1..NoCells and, on a nested grid, the
// cells with several neighbours on one side. On one thread.
//
// One size, fall velocity of size 1: the six neighbour arrays.
void StratifiedFaceCoefficients(Model& m, int firstSurface, int lastSurface);
// Every size k = 1..NoSizes: the four lateral arrays (the same for every
// size) and rows k of Cab_size and Cat_size. Tables without the rows end
// the computation with 1; NoSizes below 1 leaves only the nested step.
void sedimentFaceCoefficients(Model& m, int firstSurface, int lastSurface);

// Coefficients of the elastic displacement equation of one component
// (1, 2 or 3) by the boundary mode of F 259.
void constantDiffusionFaceCoefficients(Model& m, int component, int firstSurface, int lastSurface);
// Damping (0, 1] of vertical diffusion by the temperature layering between
// a lower and an upper cell; 1 when no temperature is computed.
double StratificationDamping(const Model& m, int surface, int lowerCell, int upperCell);
// Extra exchange coefficient (kg/s) of a horizontal face by F 176.
double ExchangeCoefficient(const Model& m, int surface, int cell1, int cell2);

// Coefficients of the cells of FirstCell..LastCell that have several
// neighbours on one horizontal side (F 137), in the per-side lists.
void MultiNeighbourCoefficients(Model& m);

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
// series (TimeiUsed) the discharge of the present time, m3/s (a negative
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

// ---- discharge balance (discharge_balance.cpp) ----
// The discharge (l/s) outflow group k (1..9) must carry to balance the
// others: the discharges in force of the other groups (subtracted for a
// group whose G 7 record has a non-zero first integer) plus the water the
// last surface update released, floored at 0.
double balanceDischarge(const Model& m, int k);

// ---- wall laws (wall_laws.cpp, wall_friction.cpp, wall_turbulence.cpp, wall_functions.cpp) ----
// The effect of walls, bed and (where it is a wall) the water surface on
// the equation in hand (m.eq.Equation), for cells firstCell..lastCell; the
// caller has zeroed or filled Cap and Csource. Surfaces with Fflagflow = -1
// are walls. U, V, W get the wall friction of a law of the wall, k the
// production of the wall shear and the dissipation of the log layer, epsilon
// an imposed equilibrium value; F 15 chooses the law (0 rough, 5 smooth,
// 8 and 9 transitional, 11 rough with k imposed, 19 smooth sides and rough
// bed; any other value only clears the wall cells). A negative F 16 is
// replaced by the roughness of the Strickler coefficient, then floored at
// 1e-6 m and stored back; kappa (0.4) is stored in m.eq.Kappa. F 305 = 1
// hands everything to faceWallLaws. F 92 = 1 adds the shallow-column step,
// which writes every cell of a column whose bed cell is in the range: a
// parallel caller gives each piece whole columns.
void WallLaws(Model& m, int firstCell, int lastCell);
// The per-face wall functions (F 305 = 1): wall cells cleared, then
// wallShearFace per wall face (U, V, W), wallKTerms (k) or fixWallEpsilon
// (epsilon) per wall direction (east/west, south/north, top/bed once each).
void faceWallLaws(Model& m, int firstCell, int lastCell);
// Friction of the wall surface on side `side` (direction code) of cell c on
// the velocity in hand, with wall distances d (Cidist, Cjdist or Ckdist).
void wallShearFace(Model& m, int c, int side, const Array<double>& d);
// Wall production and dissipation of k of cell c for one wall direction.
void wallKTerms(Model& m, int c, const Array<double>& d);
// Imposed epsilon of cell c for one wall direction (none for turbulence
// models 14 and 15).
void fixWallEpsilon(Model& m, int c, const Array<double>& d);
// The dimensionless wall velocity U+ at y+ with r = y / ks of the law of
// F 15: 0 rough, 5 smooth, 8 transitional; 0 for any other mode (the
// callers then use the friction of laminar flow, mu / y).
double WallFunctionValue(const Model& m, double yPlus, double r);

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

// ---- sliding blocks (slide_ratios.cpp, slide_states.cpp, slide_velocities.cpp) ----
// Which cells of the sliding block `block` move, by the variant of F 289
// value 1: the stability ratio of each cell (driving over resisting stress)
// in Cdebug, its state in Cmark (2 or more: moving) and the level of the
// slide surface of each column in Bwork5a8. 0 walks the lateral pressure
// force down each column and counts the states up and down; 1 solves the
// ratio as a potential over the block's cells (its face coefficients from
// DiffusionCoefficients over the block's surfaces, the solve with `solver`
// over the block's cells with Cf at Cdebug; the range and Cf are given back
// after it); 2 smooths the ratios and clips their peaks; 3 takes the ratio
// from the pressure integrated down the neighbouring columns. Variants 1
// and 2 then make every cell above the slide surface move. Without the
// slide arrays the computation ends with 1. On one thread; 0.
int updateSlideState0(Model& m, int block);
int updateSlideState1(Model& m, int block);
int updateSlideState2(Model& m, int block);
int updateSlideState3(Model& m, int block);
// The pressure (Pa) integrated over the height of the column of cell c
// above the level z (m), from c down through the cells below: whole cells
// above z, the part above z of the cell z cuts. 0 for c below 1.
double columnPressureIntegral(const Model& m, int c, double z);
// Stops or slows the water in the cells of the sliding block (block 1 when
// it is the extra block, else block 2 when it is, else none) that do not
// move, by F 289 value 4: 1 state 0 or below, 2 ratio below 0, 3 ratio
// below 1, 6 centre below the slide surface, 7 bed cells: U = V = W = 0;
// 4 scaled by the ratio, 5 by the fourth power of the smallest ratio of the
// cell, its upstream neighbour along x and its neighbours along y (each
// factor held to 0..1); any other value: nothing.
void zeroVelocitiesOutsideSlide(Model& m);

// ==== equation coefficient set and coefficient checks ====
// (the per-cell conventions are inline in discretisation/coefficient_set.h)

// ---- selecting the equation ----
// Sets Equation and points the aliases at its arrays: Cf at the variable
// (1 Cxvel, 2 Cyvel, 3 Czvel, 4 the pressure-correction array, 5 Ckinen,
// 6 Cepsilon, 7 row `row` of Cconc, 8 and above row Equation - 8 of
// Cquality), Cf_old at its previous time level (null in a steady run and for
// the pressure correction), CurrentOlderValues at the level before that
// (U, V, W with F 208 above 0; null otherwise). False, and nothing changed,
// when the variable has no array.
bool selectEquation(Model& m, int equation, int row = 0);

// ---- assembly over a cell range (first..last; one piece of a region may
// call them for its own cells) ----
// Zeroes the six neighbour coefficients, and the six second-neighbour ones
// when the equation uses the 13-point stencil.
void clearNeighbourCoefficients(Model& m, int first, int last);
// Zeroes Cap and Csource.
void clearCentreAndSource(Model& m, int first, int last);
// Whether the neighbour sum takes the list coefficients of nested sides.
enum class NestedLists { Add, Leave };
// Cap += the six neighbour coefficients, the six second-neighbour ones when
// the equation uses the 13-point stencil, and with NestedLists::Add on a
// nested grid (F 137) every list coefficient of a nested side.
void addNeighbourSum(Model& m, int first, int last, NestedLists lists = NestedLists::Add);
// The under-relaxation factor of the current equation: the working factor
// of the flow equations (VelocityRelax for U, V and W, PressureRelax,
// KinEnergyRelax, EpsilonRelax), else its K 3 entry (1 beyond the table).
double relaxationFactor(const Model& m);
// Under-relaxes the current equation with factor α against the present
// values behind Cf (relaxCell).
void relaxEquation(Model& m, int first, int last, double alpha);
// The velocity equations' relaxation: VelocityRelax with its stored inverse.
void relaxVelocityEquation(Model& m, int first, int last);

// ---- checks and diagnostic dumps (log "boogie") ----
// Sets the six neighbour coefficients of first..last to the marker -10
// (with K 6 of equation 1 at 1 and F 223 = 2 also the second-neighbour ones).
void ResetCoefficients(Model& m, int first, int last);
// With F 223 = 1: one line for every neighbour coefficient of
// FirstCell..LastCell below -0.01. Reports only; the run goes on.
void CheckCoefficients(Model& m);
// Writes the stencil of cell c whose centre coefficient is out of range and
// ends the computation with 1 (inside a region: recorded, raised after it).
void DumpCapError(Model& m, int c);
// Writes the stencil of the watched cell F 218 value 2 (`inner`: the inner
// iteration); the run goes on.
void Bugtrap(Model& m, int inner);
// The stencil lines of cell c that the watched-cell dumps share, sides in
// the order w, s, e, n, t, b: Cf, Cap and Csource, the flow values and
// volume, the neighbour cells and coefficients, the lateral face areas, the
// face fluxes and CinvAp of c and its neighbours. The watched cell of F 218
// adds the numbers and cells of its faces; the pressure-correction dump
// labels the last line "Neigbours+l invAp".
enum class StencilLines { WatchedCell, PressureCorrection };
std::string cellStencilLines(Model& m, int c, StencilLines kind);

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
