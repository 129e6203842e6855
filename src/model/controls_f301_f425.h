#pragma once
// Control variables of the data sets F 301 to F 425 (member initialisers are
// the defaults the control-file reader stores before reading). Most are late
// options that each switch one piece of one computation; a few carry small
// tables (F 317, F 318, F 329, F 337).
//
// Variables these data sets share with lower-numbered ones live with those:
// `WaterLevelF41` and `WaterLevelSource` (F 41, also F 375), `F285Option`
// (F 285, also F 376) and the elastic constants `YoungsModulus`,
// `PoissonRatio`, `ShearModulus`, `LameLambda` (F 247, also F 410).
#include <array>

namespace nivra {

struct ControlsF301to425 {
  // ---- F 301 to F 316: iteration limits, MPI, wall laws, 2D flow --------------
  double F301Value = 1e10;                   // F 301: threshold of the iteration check and fast/2D drivers
  int F303Option = 0;                        // F 303: stored only
  int F304Option = 0;                        // F 304: erosion cap: 1 at least the cell concentration, 2 and at most C_eq
  int F305Option = 0;                        // F 305: wall laws
  int F306Option = 0;                        // F 306: above 0 "fracres" is not read and the layers are not laid afresh
  int MpiBlocks = 0;                         // F 308: partitions, ".mpi%d" suffix (0 none)
  int F309Option = 0;                        // F 309: result writers
  int F310Option = 0;                        // F 310: layers unlike the grid by 10 %: 0 stop, 1 fit them, 2 keep them
  int ShallowWater2D = 0;                    // F 311: 1 depth-averaged 2D shallow-water run
  int F312Option = 0;                        // F 312: wall laws
  int F313Option = 0;                        // F 313: stored only
  int F314Value1 = 0;                        // F 314: "unstruc" reader options (0 or 1)
  int F314Value2 = 0;
  int F315Option = 0;                        // F 315: stored only
  int F316Option = 0;                        // F 316: pressure correction, needs F 206 0

  // ---- F 317, F 318: integer lists, entries 1..98 (entry 0 unused) -----------
  std::array<int, 99> F317List{};            // F 317 n v: entry 1 is the column pressure limit
  std::array<int, 99> F318List{};            // F 318 n v: stored only

  // ---- F 319 to F 336: surface algorithms, slides, writer switches -----------
  int F319Option = 0;                        // F 319: stored only
  int F320Option = 0;                        // F 320: inflow shear, van Rijn concentration
  int F322Value1 = 0;                        // F 322: water-level equation of F 36 9
  int F322Value2 = 0;                        //        surface-algorithm dispatch
  int F323Option = 0;                        // F 323: surface computation (F 36 9 wants 1)
  int F324Option = 0;                        // F 324: stored only
  int F325Mode = 0;                          // F 325: slides, free surface of F 36 11..19
  double F326Value1 = 1.0;                   // F 326: water-level boundary terms
  int F326Value2 = 0;
  int F327Option = 0;                        // F 327: eddy viscosity of the velocity step
  int UseMbFlowNew = 0;                      // F 328: 1 selects MbFlowNew in letter W
  // F 329: writer switches read by the result writers and the views.
  std::array<int, 20> F329List = {1, 1};
  double F330Value1 = 0.0;                   // F 330: stored only
  double F330Value2 = 0.0;
  int F331Option = 2;                        // F 331: stored only
  double F332Value = 1.0;                    // F 332: surface slopes of F 36 11..19
  int F333Option = 0;                        // F 333: free surface of F 36 11..19
  double F334Factor = 1.0;                   // F 334: slide computation
  double F334Value2 = 0.2;                   //        eddy viscosity
  double F335Limit = 1e50;                   // F 335: limit of the sediment loop and driver
  int F336Option = 0;                        // F 336: water-flow driver

  // ---- F 337: discharge per discharge group (0..99) and MPI block (1..9) -----
  static constexpr int F337Groups = 100;
  static constexpr int F337Blocks = 20;
  std::array<double, F337Groups * F337Blocks> F337Discharge{};
  double& f337Discharge(int group, int block) { return F337Discharge[group * F337Blocks + block]; }

