#pragma once
// Control variables of the data sets F 201 to F 300, the solver data sets
// K 1 to K 6 and the view and output data sets P 2 to P 18 (member
// initialisers are the defaults the control-file reader stores before
// reading).
//
// Variables these data sets share with lower-numbered ones live with those:
// `WallRoughness` (F 16, also F 202), `SurfaceOption50Param` (F 58, also
// F 227), `SandSlideMode` and `ReposeAngle` (F 56, also F 270) and the
// per-equation `SecondNeighbourStencil` (F 63, also K 6). `F383Option`, which
// F 245 may switch on, lives with F 383; the start-up letter of the views
// (P 4) is `PlotVariable` of the view state.
#include <array>

#include "model/relaxed.h"

namespace nivra {

// The three slope rules of grid algorithm 9 (F 232).
struct F232Rules {
  int threshold = 1;                         // integer threshold
  int second = 0;                            // second integer
  double levelThreshold = 0.0;               // real threshold
};

struct ControlsF201to300 {
  // Per-equation tables are indexed by equation number: 1 to 3 the velocity
  // components, 4 the pressure correction, 5 k, 6 epsilon, 7 suspended
  // sediment, 8 and above the water-quality components.
  static constexpr int EquationSlots = 50;
  static constexpr int NoDischargeGroups = 9;    // discharge groups 1..9
  static constexpr int MaxP12List = 50;          // entries of the P 12 and P 13 lists
  static constexpr int MaxP17Records = 999;      // P 17 records
  static constexpr int P17RecordSize = 6;        // integers per P 17 record
  static constexpr int MaxInterresLines = 999;   // P 18 grid lines

  // ---- F 201 to F 210: vegetation, inflow profile, threads, depth law ----
  int VegdataParam1 = 1;                     // F 201 value 1: form of the "vegdata" file (1..5)
  int VegdataParam2 = 4;                     // F 201 value 2
  int VegdataSteps = 1;                      // F 201 value 3: data sets of the "vegdata" file
  int WallRoughnessMode = 0;                 // F 202 value 1: option of the inflow velocity profile
  int F203Option = 0;                        // F 203: pressure and vertical-velocity limiter, Rhie-Chow
  double F204Value = 0.0;                    // F 204: van Rijn formula
  int F205Value1 = 0;                        // F 205 value 1: corner weighting of a column's bed change
  double F205Value2 = 2.0;                   // F 205 value 2: its weighting constant (at least 1)
  int NoThreads = 0;                         // F 206: OpenMP team size and pieces of parallel loops
  int SecondOldLevel = 0;                    // F 208: above 0 keep a second older time level
  double MaxDepthGiven = -1.0;               // F 209: above 0 the largest depth of the depth law
  int F210Option = 0;                        // F 210: stored only

  // ---- F 212 to F 219: geometry options, van Rijn parameters, diagnostics ----
  int F212Option = 0;                        // F 212: cell and face geometry, result writer
  int F213Value1 = 0;                        // F 213 value 1: stored only
  double F213Value2 = 0.0;                   // F 213 value 2: stored only
  int F214Value1 = 0;                        // F 214 value 1: van Rijn option
  double F214Value2 = 0.0;                   // F 214 values 2 to 5: van Rijn parameters
  double F214Value3 = 0.0;
  double F214Value4 = 0.0;
  double F214Value5 = 0.0;
  int F215Value1 = 0;                        // F 215: van Rijn option and parameter
  double F215Value2 = 0.0;
  int F216Value1 = 0;                        // F 216: van Rijn option and parameter
  double F216Value2 = 0.0;
  int F217Value1 = 0;                        // F 217: van Rijn option and parameters
  double F217Value2 = 0.0;
  double F217Value3 = 0.0;
  int BugtrapIter = -10;                     // F 218 value 1: iteration of the diagnostic dumps
  int BugtrapCell = 0;                       // F 218 value 2: cell of the diagnostic dumps
  int F219Option = 0;                        // F 219: new water-flow driver, iteration check

