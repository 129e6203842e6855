#pragma once
// The pieces of the bed concentration that concRijn and the transport
// formulas by letter share, and the bed-slope and bend corrections of the
// critical shear and of the concentration. The two drivers themselves
// (concRijn, sedimentFormulas) and the inflow and outflow terms are
// declared in sediment.h.
namespace nivra {

struct Model;

// ---- critical Shields parameter ----
// Shields curve theta_c(R) of the grain Reynolds number R = u* d / nu.
// Curve 0 is the van Rijn fit (0.6 below R = 0.2, 0.0624927 above 500);
// curves 1..3 are the exponential fits (R limited to 0.01..100000). Any
// other curve number takes curve 0.
double shieldsCurve(int curve, double R);

// ---- standard normal distribution ----
// Phi(x) for x >= 0 by the rational approximation 26.2.17 of Abramowitz and
// Stegun (absolute error below 7.5e-8).
double normalDistribution(double x);

// ---- grain sizes of the top layer of a column ----
struct TopLayerSizes {
  double d50 = 0.0;
  double d90 = 0.0;
  double dm = 0.0;  // mean diameter sum d(s) f(s)
};
// d50, d90 and dm of the fractions f[1..NoSizes] (coarsest first) of the
// diameters d[1..NoSizes + 1]; with one size all three are d[1].
TopLayerSizes topLayerSizes(const double* f, const double* d, int sizes);

// ---- bed-form height and bed roughness ----
// Van Rijn's dune height for the mean transport stage Tm of depth h and
// mean diameter dm (0 above Tm = 25), limited to half the two bed layers'
// thickness `layers` and to 3 h.
double bedFormHeight(double Tm, double h, double dm, double layers);
// Bed roughness of F 90 = 2..6 and F 103: `thin` when the two bed layers'
// thickness `layers` is at most d90; `rijnThinBed` selects the thin-bed
// value max(min(F 16, d90), F 398 x thickness) of the van Rijn family,
// otherwise max(F 16, F 398 x thickness). Returns < 0 where no rule
// applies (the roughness stays).
double bedRoughness(const Model& m, double d90, double formHeight, double h, double layers, bool rijnThinBed);

// ---- bed slope (F 182, F 109, F 274, F 204) ----
// Inclination (0..pi/2) of the plane with unit normal (nx, ny, nz) along
// the horizontal direction perpendicular to (tx, ty).
double slopeAngle(double nx, double ny, double nz, double tx, double ty);
// Slope factor S of the critical shear of every size at column b (bottom
// cell c, wall count w): 1 where F 182 asks for none. The column values of
// "bedangle" (F 274 above 1) are local to the call: F 109 stays as read.
double slopeFactor(const Model& m, int b, int c, int w);
// True when the slope factor can differ from 1 for this column.
bool slopeFactorApplies(const Model& m, int b, int w);

// ---- bend (F 214 to F 217) ----
struct BendQuantities {
  double Fb = 1.0;  // factor on the effective shear
  double Mb = 1.0;  // factor on the concentration
  double Ab = 0.0;  // addition to the concentration
};
bool bendActive(const Model& m);
// The bend quantities of column b (bottom cell c, wall count w, depth h).
BendQuantities bendQuantities(const Model& m, int c, int w, double h);

// ---- cohesive / non-cohesive mixture (F 84 = 7) ----
struct KonsformInput {
  double d = 0.0;          // diameter of the size (m)
  double d50 = 0.0;        // median diameter of the top layer (m)
  double tauc = 0.0;       // critical shear of d50 (Pa)
  double tau = 0.0;        // bed shear (Pa)
  double clayFraction = 0.0;  // fraction of sizes at most 2e-6 m, minus 1e-7
  double solidFraction = 0.0; // solid fraction of the top layer
  double fallVelocity = 0.0;  // of the size (m/s)
  double a = 0.0;          // reference level (m)
  double dstar = 0.0;      // dimensionless grain size of d
};
// The bed concentration of one size of a mixed cohesive bed, at least 0; a
// negative value is reported to the file "test" and replaced by 0.
double konsform(Model& m, const KonsformInput& in);

// ---- inflow edge (F 320) ----
// Gives the bottom cells behind the inflow faces the k of their interior
// neighbour (F 320 = 2 or 12: two cells in), so the bed shear at the inflow
// edge equals that of the interior.
void inflowShearCopy(Model& m);

// ---- column walks ----
// Wall count of column b: how many of its four plan neighbours inside
// block `block` hold no water column.
int wallCount(const Model& m, int block, int b);
// Sum of the half heights of the cells of the column above bottom cell c
// (half the water depth, m).
double columnHalfDepth(const Model& m, int c);

}  // namespace nivra