  // ---- F 338 to F 349: slide blocks, grid-file reader, surface field ---------
  double BlockSourceFactor = 1000.0;         // F 338: block source term, eddy viscosity
  int SlideBlockOffset = 0;                  // F 339: slide-block variant
  int F340Option = 0;                        // F 340: "unstruc" reader (1..9 when given)
  int F341Option = 0;                        // F 341: momentum sources (0..9)
  int F342Option = 1;                        // F 342: map view
  int SurfaceFieldSolver = 0;                // F 343: solver of the 2D surface field
  int F344Option = 0;                        // F 344: multigrid solver
  double F345Value = 1e-5;                   // F 345: 2D surface field
  int F346Option = 0;                        // F 346: surface update
  int F347Option = 0;                        // F 347: free surface of F 36 11..19
  int InterfaceFluxMode = 0;                 // F 348: above 0 links interface blocks
  int F349Option = 0;                        // F 349: "unstruc" reader

  // ---- F 350: adaptive time step of the sediment loop -------------------------
  double F350Value1 = 0.0;
  double F350Value2 = 0.0;                   // smallest time step, at most value 1
  double F350Value3 = 0.0;
  double F350Value4 = 0.0;
  int AdaptiveTimeStep = 0;                  // 1 once F 350 is accepted

  // ---- F 351 to F 367: surface field, OpenFOAM, geodata, statistics ----------
  int SurfaceField2D = 0;                    // F 351: 2D water-surface field
  double SurfaceField2DFactor = 1.0;         //        and its factor (at least 0.0001)
  int F352Value1 = 0;                        // F 352: water-level equation of F 36 7
  int F352Value2 = 0;
  int F353Option = 1;                        // F 353: free surface of F 36 11..19
  int OpenFoamLevels = 0;                    // F 354: OpenFOAM export
  int F354Value2 = 0;                        //        and its alpha1 reader
  int F355Value1 = 0;                        // F 355: pressure-gradient source variants
  double F355Value2 = 0.5;
  int GeodataInterval = 0;                   // F 356: every n-th geodata point drawn
  int GeodataWriteInterval = 1;              // F 356 copy: every n-th point in "geodata.new"
  int F357Value1 = 0;                        // F 357: bed-cell terms of the pressure correction
  double F357Value2 = 1e30;
  int StatisticsStart = 0;                   // F 358: time-averaged statistics
  int StatisticsParam2 = 0;
  int StatisticsParam3 = 0;
  int StatisticsParam4 = 0;
  double F358Value5 = 0.0;
  double F358Value6 = 0.0;
  double F359Value1 = 0.0;                   // F 359: block surface of F 36 11..19
  double F359Value2 = 0.001;
  int F360Value1 = 0;                        // F 360: cross-section flux correction
  double F360Value2 = 1.1;
  int F361Value1 = 0;                        // F 361: surface slopes of F 36 11..19
  double F361Value2 = 0.0;
  int F362Option = 0;                        // F 362: face coefficients (0..3)
  double F363Value1 = 0.0;                   // F 363: x and y scales of "geodata.new"
  double F363Value2 = 0.0;
  int F363Given = 0;
  double F364Value1 = 0.0;                   // F 364: geodata-point view
  double F364Value2 = 0.0;
  int F364Given = 0;
  int F365Option = 0;                        // F 365: map view
  int F366Option = 0;                        // F 366: boundary conditions
  double F367Value = -1.0;                   // F 367: boundary conditions (-1 not given)

  // ---- F 368 to F 386: braiding, dunes, regions, wet and dry columns ---------
  int F368Value1 = 2;                        // F 368: braiding index
  double F368Value2 = 0.001;
  double F368Value3 = 0.1;
  double F368Value4 = 0.2;
  double F368Value5 = 0.3;
  int F368Value6 = 4;
  int BraidingGiven = 0;
  int F369Option = 0;                        // F 369: special surface and bed treatment
  int F370Value1 = 0;                        // F 370: dune model
  int F370Value2 = 0;
  int F370Value3 = 0;                        // at least value 2
  int F370Value4 = 0;                        // at most MaxJ - 2
  int F370Value5 = 0;                        // above 0
  int LevelRegions = 0;                      // F 371: region-wise water levels
  int F371Value2 = 0;
  int F371Value3 = 0;
  int F372Option = 0;                        // F 372: velocity correction
  int F373Option = 0;                        // F 373: pressure residual, needs F 206 > 0
  int F374Option = 1;                        // F 374: multigrid pieces
  double F376Value1 = 0.0;                   // F 376: stored only (sets F285Option 3)
  double F376Value2 = 0.0;
  int F377Option = 0;                        // F 377: inflow concentrations
  int F378Option = 0;                        // F 378: braiding index
  int F379Value1 = 0;                        // F 379: depth limit of shallow columns
  double F379Value2 = 5.0;
  double F379Value3 = 0.001;
  int F380Option = 0;                        // F 380: wet and dry columns of the generator
  double F381Value1 = 0.0;                   // F 381: level bounds of the surface update
  double F381Value2 = 0.0;                   //        (value 1 at most value 2)
  int F381Given = 0;
  int F382Option = 0;                        // F 382: velocity step
  int F383Option = 0;                        // F 383: dry-point cleaning
  double F384Value1 = -1e20;                 // F 384: stored only
  double F384Value2 = -1e20;
  int CohesionMode = 0;                      // F 385: cohesion of the bed layers (2 from "cohesion", 4 dry columns only)
  double F385Value2 = 0.0;
  int DredgingMode = 0;                      // F 386: dredging

