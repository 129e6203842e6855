#pragma once
// Control variables of the data sets F 1 to F 100 (member initialisers are
// the defaults the control-file reader stores before reading). Several data
// sets share a variable; the one read last wins.
#include <array>

namespace nivra {

struct ControlsF1to100 {
  // --- Run choice and option letters (F 1 to F 7) ---
  char RunLetter = 'N';                      // F 1: D debug, E extra residuals, Q grid statistics
  std::array<char, 20> RunChoice{};          // F 2: run-choice letters (positions 0..9 performed)
  double F3Value = 1e-06;                    // F 3
  double F4Value1 = 0.5;                     // F 4 value 1
  int ConcIterations = 50;                   // F 4 value 2: concentration iterations per time step
  double F4Value3 = 0.01;                    // F 4 value 3
  double F5Value = 1.0;                      // F 5: sine of the angle read (the default is no sine)
  std::array<double, 3> RijnConcCoeff{0.015, 1.5, 0.3};  // F 6: van Rijn reference concentration
  std::array<char, 9> F7Letters{};           // F 7: option letters, positions 1..8
  int AllOutflowCorrection = 0;              // F 7 E: velocity correction on all outflow cells
  int F7FlagN = 0;                           // F 7 N
  int F7FlagV = 0;                           // F 7 V
  int F7FlagI = 0;                           // F 7 I
  int F7FlagA = 1;                           // F 7 A clears it
  int F7FlagZ = 0;                           // F 7 Z
  int F7FlagX = 0;                           // F 7 X
  int F7FlagC = 1;                           // F 7 C clears it
  int F7PlotGrid = 0;                        // F 7 P: 1, G: 2
  int F182Value1 = 0;                        // F 7 B / F 182: van Rijn option

  // --- Sediment and turbulence parameters (F 8 to F 28) ---
  double F8Value = 0.1;                      // F 8
  double F9Value = 1.0;                      // F 9
  char SedimentFormula = 'R';                // F 10: A E I M R S Y (R: van Rijn)
  double SedDensity = 2.65;                  // F 11 value 1: relative density of the grains
  double F11Value2 = -0.047;                 // F 11 value 2: coefficient of the sediment formulas
  double F12Factor = 1.0;                    // F 12: divisor of the stratified face coefficients
  double F13Value = 0.0;                     // F 13
  double ArtViscosity = 0.0;                 // F 14: artificial viscosity
  int WallLawMode = 0;                       // F 15: wall-law variant (F 120 sets 1000)
  double Roughness = -2.0;                   // F 16: roughness in m (negative: from the Strickler value)
  double WallRoughness = 0.0;                // F 16 / F 202 value 2: roughness of the inflow profile
  double TimeStep = 1e-20;                   // F 17 / F 33 value 1: transient above 1e-8
  double SedDensityFactor = 0.0;             // F 18: sediment-induced density source
  double F19Value = 0.0;                     // F 19
  int RunPasses = 1;                         // F 20: passes of the initial run over F 2
  double RhieChowRelax = 1.0;                // F 21: relaxation of the Rhie-Chow fluxes
  double F22Value1 = 0.35;                   // F 22 / F 25 value 1
  double F22Value2 = 2.0;                    // F 22 / F 25 value 2
  double F23Value1 = 0.0;                    // F 23: accelerated deposition
  double F23Value2 = 0.0;
  int TurbulenceModel = 0;                   // F 24
  double F25Value3 = 0.5;                    // F 25 value 3
  double F25Value4 = 0.8;                    // F 25 value 4
  int F25Value5 = 5;                         // F 25 value 5
  double F26Value = 0.5;                     // F 26: solid volume fraction of the bed (bulk bed x F 26 = solids)
  int F27Option = 0;                         // F 27: second-order upwind for sediments
  int F28Value1 = 1;                         // F 28 values 1 to 4
  int F28Value2 = 2;
  int F28Value3 = 0;
  double F28Value4 = 1.0;

