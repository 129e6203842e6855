#pragma once
// Control variables of the data sets F 101 to F 200 (member initialisers are
// the defaults the control-file reader stores before reading; a default may
// lie outside the range a data set accepts, F 148 for one).
#include <array>

#include "model/sediment_sizes.h"

namespace nivra {

struct ControlsF101to200 {
  // ---- grid generation and geometry ----
  int ShorelineSmoothing = 0;                // F 102: fit shoreline corners, triangles, smooth block corners
  int F112Option = 0;                        // F 112: 1 the grid reader rebuilds the column tables
  int F126Option = 0;                        // F 126: extra geometry pass, nested interfaces
  int F129Option = 0;                        // F 129: bed interpolation option
  std::array<int, 4> ModifyGridParams{};     // F 130: i1, i2, j1, j2 of the refined grid window
  int NestedGrids = 0;                       // F 137: 1 several neighbours on one side
  int ExtrapolateIterations = 20;            // F 147 value 1: extrapolation to a new grid
  int ExtrapolateMode = 2;                   // F 147 value 2
  int ExtrapolateMode2 = 1;                  // F 147 value 3
  double ExtrapolateFactor = 0.2;            // F 147 value 4
  double ExtrapolateFactor2 = 1.0;           // F 147 value 5
  double ExtrapolateFactor3 = 1.0;           // F 147 value 6
  int F159Mode = 1;                          // F 159 value 1: width-averaged 2-D grid
  int WetDryColumnMode = 0;                  // F 159 value 2: wet and dry columns
  int F159Value3 = 0;                        // F 159 value 3
  int F159Value4 = 1;                        // F 159 value 4
  int GridCheckMode = 0;                     // F 159 value 5: grid checks
  int F159Derived1 = 0;                      // copy of F 159 value 2 kept through a run
  int F159Derived2 = 0;                      // copy of F 159 value 5 kept through a run
  double WettingDepth = 0.0;                 // F 162: a dry column stays empty below this mean depth
  int F165Option = 0;                        // F 165: number columns from jend down to jstart
  double EdgeMatchTolerance = 1e-05;         // F 191: tolerance when cell edges are matched
  double DepthScale = 1.0;                   // F 192: factor of the level-count depth law
  double F193Value = 1e-08;                  // F 193: minimum face area

  // ---- writing and the sediment time loop ----
  int F101Option = 0;                        // F 101 value 1: stepwise "unstruc" writer
  int F101Value2 = 0;                        // F 101 value 2
  int F101Value3 = 0;                        // F 101 value 3
  int F101Value4 = 0;                        // F 101 value 4
  int F101Limit = 0;                         // smallest positive F 101 value, at most 1,000,000
  int F160Option = 0;                        // F 160: bed material: 0 the column's layer 1, else its neighbours' mean
  int F188Option = 0;                        // F 188: sediment-stage range: 0 the grid, -1 nested blocks, n block n

  // ---- sediment, bed layers and bed change ----
  int F103Option = 0;                        // F 103: sediment transport formulas
  double MinLayerThickness = -1.0;           // F 106: unit thickness of the bed layers (m); else the largest grain
  std::array<double, 3> BedSlopeParams{1.23, 0.78, 0.2};  // F 109: bed-slope effect
  double F110Value1 = 2.0;                   // F 110 value 1: van Rijn parameter
  double F110Value2 = 0.01;                  // F 110 value 2
  std::array<double, SizeSlots> CohesionPerSize{};  // F 131: shear (Pa) below which size s does not erode (slot 0 unused)
  int NoLayers = 2;                          // F 134: bed layers of a column (2: active layer 1 over layer 0)
  int BedAdjustMode = 0;                     // F 144 value 1
  double BedAdjustValue = 0.0;               // F 144 value 2
  int F163Option = 0;                        // F 163: corner limits: 1 deposit up to the water depth, 2 no limit
  int F169Option = 0;                        // F 169 value 1: van Rijn option
  double F169Value = 0.0;                    // F 169 value 2
  int F172Option = 0;                        // F 172 value 1: van Rijn option
  double F172Value2 = 2.0;                   // F 172 value 2
  double F172Value3 = 2.3333333333333335;    // F 172 value 3 (7/3)
  int F174Value2 = 0;                        // F 174 value 2: sediment inflow concentration option
  double F174Value3 = 0.1;                   // F 174 value 3 (read when value 2 is 5)
  int F198Option = 0;                        // F 198: above 0 the sand slides follow every bed change