  // ---- F 221 to F 235: solver, driver and grid options ----
  int F221Option = 0;                        // F 221: iteration check
  int F222Option = 1;                        // F 222: bed change at block edges
  int F223Option = 0;                        // F 223: velocity step, coefficient checks
  double F224Value = 100.0;                  // F 224: new water-flow driver
  double F225Value1 = 1.0;                   // F 225: geodata reader parameters
  double F225Value2 = 0.0;
  int F226Option = 0;                        // F 226: Rhie-Chow fluxes
  int F229Option = 0;                        // F 229: free-surface computation
  int F230Option = 0;                        // F 230: cell and face geometry
  int F231Option = 0;                        // F 231: grid generator
  F232Rules F232Values;                      // F 232: slope rules of grid algorithm 9
  int F233Option = 0;                        // F 233: water level from the pressure field
  int F234Option = 0;                        // F 234: pressure fluxes
  int SpecialTreatment = 0;                  // F 235 / F 245 value 1: multi-purpose flow-solver option

  // ---- F 236 to F 246: slides, discharge groups, nested blocks ----
  int SlideMode = 0;                         // F 236 value 1: sand-slide and moving-block option
  double SlideParam2 = 0.0;                  // F 236 value 2
  double SlideValue3 = 0.0;                  // F 236 value 3
  double SlideFactor = 0.8;                  // F 236 value 4
  // F 237: discharge (m3/s) per group 1..9; above 0 it replaces the group's
  // discharge when a grid file is read.
  std::array<double, NoDischargeGroups + 1> GroupDischargeGiven = filled<double, NoDischargeGroups + 1>(-1.0);
  int NestedSurfaceMode = 0;                 // F 238 value 1: water surface of nested blocks
  double NestedLevelValue = -20000.0;        // F 238 value 2: level given to nested blocks
  int F239Value1 = 50;                       // F 239: two-dimensional surface-field solution
  int F239Value2 = 350;
  int F241Option = 0;                        // F 241: cell and face geometry, grid generator
  int F242Option = 100;                      // F 242: most distribution rounds of a column's bed change (at least 1)
  double F244Value = 0.5;                    // F 244 value 1: relaxation of the eddy viscosity
  double F244Value2 = 0.8;                   // F 244 value 2: averaging of paired face fluxes
  int F245Value2 = 0;                        // F 245 value 2: merging of dry corners
  int F245Value3 = 0;                        // F 245 value 3: pulling up of dry corners (1 sets F383Option)
  int F246Value1 = 0;                        // F 246: water-level computation options
  int F246Value2 = 0;
  int F246Value3 = 0;
  double F246Value4 = 100.0;                 // F 246 value 4: its parameter

  // ---- F 247 to F 259: elastic stresses, reference cells, sediment options ----
  double YoungsModulus = 6.5e7;              // F 247 / F 410 value 1: E (Pa)
  double PoissonRatio = 0.4;                 // F 247 / F 410 value 2: nu
  double ShearModulus = 6.5e7;               // E / (2 (1 + nu)), derived by F 247 and F 410
  double LameLambda = 0.0;                   // E nu / ((1 + nu) (1 - 2 nu)), derived by F 247 and F 410
  int StressMode = 0;                        // F 248: 1 elastic stresses, 2 slide locations
  int F249Option = 0;                        // F 249: grid-file reader
  int RefGroup2 = 0;                         // F 250: second group of the reference-cell search
  int F251Value1 = 0;                        // F 251: van Rijn option
  double F252Value = 0.9;                    // F 252: bed-cell outflow and pressure fluxes
  int F253Option = 0;                        // F 253: block solver
  double F254Value = 0.5;                    // F 254: transient free-surface algorithm
  int F255Option = 0;                        // F 255: bed-change driver: 0 default, 1 timed, 2 none, 3 simple, 4 regrid
  double F256Value = 0.1;                    // F 256: van Rijn formula
  int DebugFiles = 0;                        // F 257: 2 writes extra debug result and grid files
  int F258Option = 0;                        // F 258: pressure and velocity correction
  int StressBoundaryMode = 9;                // F 259: boundary mode of the elastic stresses