  // --- Time step, free surface and water levels (F 30 to F 54) ---
  std::array<int, 6> BedConcFlag{};          // F 30: per-size flags; value 1 = 2 empties bed layer 1 at the start
  double F31Value1 = 0.8;                    // F 31
  double F31Value2 = 0.8;
  double F32Value = 0.0;                     // F 32
  int InnerIterations = 1;                   // F 33 value 2: inner iterations per time step
  double ArtEddyVisc = 0.0;                  // F 34: artificial eddy viscosity
  double F35Value = 0.5;                     // F 35
  int FreeSurfaceAlgorithm = 0;              // F 36
  int F157Option = 0;                        // F 36 11 / F 157: velocity-correction option
  int F181Option = 0;                        // F 36 / F 181: pressure-correction option
  int TransientSediment = 0;                 // F 37: bed exchange: 1 imposed bed conc., 2 erosion flux, 3 layer stack
  double ResidualLimit = 1e12;               // F 38: upper limit of the residuals
  double F39Value = 1.0;                     // F 39
  double StratificationFactor = 0.0;         // F 40: stratification damping
  double WaterLevelF41 = 0.0;                // F 41 / F 375: water level for the grid-file reader
  double WaterLevelF42 = 0.0;                // F 42: water level for the grid-file reader
  int WaterLevelSource = 0;                  // data set that gave the water level (41, 42, 375)
  double F47Value1 = 0.05;                   // F 47: bed interpolation parameters
  double F47Value2 = 1e10;                   // F 47 value 2: search window; 1e10 = none
  int ResultFormat = 0;                      // F 48: print code of the result files
  int NoComponents = 0;                      // F 50: water-quality components
  double MomentumSourceCoeff = 0.0;          // F 51 / F 80 value 1: extra momentum source
  int MomentumSourceGiven = 0;               // set by F 51 and F 80
  std::array<double, 3> WindParams{};        // F 52: wind speed and its x and y factors
  int PrintInterval = 100;                   // F 53 value 1: result-writing interval
  int F53Value2 = 100;
  int F53Value3 = 1;
  int PrintOption = 1;                       // F 53 value 4
  double F54Value = 0.002;                   // F 54

  // --- Sand slides, surface update, grid options (F 56 to F 70) ---
  int SandSlideMode = 0;                     // F 56 / F 270 value 1: sand-slide option
  double ReposeAngle = 1.0;                  // F 56 value 2 / F 270 value 3: slope limit
  int F58Value1 = 1;                         // F 58 values 1 to 10
  int F58Value2 = 0;
  int F58Value3 = 0;
  int SurfaceOption50Param = 1;              // F 58 value 4 / F 227: surface update 50
  double F58Value5 = 0.02;
  double F58Value6 = 2.0;
  double F58Value7 = 2.0;
  double F58Value8 = 0.0;
  double F58Value9 = 1.0;
  double F58Value10 = 0.0;
  int F60Value1 = 0;                         // F 60 value 1: van Rijn option (F 110 needs 1)
  int F60Value2 = 0;
  double F61Value = 0.0;                     // F 61: blending of face coefficients and fluxes
  int F62Option = 0;                         // F 62
  int F63Option = 0;                         // F 63: unstructured array option
  std::array<int, 50> SecondNeighbourStencil{};  // K 6 per equation; F 63 1 sets 8 and 9
  int GridAlgorithm = 11;                    // F 64: unstructured grid algorithm
  int SurfaceLevelFlag = 0;                  // F 64: 1 for algorithms with surface reference cells
  int MaxCeller = 50000;                     // F 65: cell capacity
  int MaxFlater = 80000;                     // F 65: surface capacity
  int MaxPoints = 50000;                     // F 65: point capacity
  int MaxNestedElements = 10000;             // F 65: nested-element capacity (at least 2)
  int MaxExtraSurfaces = 1000;               // F 65: extra-surface capacity (at least 2)
  double F66Blend = 0.0;                     // F 66: blend with the partner cell
  int TemperatureComponent = 0;              // F 67: 1 water temperature as component 0
  // F 67 / Q 0: names of the water-quality components, 40 characters each.
  std::array<char, 40 * 40> ComponentName{};
  int Hydrostatic = 0;                       // F 68
  int F69Value1 = 0;                         // F 69: pressure, flux and correction options
  int F69Value2 = 0;
  int F69Value3 = 0;
  int F69Value4 = 0;
  int F69Value5 = 0;
  int F69Value6 = 0;
  int F69Value7 = 0;
  int F70Option = 0;                         // F 70: cell and face geometry option