  // ---- water-flow drivers, pressure and velocity correction ----
  int F104Option = 0;                        // F 104: only with F 206 = 0
  int SurfaceUpdateInterval = 10;            // F 105: outer iterations between surface updates
  int F111Option = 0;                        // F 111: tested, then always 0
  int F113Option = 0;                        // F 113: Rhie-Chow face fluxes (switched by the drivers)
  int F113Saved = 0;                         // F 113 as read
  int PressureGradientMode = 0;              // F 114: pressure-gradient source variant
  int F128Option = 0;                        // F 128: 1 recompute the pressure after a grid update
  double F132Value = 0.0;                    // F 132: water level from the pressure field
  int GravitySourceOn = 0;                   // F 135: at least 1 adds the gravity source
  double F136Value = 0.0;                    // F 136: limit of the pressure and w limiter
  int F143Option = 0;                        // F 143: drivers, grid update, structured arrays
  double F148Value = -0.1;                   // F 148: water level from the pressure field
  int GridLevels = 0;                        // F 152: grid levels solved one after the other
  int ResidualNorm = 1;                      // F 153: how the residuals are formed
  int F154Value1 = 0;                        // F 154 value 1: wet and dry surfaces
  double F154Value2 = 0.0;                   // F 154 value 2: smoothing of surface levels
  int F166Option = 0;                        // F 166: surface update after a grid update
  int FastSolver = 0;                        // F 170: fast coupled driver above 0
  int F171Option = 0;                        // F 171: velocity correction option
  int F174Option = 0;                        // F 174 value 1: boundaries; above 0 reads "cyclic"
  double F175Value = 0.1;                    // F 175: transient free-surface parameter
  int F178Option = 0;                        // F 178: transient free surface and slopes
  int F179Value1 = 1;                        // F 179 value 1: transient free surface
  int F179Value2 = 0;                        // F 179 value 2
  int F180Option = 0;                        // F 180: pressure fluxes
  int PressureDebugMode = 0;                 // F 183: debug output of the pressure correction
  int F184Option = 0;                        // F 184: pressure coefficients
  int F186Option = 0;                        // F 186: main driver and unstructured arrays
  int F187Option = 0;                        // F 187: block surface adjustment
  int F200Value1 = 0;                        // F 200 value 1: initial flow field
  double F200Value2 = 0.0001;                // F 200 value 2
  double F200Value3 = 0.0001;                // F 200 value 3
  double F200Value4 = 0.001;                 // F 200 value 4
  double F200Value5 = 0.001;                 // F 200 value 5

  // ---- turbulence, wall laws and diffusion ----
  int F120Option = 0;                        // F 120: sets the wall-law variant to 1000
  int F121Option = 0;                        // F 121: turbulence sources, eddy viscosity
  double MinKinEnergy = 1e-20;               // F 138: lower limit of k
  double WallLawCoeff1 = 1.0;                // F 139 value 1
  double WallLawCoeff2 = 1.0;                // F 139 value 2 (value 1 when only that is read)
  double EddyViscFactor1 = 1.0;              // F 149 value 1
  double EddyViscFactor2 = 1.0;              // F 149 value 2
  int F150Value1 = 0;                        // F 150 value 1
  int F150Value2 = 0;                        // F 150 value 2: wall-law option
  int F176Value1 = 0;                        // F 176 value 1: exchange coefficient option
  double F176Value2 = 0.0;                   // F 176 value 2: its factor
  int F185Value1 = 0;                        // F 185 value 1: wall-law option
  double F185Value2 = 0.43;                  // F 185 value 2: wall-law coefficient

  // ---- solvers and multigrid ----
  int SolverVariant = 0;                     // F 164: point-iterative and multigrid variant
  int MgLevelsRequested = 0;                 // F 168: multigrid levels, 0 none
  int SavedMultigridLevels = 0;              // F 168 as read, restored after a run

  // ---- vegetation ----
  int VegetationMode = 0;                    // F 115: above 0 reads "vegdata"

  // ---- stored only ----
  int F116Option = 0;                        // F 116
  int F125Option = 0;                        // F 125
  int F140Option = 0;                        // F 140
  double F141Value = 100.0;                  // F 141
  int F177Option = 0;                        // F 177
};

static_assert(holdsEverySize(std::tuple_size_v<decltype(ControlsF101to200::CohesionPerSize)>));

}  // namespace nivra