  // ---- F 387 to F 409: grid generator, bed change, slides, wall laws ---------
  double MinColumnDepth = -1.0;              // F 387: least column depth (-1 not given)
  double F388Value = 1.0;                    // F 388: velocity correction
  int F389Option = 1000000;                  // F 389: time steps between the "alldata" files of the sediment loop
  int SnapInflowPoints = 0;                  // F 390: 1 snaps inflow points in the wet/dry steps
  int F391Option = 0;                        // F 391: triangular cells, wet/dry columns
  int F392Option = 0;                        // F 392: "alldata" reader
  int F393Option = 0;                        // F 393: "alldata" reader
  int F394Option = 0;                        // F 394: above 0 marks group surface columns
  int F395Option = 0;                        // F 395: grid modification, water-flow driver
  double F395Value2 = 0.0;
  double F395Value3 = 0.0;
  int F396Option = 0;                        // F 396: not 0: every corner takes a quarter of its column's bed change
  int F397Value1 = 0;                        // F 397: wall laws
  int F397Value2 = 0;
  double F397Value3 = 0.1;
  double F397Value4 = 0.1;
  double F398Value = 3.0;                    // F 398: sediment transport formulas
  int F399Option = 0;                        // F 399: "unstruc" reader
  int F400Option = 0;                        // F 400: raises NoComponents after the read
  int F401Option = 0;                        // F 401: slide set-up
  double F402Value = 0.0;                    // F 402: stored only
  int F403Option = 1;                        // F 403: slide set-up, free surface
  double F403Value = 0.02;
  int F404Mode = 0;                          // F 404: "alldata" version, accumulated bed movement
  double F404Value2 = 0.1;
  int BedMoveAverageStarted = 0;             // 1 once the F 404 averages have started (0 at every read)
  int F405Option = 0;                        // F 405: water-level equation of F 36 7
  double F406Value = 0.0;                    // F 406: wet and dry factor of the surface
  int F407Option = 0;                        // F 407: cross-section profiles
  int F408Option = 0;                        // F 408: slide computation
  int F409Value1 = 0;                        // F 409: wall laws
  double F409Value2 = 0.0;                   //        (at least 1e-20 when given)

  // ---- F 410 to F 425: elastic constants and late sediment options ----------
  int F410Value3 = 0;                        // F 410 value 3 (E and nu: see F 247)
  double F411Value = 0.0;                    // F 411: van Rijn concentration
  int F412Option = 1;                        // F 412: 1 erosion a layer cannot supply goes on into the layers below
  int F413Option = 0;                        // F 413: 1 inflow fluxes scaled to group 1's discharge
  int F414Option = 0;                        // F 414: bed moves of columns far off the grid bed go to a neighbour
  int F415Option = 0;                        // F 415: transient terms
  int F416Option = 0;                        // F 416: water-level reference update
  double F416Value = 100.0;                  //        value read after option 3
  int F417Option = 0;                        // F 417: 1 sizes of negative fall velocity rise through the surface
  double F418Value = 0.2;                    // F 418: slide set-up (0..10)
  int F419Option = 0;                        // F 419: water-flow driver, needs F 206 0 and F 328 0
  double F420Value = -1.0;                   // F 420: cross-section profiles (-1 not given)
  double F421Value = -100.0;                 // F 421: sediment time loop (-100 not given)
  int F422Option = 0;                        // F 422: surface computation
  int F423Option = 0;                        // F 423: cross-section profiles
  int F424Option = 0;                        // F 424: stored only
  int F425Option = 0;                        // F 425: block point flags, structured arrays

  bool operator==(const ControlsF301to425&) const = default;
};

}  // namespace nivra