  // --- Turbulence, wind, momentum sources (F 71 to F 83) ---
  int TurbDensFlag = 0;                      // F 71
  double MinGamma = 0.001;                   // F 72: minimum eddy viscosity
  int WindOption = 0;                        // F 73: wind drag option
  int TransientScheme = 0;                   // F 74
  double F75Value = 0.0;                     // F 75: momentum-source parameter
  int F75Given = 0;                          // set by F 75
  double FaceCoeffFactor = 1.0;              // F 76 value 1: diffusion factor, other faces
  double FaceCoeffFactor2 = 1.0;             // F 76 value 2: diffusion factor, bed faces
  double StratificationExponent = 0.0;       // F 76 value 3: Richardson-number damping
  double Diffusivity = 1.0;                  // F 77: diffusivities of turbulence model 6
  double Diffusivity2 = 1.0;
  int BedSlopeTransferMode = 0;              // F 78: transfer of sizes down the cross slope; value 2 (next) its strength
  double BedSlopeTransferCoeff = 0.6;
  int F79Value1 = 0;                         // F 79 value 1 (value 2 is NoSizes of G 1)
  double F80Value2 = 0.0;                    // F 80 value 2: second momentum-source coefficient
  int TimeiRecordsMax = 200;                 // F 81: capacity of the "timei" records
  double F82Value1 = -0.5;                   // F 82: eddy-viscosity coefficients
  double F82Value2 = 10.0;
  double F82Value3 = -1.5;
  double F82Value4 = 3.33;
  std::array<double, 4> RijnBedloadCoeff{0.053, 2.1, 0.3, 1.5};  // F 83: van Rijn bed load

  // --- Options, depths and the reference cell (F 84 to F 99) ---
  int F84Option = 0;                         // F 84
  int F85Option = 0;                         // F 85
  double F86Value = 0.001;                   // F 86 / F 94 value 2: small length
  double LevelExponent = 0.6;                // F 87: depth law of the level counts
  double MaxEddyViscosity = 1000.0;          // F 88
  double ShorelineShiftLimit = 0.5;          // F 89: largest shift of a shoreline corner
  int BedroughMode = 0;                      // F 90: 1 roughness from "bedrough"
  int iPres = 0;                             // F 91: pressure reference cell, i
  int jPres = 0;                             // F 91: pressure reference cell, j
  int F92Option = 0;                         // F 92: wall-law option (F 95 sets 2)
  double F93Value = 1.0;                     // F 93
  int F93Given = 0;                          // set by F 93
  double MinDepth = -0.001;                  // F 94 value 1 / F 86: dry below (negative: computed)
  double MinDepth2 = 0.01;                   // F 94 value 2 / F 86: two levels below
  double F95Value1 = 0.5;                    // F 95
  double F95Value2 = 0.2;
  int F96Option = 0;                         // F 96
  int F98Option = 0;                         // F 98: block correction option
  int F99Option = 1;                         // F 99: time steps between grid regenerations on the moved bed

  // Name of water-quality component c (40 characters).
  char* componentName(int c) { return ComponentName.data() + 40 * c; }
  const char* componentName(int c) const { return ComponentName.data() + 40 * c; }
};

}  // namespace nivra