  // ---- F 260 to F 275: groundwater, display start values, slides, turbulence ----
  int F260Option = 0;                        // F 260: stored only
  int BlockCouplingMode = 0;                 // F 261 value 1: coupling across block interfaces
  double F261Value2 = 0.5;                   // F 261 value 2: its relaxation
  int GroundwaterMode = 0;                   // F 262 value 1: groundwater computation
  double F262Value2 = 5.3e-06;               // F 262 value 2: groundwater coefficient
  // F 263: zero-gradient flag per group 1..9; 0 or above replaces the
  // group's flag when a grid file is read.
  std::array<int, NoDischargeGroups + 1> GroupZeroGradientGiven = filled<int, NoDischargeGroups + 1>(-1);
  int F264Option = 0;                        // F 264: layer solid fractions: -2 F 26, -1 from the grading
  double ResultSieveFraction = 0.5;          // F 265: percentile of the bed grain-size curve
  int F266Value1 = 0;                        // F 266: bank-stability option and parameters
  double F266Value2 = 0.65;
  double F266Value3 = 0.0;
  int SquaresOrContour = 0;                  // F 267: start drawing mode of the map
  int NestedBlockView = 0;                   // F 268: start value of the nested-block display
  int F269Value1 = 1;                        // F 269 value 1: boundary interpolation
  int F269Value2 = 1;                        // F 269 value 2: nested interpolation
  double F270Value2 = 0.0;                   // F 270 value 2: second sand-slide angle
  int InflowZoneMode = 0;                    // F 271: inflow-zone treatment
  int F272Option = 0;                        // F 272: turbulence sources
  int F273Value1 = 0;                        // F 273: wall-law option and factor
  double F273Value2 = 1.0;
  int BedAngleMode = 0;                      // F 274: above 0 repose angles from "bedangle"
  double F275Value1 = 1.44;                  // F 275: coefficients of the turbulence sources
  double F275Value2 = 1.92;

  // ---- F 276 to F 299: readers, writers and late options ----
  int F276Option = 1;                        // F 276: grid-file reader
  int F277Option = 0;                        // F 277: unstructured array allocation
  int F278Option = 0;                        // F 278: wet and dry factor
  int F279Option = 0;                        // F 279: van Rijn formula
  int F280Option = 0;                        // F 280: nested-block interfaces, grid generator
  int F281Value1 = 0;                        // F 281: eddy-viscosity option and factor
  double F281Value2 = 1.0;
  int F282Option = 0;                        // F 282: free-surface computation
  int F283Option = 0;                        // F 283: water-level computation
  int F284Option = 0;                        // F 284: pressure fluxes
  int F285Option = 0;                        // F 285 value 1 / F 376: sediment time loop
  int F285Value2 = 0;                        // F 285 value 2: stored only
  int F287Option = 0;                        // F 287 value 1: grid update after a surface change
  double F287Value2 = 0.5;                   // F 287 values 2 and 3, read when value 1 is 6
  double F287Value3 = 2.0;
  int F289Value1 = 0;                        // F 289: slide options (value 3 stored only)
  int F289Value2 = 0;
  int F289Value3 = 0;
  int F289Value4 = 0;
  double F290Value1 = 0.0;                   // F 290 value 1: eddy viscosity
  double F290Value2 = 0.0;                   // F 290 value 2: stored only
  int F291Value1 = 0;                        // F 291: velocity step, momentum sources, velocity correction
  int F291Value2 = 0;
  int F291Value3 = 0;
  int F292Value1 = 0;                        // F 292: transient terms and water-level coefficients
  double F292Value2 = 0.0;
  int F293Option = 0;                        // F 293: 1 appends a line per iteration to "reslog"
  int F294Option = 0;                        // F 294: structured-array allocation
  double F295Value = 1.0;                    // F 295: factor of the "bedrough.new" writer
  int F296Option = 0;                        // F 296: pressure correction (needs F 206 0)
  int F297Option = 3;                        // F 297: "unstruc" writer (2..4)
  int F298Value1 = 0;                        // F 298: OpenFOAM export options
  double F298Value2 = 1e20;
  double F298Value3 = 1e20;
  int MergeFlatCorners = 0;                  // F 299: above 0 merge corners closer than 1e-8 in z

