#pragma once
// Convection and diffusion across the faces: the mass fluxes of the faces
// (Rhie-Chow) and the neighbour coefficients of the transport equations by
// the power law, the second-order upwind scheme and the bounded deferred
// correction, with the rules of the sediment and the elastic displacement
// equations and of the cells with several neighbours on one side.

namespace nivra {

struct Model;

// ---- face fluxes and face coefficients (face_fluxes.cpp, face_coefficients.cpp) ----
// Mass fluxes Fflux of surfaces first..last from the cell velocities and
// pressures with the Rhie-Chow correction, then the whole-grid steps (nested
// elements, sides with several neighbours, the block interface). Returns 0.
int RhieChowFluxes(Model& m, int firstSurface, int lastSurface);
// The face loop with the flat-cell limit and the top fluxes of surfaces
// first..last only: safe in pieces.
void RhieChowFaceFluxes(Model& m, int firstSurface, int lastSurface);
// The whole-grid steps, once after all pieces of the face loop.
void RhieChowGridSteps(Model& m);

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

}  // namespace nivra