  // ---- K 1 to K 6: iteration limits and per-equation solver settings ----
  int iterGlobalMax = 40000;                 // K 1 value 1: most outer iterations of a water-flow run
  int InnerIterMax = 50000;                  // K 1 value 2: most inner iterations
  int K2Value1 = 0;                          // K 2 value 1: written back to "control.new"
  int K2Value2 = 1;                          // K 2 value 2: option of the water-flow drivers
  std::array<double, EquationSlots> RelaxCoeff = defaultRelaxCoeff();  // K 3: under-relaxation
  std::array<int, EquationSlots> SolverSweeps = defaultSolverSweeps(); // K 4: sweeps per solver call
  std::array<int, EquationSlots> MultigridEq{};                        // K 5: acceleration before the solver

  // ---- P 2 to P 18: views at start, output requests ----
  double P2Value1 = 1.0;                     // P 2: written back to "control.new" only
  double P2Value2 = 1.0;
  double P2Value3 = 1.0;
  double P2Value4 = 0.0;
  double P2Value5 = 0.0;
  int ProfileIndex = 2;                      // P 3 value 1: profile shown at start
  // The window's commands set the next three while the plan exports of a
  // computation read them on its worker: relaxed (model/view_state.h).
  Relaxed<int> ProfileDirection = 2;         // P 3 value 2
  Relaxed<int> PlotLevel = 2;                // P 3 value 3: level shown at start
  Relaxed<int> PlotSize = 1;                 // P 3 value 4: size shown (0 all sizes)
  int P5Option = 0;                          // P 5: stored only
  double P6Value1 = 0.0;                     // P 6: stored only
  double P6Value2 = 0.0;
  int P6Given = 0;                           // 1 once P 6 was read
  char P7Letter = 0;                         // P 7: stored only
  int P8Option = 0;                          // P 8: option of the map view
  int NumberedCon2res = 0;                   // P 9: numbered "con2res" and "compres"
  int ResultInterval = 0;                    // P 10: results every that many iterations (0 never)
  int PrintType = 0;                         // P 11: print type of the iteration check
  int P12Value1 = 0;                         // P 12: a value, a count and a list (stored only)
  int P12Count = 0;
  std::array<int, MaxP12List + 1> P12List{}; // entries 1..P12Count
  int P13Value1 = 0;                         // P 13: as P 12
  int P13Count = 0;
  std::array<int, MaxP12List + 1> P13List{};
  double P14Value = 0.0;                     // P 14: stored only
  int DebugWriteIter = 0;                    // P 15: write results around bed-change updates after it
  int P16Value1 = 0;                         // P 16: range options of the map and profile views
  int P16Value2 = 0;
  int P16Value3 = 0;
  int P16Value4 = 0;
  int NoP17Records = 0;                      // P 17 records read
  // P 17 records 1..NoP17Records, six integers each: the values of the data
  // set in the order 1, 2, 4, 5, 3, 6.
  std::array<int, (MaxP17Records + 1) * P17RecordSize> P17Records{};
  int NoInterresLines = 0;                   // P 18: grid lines i of the interpolated-results output
  std::array<int, MaxInterresLines + 1> InterresLines{};  // entries 1..NoInterresLines

  int& p17(int record, int k) { return P17Records[record * P17RecordSize + k]; }
  int p17(int record, int k) const { return P17Records[record * P17RecordSize + k]; }

  template <typename T, std::size_t N>
  static constexpr std::array<T, N> filled(T v) {
    std::array<T, N> a{};
    for (T& x : a) x = v;
    return a;
  }
  static constexpr std::array<double, EquationSlots> defaultRelaxCoeff() {
    std::array<double, EquationSlots> a{};
    a[1] = a[2] = a[3] = 0.8;
    a[4] = 0.2;
    a[5] = a[6] = 0.5;
    return a;
  }
  static constexpr std::array<int, EquationSlots> defaultSolverSweeps() {
    std::array<int, EquationSlots> a = filled<int, EquationSlots>(1);
    a[4] = 5;
    return a;
  }
};

}  // namespace nivra
