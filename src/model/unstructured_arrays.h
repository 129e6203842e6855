#pragma once
// The unstructured model arrays: indexed by cell, surface, point, column
// (bed cell), nested element, size, layer, component or time-series record,
// plus a few work tables of the grid generator and the solvers sized from
// the structured grid. Slot 0 of every cell, surface, point and column array
// belongs to nothing.
//
// Families in their order of creation, members in table order. Extents:
// [C] MaxCeller cells, [F] MaxFlater surfaces, [P] MaxPoints points,
// [B] MaxBedCells columns, [S] NoSizes + 1 sizes (row 0 the total or the
// thickness), [L] NoLayers + 1 bed layers, [Q] NoComponents components,
// [R] TimeiRecordsMax + 1 "timei" records, [N] MaxNestedElements,
// [I][J] the structured positions MaxI + 2 by MaxJ + 2, [K] MaxK, [Z]
// SlideZonesMax slide zones. An array
// whose condition did not hold stays null for the whole process: code tests
// `null()` before it touches a conditional array.
#include "model/arrays.h"
#include "model/control_vars.h"

namespace nivra {

// Length of every per-column array: (MaxI + 3) x (MaxJ + 3), held nowhere.
inline long long MaxBedCells(const ControlVars& c) { return (c.MaxI + 3LL) * (c.MaxJ + 3LL); }
// Entries of the slide-zone list and its per-zone tables; the list ends at
// its first 0, so at most SlideZonesMax - 1 zones are in force.
inline constexpr int SlideZonesMax = 3000;

struct UnstructuredArrays {
  // ---- 1. cell topology [C] ----
  Array<int> Csurfe;           // surface on the east side; made first, marks that the arrays exist
  Array<int> Csurfw;           // surface on the west side
  Array<int> Csurfs;           // surface on the south side
  Array<int> Csurfn;           // surface on the north side
  Array<int> Csurft;           // surface on the top side
  Array<int> Csurfb;           // surface on the bottom side (the bed surface of a bottom cell)
  Array<int> Ccelle;           // east neighbour cell, 0 = none
  Array<int> Ccellw;           // west neighbour cell
  Array<int> Ccells;           // south neighbour cell
  Array<int> Ccelln;           // north neighbour cell
  Array<int> Ccellt;           // cell above (columns are walked upwards through it)
  Array<int> Ccellb;           // cell below
  Array<int> Cpoint1;          // corner points 1..4: the lower face (sw, se, ne, nw)
  Array<int> Cpoint2;
  Array<int> Cpoint3;
  Array<int> Cpoint4;
  Array<int> Cpoint5;          // corner points 5..8: the upper face above 1..4
  Array<int> Cpoint6;
  Array<int> Cpoint7;
  Array<int> Cpoint8;
  Array<int> C2Dlayer;         // 1 depth-averaged column layer, 2 nested-block cell, else 0
  Array<int> Csurfupd;         // free-surface mark (MaxNestedElements > 1)
  Array<int> Cnest;            // nearest parent-grid cell of a nested cell (MaxNestedElements > 1)
  Array<int> Cgroup;           // discharge group 1..9 of a boundary cell
  Array<int> Cwallflag;        // wall mark of the grid generator for the momentum boundaries
  Array<int> Ctrekant;         // triangle code: 0 ordinary, 1..4 cut corner, 5..24 pairs and triples
  Array<int> Clink1;           // alternative lateral neighbour links (F 114 = 20), made 1, 2, 4, 3
  Array<int> Clink2;
  Array<int> Clink4;
  Array<int> Clink3;
  Array<int> CnoEast;          // cells adjoining on the east side, 0 = regular neighbour (F 137)
  Array<int> CnoWest;          // the same on the west side (F 137)
  Array<int> CnoSouth;         // the same on the south side (F 137)
  Array<int> CnoNorth;         // the same on the north side (F 137)
  Array2<int> CeastList;       // [C][K] those east neighbours, the first in slot 0 (F 137)
  Array2<int> CwestList;       // [C][K] west neighbours (F 137)
  Array2<int> CsouthList;      // [C][K] south neighbours (F 137)
  Array2<int> CnorthList;      // [C][K] north neighbours (F 137)

  // ---- 2. cell geometry and flow variables [C] ----
  Array<double> Cdxdi;         // metric derivatives dx/di .. dz/dk of the cell
  Array<double> Cdxdj;
  Array<double> Cdxdk;
  Array<double> Cdydi;
  Array<double> Cdydj;
  Array<double> Cdydk;
  Array<double> Cdzdi;
  Array<double> Cdzdj;
  Array<double> Cdzdk;         // must be positive
  Array<double> Cidist;        // half the cell size in i (m)
  Array<double> Cjdist;        // half the cell size in j (m)
  Array<double> Ckdist;        // half the cell size in the vertical (m)
  Array<double> Cxcenter;      // cell centre x (m)
  Array<double> Cycenter;      // cell centre y (m)
  Array<double> Czcenter;      // cell centre z (m)
  Array<double> CinvAp;        // 1/Cap of the last momentum equation
  Array<double> Cvol;          // cell volume (m3)
  Array<double> Cxvel;         // velocity x (m/s)
  Array<double> Cyvel;         // velocity y (m/s)
  Array<double> Czvel;         // velocity z (m/s)
  Array<double> Pres;          // pressure (Pa)
  Array<double> Ckinen;        // turbulent kinetic energy
  Array<double> Cepsilon;      // its dissipation
  Array<double> CrcCell1;      // face-flux interpolation values of the cell
  Array<double> CrcCell2;
  Array<double> CfStorage;     // own array of the solution view Cf
  Array<double> Cf_oldStorage; // own array of the old-value view Cf_old
  Array<double> Cgamma;        // horizontal eddy diffusion coefficient
  Array<double> Cgammaz;       // vertical eddy diffusion coefficient
  Array<double> Careax;        // cross-section area normal to x (m2)
  Array<double> Careay;        // cross-section area normal to y (m2)
  Array<double> Careaz;        // cross-section area normal to z (m2)
  Array<double> Croughness;    // wall and bed roughness (m)
  Array<double> Cporosity;     // vegetation porosity (F 115)

  // Solution of the equation being assembled and its old values: point at
  // the own arrays after allocation; the equation code re-points them to the
  // variable being solved. Not owning.
  double* Cf = nullptr;
  double* Cf_old = nullptr;

  // ---- 3. equation coefficients ----
  Array<double> Cap;           // [C] centre coefficient
  Array<double> Cae;           // [C] east neighbour coefficient
  Array<double> Caw;           // [C] west
  Array<double> Cas;           // [C] south
  Array<double> Can;           // [C] north
  Array<double> Cat;           // [C] top
  Array<double> Cab;           // [C] bottom
  Array<double> CworkSolve;    // [C] work copy of the solution for the solvers' half-steps
  Array<double> CinvApSolve;   // [C] 1/Cap kept by the point-iterative solver
  Array2<double> Cat_size;     // [S][C] top coefficient per size (NoSizes > 1 or F 37 = 3)
  Array2<double> Cab_size;     // [S][C] bottom coefficient per size
  Array2<double> Cap_size;     // [S][C] centre coefficient per size
  Array2<double> Csource_size; // [S][C] source per size; [5][C] for the coupled solver when NoSizes < 5
  Array2<double> CfFast;       // [5][C] coupled U, V, W, k, epsilon: centre coefficients, then inverses (F 170)
  Array2<double> CapFast;      // [5][C] the coupled solver's variables U, V, W, k, epsilon (F 170)
  Array2<double> CaeList;      // [C][K] coefficient of each listed east neighbour (F 137)
  Array2<double> CawList;      // [C][K] west (F 137)
  Array2<double> CasList;      // [C][K] south (F 137)
  Array2<double> CanList;      // [C][K] north (F 137)
  Array2<double> CaeList2;     // [C][K] second-neighbour coefficients of the listed neighbours
  Array2<double> CawList2;     // [C][K]   (F 137 with the 13-point stencil)
  Array2<double> CasList2;     // [C][K]
  Array2<double> CanList2;     // [C][K]
  Array<double> Caee;          // [C] second-neighbour coefficients of the 13-point stencil
  Array<double> Caww;          // [C]
  Array<double> Cass;          // [C]
  Array<double> Cann;          // [C]
  Array<double> Catt;          // [C]
  Array<double> Cabb;          // [C]
  Array<double> Csource;       // [C] source of the equation being assembled

  // ---- 4. old values and velocity correction [C] ----
  Array<double> Cxvel_old;     // previous time step or grid (transient)
  Array<double> Cyvel_old;
  Array<double> Czvel_old;
  Array<double> Pres_old;
  Array<double> Ckinen_old;
  Array<double> Cepsilon_old;
  Array<double> Cwork3e4;      // old-grid values of the extrapolation and the sediment loop (transient)
  Array<double> Cwork3ec;      // second older time level (transient and F 208)
  Array<double> Cwork3f0;
  Array<double> Cwork3f4;
  Array<double> CinvAp2;       // 1/Cap saved by the momentum step (F 171 > 0)
  Array<double> Cxvel_pseudo;  // pseudo-velocities U, V, W of the F 171 variants (F 171 > 1)
  Array<double> Cyvel_pseudo;
  Array<double> Czvel_pseudo;

  // ---- 5. transported concentrations ----
  Array2<double> Cconc;        // [S][C] suspended sediment concentration (volume fraction)
  Array2<double> Cconc_old;    // [S][C] previous values (transient)
  Array2<double> Cquality;     // [Q][C] water-quality concentrations (NoComponents > 0)
  Array2<double> Cquality_old; // [Q][C] previous values (transient)

  // ---- 6. residuals per cell (F 153 = 1) [C] ----
  Array<double> Cxvel_res;
  Array<double> Cyvel_res;
  Array<double> Czvel_res;
  Array<double> Cpres_res;
  Array<double> Ckinen_res;
  Array<double> Cepsilon_res;

  // ---- 7. slides, stresses and the two-dimensional solver ----
  Array<int> Cmark;            // [C] per-cell marks (F 236 or F 248)
  Array<double> Cdebug;        // [C] diagnostic value of the map view (F 236 or F 248)
  Array2<double> Cstress;      // [13][C] elastic forces and stresses; rows 0..5 Sxx Syy Szz Txy Txz Tyx (F 248)
  Array2<double> C2Dwork1;     // [3][C] work tables of the shallow-water solver (F 311)
  Array2<double> C2Dwork2;     // [3][C]
  Array2<double> F2Dwork;      // [3][C]

  // ---- 8. surfaces [F] ----
  Array<int> Fcell1;           // cell on the south, west or lower side, 0 at a boundary
  Array<int> Fcell2;           // cell on the north, east or upper side, 0 at a boundary
  Array<int> Fcell1back;       // the cell behind Fcell1 (second upwind cell)
  Array<int> Fcell2back;       // the cell behind Fcell2
  Array<int> Ftype1;           // direction code seen from Fcell1 (1 s, 2 e, 3 n, 4 w, 5 b, 6 t)
  Array<int> Ftype2;           // direction code seen from Fcell2
  Array<int> Fflagflow;        // 1 interior, -1 wall, 0 other boundary
  Array<int> Fpoint1;          // corner points of the quadrilateral
  Array<int> Fpoint2;
  Array<int> Fpoint3;
  Array<int> Fpoint4;
  Array<int> Fsign;            // +1 when Ftype2 is 1, 4 or 5, else -1
  Array<int> Fgroup;           // mark of the grid generator read by the diffusion coefficients
  Array<double> Fflux;         // mass flux (kg/s, 1000 x the volume flux), positive from Fcell1 into Fcell2
  Array<double> FrcSurf;       // face-flux interpolation value
  Array<double> Fdz;           // vertical extent
  Array<double> Farea;         // area (m2)
  Array<double> Fdist1;        // size of Fcell1 normal to the surface
  Array<double> Fdist2;        // size of Fcell2 normal to the surface
  Array<double> Fareax;        // area vector x
  Array<double> Fareay;        // area vector y
  Array<double> Fareaz;        // area vector z
  Array<double> Fvec_x;        // unit normal x
  Array<double> Fvec_y;        // unit normal y
  Array<double> Fvec_z;        // unit normal z
  Array2<double> F2Dtable1;    // [4][F] tables of the shallow-water solver (F 311)
  Array2<double> F2Dtable2;    // [4][F]

  // ---- 9. points [P] ----
  Array<double> Px;            // coordinates (m)
  Array<double> Py;
  Array<double> Pz;
  Array<int> Plevel;           // vertical level k in its column; working table of the writers and the point merge
  Array<int> Pi;               // structured i
  Array<int> Pj;               // structured j

  // ---- 10. nested elements [N], element 0..MaxNestedElements - 1 ----
  Array2<int> NestDonorCell;   // [N][4] the four donor cells
  Array<int> NestInt1;         // first integer of the record in the grid file
  Array<int> NestInt2;         // boundary surface of the element
  Array<int> NestCell;         // cell receiving the interpolated values
  Array<int> NestInt4;         // block of the element
  Array3<double> NestVector;   // [N][4][3] vector dotted with the donor velocity for the weights
  Array2<double> NestWeight;   // [N][4] interpolation weights
  Array<double> NestFlux;      // water flux through the element (m3/s)

  // ---- 11. multigrid maps and grid-generator tables ----
  Array2<int> MgCellMap;       // [C][2] with F 152 = 2 and no F 168, else [C][5] (F 152 or F 168): parent, children
  Array2<int> ExtraSurface;    // [MaxExtraSurfaces][2] extra interface surfaces of non-matching blocks
  Array2<int> NoCellsIJ;       // [I][J] cells of the cell column (i, j)
  Array2<int> NoLevelsIJ;      // [I][J] levels of the grid-point column (i, j)
  Array3<int> CellIJK;         // [I][J][max(MaxK, F 168, F 152, multigrid levels) + 2] cell of (i, j, k)
  Array3<int> PointIJK;        // [I][J][K + 2] point of node (i, j, k) (F 64 = 14 or 15)
  Array<double> BlockCorrA;    // [max(MaxI, MaxJ, MaxK) + 2] block-correction solver work
  Array<double> BlockCorrB;
  Array<double> LineSumA;      // [C] coefficient line sums of the line solvers (F 186, F 261 18, F 343 2)
  Array<double> LineSumB;

  // ---- 12. "timei" time series (transient) [R] ----
  Array<double> TimeiTime;       // time of the record (s)
  Array<double> TimeiTimeStep;   // time step given on the record (s)
  Array<double> TimeiLevel1;     // first water level
  Array<double> TimeiLevel2;     // second water level
  Array2<double> TimeiSedConc;   // [R][E] inflow sediment concentrations (E: TimeiState::sedConcEntries)
  Array2<double> TimeiWind;      // [R][3] wind values
  Array<double> TimeiWqInput;    // water-quality forcing value
  Array<double> TimeiCompConc;   // inflow concentration of the water-quality components
  Array2<double> TimeiDischarge; // [R][10] discharge of groups 1..9
  Array<unsigned> TimeiGivenBits; // TimeiQuantity bits of the quantities the record gave

  // ---- 13. column work tables of the grid generator, cell-to-column map ----
  Array2<int> ColumnFlag1;     // [I][J] work marks of the grid generator
  Array2<int> ColumnFlag2;
  Array2<int> ColumnFlag3;
  Array2<int> ColumnWork1;     // [I][J] tables of grid algorithm 9 (F 64 = 9)
  Array2<int> ColumnWork2;
  Array2<int> ColumnWork3;
  Array<int> Cbedcell;         // [C] column of the cell, 0 = none
  Array<double> Cwork3e8;      // [C] old-grid values of the extrapolation (F 147 value 2 = 0)
  Array<double> Cwork404;      // [C] old-grid values of the extrapolation (F 147 value 2 = 2)

  // ---- 14. columns (bed cells) [B] ----
  Array<int> Bcellt;           // bottom cell, 0 = dry
  Array<int> Bcellt_old;       // Bcellt before the last grid change
  Array<int> Bwork5d8;         // column values of the extrapolation (F 339)
  Array<int> SlideColumnMap;   // slide or extra-block index
  Array<int> Bnocells;         // cells of the column
  Array<int> Bnocells_old;     // Bnocells before the last grid change
  Array<int> Bkooi;            // structured i
  Array<int> Bkooj;            // structured j
  Array<int> Bcolmark;         // linked column of the parent level, 0 = none (F 261 or F 238 > 2)
  Array<double> Bdepth;        // water depth (m)
  Array<double> Bdepth_old;    // Bdepth before the last grid change
  Array<double> Bdebug;        // diagnostic value (m)
  Array<double> Bwork538;      // work values of the sediment time loop, made with Bsolidfraction; no step reads them
  Array2<double> Bsolidfraction;  // [L][B] solid volume fraction of each bed layer (as Bwork538)
  Array2<double> Bcohesion;    // [L][B] cohesion of each bed layer (Pa) (F 385)
  Array<double> BlowestBedLevel;  // reference bed level of cohesion mode 5: the non-erodible level (F 385 = 5)
  Array<double> Bformheight;   // bed-form height (m)
  Array<double> Broughness;    // bed roughness (m); below 1e-15 the cell roughness applies
  Array<double> BedD90;        // d90 of the top layer of the column (m), from the bed concentration to the transport formulas
  Array<double> Bfroude;       // Froude number
  Array<double> Bedmove;       // bed-level change in the time step (m)
  Array<double> BgroupFlow;    // net water flow through the discharge-group faces of the bottom cell (kg/s, inflow > 0)
  Array<double> Barea;         // plan area (m2)
  Array<double> Bthixolevel;   // level of the failure surface of the sliding soil (m): the extra slide block and the slide stability (F 236 or F 248)
  Array<double> Bwork5d4;      // slide block: lowest failure-surface level the column has had (m) (F 236 or F 248)
  Array<double> Bwork5bc;      // slide block: stability potential of the column, 0 stable, below 0 unstable (F 236 or F 248)
  Array<double> BslideLevel;   // slide level of the column (m), under it the soil stays (F 236 or F 248)
  Array<double> Bwork5ac;      // surface computation values (F 233 = 6 or 7)
  Array3<double> BSedDistrib;  // [L][S][B]: size 0 layer thickness (m), size s volume fraction
  Array2<double> Bconc;        // [S][B] equilibrium concentration at the bed
  Array2<double> Bsizework2;   // [S][B] outflow coefficient of the bottom cell: neighbour couplings, 1000 Cvol / dt, outlets
  Array2<double> Bsizework1;   // [S][B] source of the bottom cell: inflows and old value; F 37 = 2 leaves its erosion flux here
  Array2<double> Bsizework3;   // [S][B] erosion flux of the bed cell (kg/s, water-density units) of the F 37 = 3 driver
  Array2<double> Bcomp;        // [F79Value1][B] water-quality sources at the bed (F 79 value 1)
  Array<int> Bnolayers;        // index of the column's top bed layer, 0..NoLayers - 1
  Array2<double> Bslide;       // [S][B] per-size slide volumes (F 37 = 3)
  Array<double> Bwork5a0;      // 2-D surface solver and pressure fluxes (F 36 = 50 or F 271)
  Array<double> Bwork5a4;      // 2-D surface field solver (F 36 = 50)
  Array<double> Bgroundwater;  // groundwater level (m) (F 262)
  Array<double> BShieldsUp;    // angle-of-repose terms from "bedangle" (F 274)
  Array<double> BSandslide;
  Array<double> BLimiter;
  Array<double> BShieldsDown;
  Array<double> Bdefect;       // bed-change defect (m) (F 277)
  Array<double> BpathDepthMargin;    // lowest level of the surface field solver: the floor of the column
                                     // averages (F 351 = 1), or along the main-flow path of block 1 the
                                     // margin less the water depth, -1000 elsewhere (F 351 = 2) (F 351)
  Array<double> BregionLevel;        // region water level of block 1 (m), -1000 unset, -100 taken off the
                                     // main-flow path (F 371)
  Array<int> Bgroupflag;       // 1 under the column list of discharge group 1 (F 394)
  Array<double> BregionDepthMargin;  // lowest level of the surface field solver in block 1 from the
                                     // cross-section profiles, -10 unset (F 371)
  Array<double> Bwork5e8;      // with Bwork5ec: work values of the sediment time loop (F 285 = 3); no step reads them
  Array<double> Bwork5ec;
  Array4<double> Bveg;         // [B][VegdataSteps][VegdataParam1 + 1][VegdataParam2] vegetation (F 115)
  Array<double> Bvegtime;      // [VegdataSteps + 1] time of each vegdata record (s) (F 115)
  Array2<double> Bsizework4;   // [S][B] erosion the layers could not supply: solid thickness (m, <= 0), cleared each step

  // ---- 15. slide zones [Z] (F 236 or F 248) ----
  Array<int> BVal;                    // zone number of each entry, the list ended by 0
  Array<int> SlideCenter;             // columns of the zone of each entry
  Array<double> SlideZoneMeanChange;  // mean level change of the zone's columns (m)
};

// Visits every unstructured array as visit(name, array), in the order of
// creation; the name is the array's own (the solution arrays as "Cf" and
// "Cf_old"). Listing, inventory and checks go through it; the assertion
// below keeps it complete when a member is added.
// Given several, visit(name, a1.X, a2.X, ...): member by member, so that a
// copy kept of a model meets the model it goes back into array by array.
template <class Visit, class... A>
constexpr void visitUnstructuredArrays(Visit&& visit, A&... a) {
  // 1. cell topology
  visit("Csurfe", a.Csurfe...);
  visit("Csurfw", a.Csurfw...);
  visit("Csurfs", a.Csurfs...);
  visit("Csurfn", a.Csurfn...);
  visit("Csurft", a.Csurft...);
  visit("Csurfb", a.Csurfb...);
  visit("Ccelle", a.Ccelle...);
  visit("Ccellw", a.Ccellw...);
  visit("Ccells", a.Ccells...);
  visit("Ccelln", a.Ccelln...);
  visit("Ccellt", a.Ccellt...);
  visit("Ccellb", a.Ccellb...);
  visit("Cpoint1", a.Cpoint1...);
  visit("Cpoint2", a.Cpoint2...);
  visit("Cpoint3", a.Cpoint3...);
  visit("Cpoint4", a.Cpoint4...);
  visit("Cpoint5", a.Cpoint5...);
  visit("Cpoint6", a.Cpoint6...);
  visit("Cpoint7", a.Cpoint7...);
  visit("Cpoint8", a.Cpoint8...);
  visit("C2Dlayer", a.C2Dlayer...);
  visit("Csurfupd", a.Csurfupd...);
  visit("Cnest", a.Cnest...);
  visit("Cgroup", a.Cgroup...);
  visit("Cwallflag", a.Cwallflag...);
  visit("Ctrekant", a.Ctrekant...);
  visit("Clink1", a.Clink1...);
  visit("Clink2", a.Clink2...);
  visit("Clink4", a.Clink4...);
  visit("Clink3", a.Clink3...);
  visit("CnoEast", a.CnoEast...);
  visit("CnoWest", a.CnoWest...);
  visit("CnoSouth", a.CnoSouth...);
  visit("CnoNorth", a.CnoNorth...);
  visit("CeastList", a.CeastList...);
  visit("CwestList", a.CwestList...);
  visit("CsouthList", a.CsouthList...);
  visit("CnorthList", a.CnorthList...);
  // 2. cell geometry and flow variables
  visit("Cdxdi", a.Cdxdi...);
  visit("Cdxdj", a.Cdxdj...);
  visit("Cdxdk", a.Cdxdk...);
  visit("Cdydi", a.Cdydi...);
  visit("Cdydj", a.Cdydj...);
  visit("Cdydk", a.Cdydk...);
  visit("Cdzdi", a.Cdzdi...);
  visit("Cdzdj", a.Cdzdj...);
  visit("Cdzdk", a.Cdzdk...);
  visit("Cidist", a.Cidist...);
  visit("Cjdist", a.Cjdist...);
  visit("Ckdist", a.Ckdist...);
  visit("Cxcenter", a.Cxcenter...);
  visit("Cycenter", a.Cycenter...);
  visit("Czcenter", a.Czcenter...);
  visit("CinvAp", a.CinvAp...);
  visit("Cvol", a.Cvol...);
  visit("Cxvel", a.Cxvel...);
  visit("Cyvel", a.Cyvel...);
  visit("Czvel", a.Czvel...);
  visit("Pres", a.Pres...);
  visit("Ckinen", a.Ckinen...);
  visit("Cepsilon", a.Cepsilon...);
  visit("CrcCell1", a.CrcCell1...);
  visit("CrcCell2", a.CrcCell2...);
  visit("Cf", a.CfStorage...);
  visit("Cf_old", a.Cf_oldStorage...);
  visit("Cgamma", a.Cgamma...);
  visit("Cgammaz", a.Cgammaz...);
  visit("Careax", a.Careax...);
  visit("Careay", a.Careay...);
  visit("Careaz", a.Careaz...);
  visit("Croughness", a.Croughness...);
  visit("Cporosity", a.Cporosity...);
  // 3. equation coefficients
  visit("Cap", a.Cap...);
  visit("Cae", a.Cae...);
  visit("Caw", a.Caw...);
  visit("Cas", a.Cas...);
  visit("Can", a.Can...);
  visit("Cat", a.Cat...);
  visit("Cab", a.Cab...);
  visit("CworkSolve", a.CworkSolve...);
  visit("CinvApSolve", a.CinvApSolve...);
  visit("Cat_size", a.Cat_size...);
  visit("Cab_size", a.Cab_size...);
  visit("Cap_size", a.Cap_size...);
  visit("Csource_size", a.Csource_size...);
  visit("CfFast", a.CfFast...);
  visit("CapFast", a.CapFast...);
  visit("CaeList", a.CaeList...);
  visit("CawList", a.CawList...);
  visit("CasList", a.CasList...);
  visit("CanList", a.CanList...);
  visit("CaeList2", a.CaeList2...);
  visit("CawList2", a.CawList2...);
  visit("CasList2", a.CasList2...);
  visit("CanList2", a.CanList2...);
  visit("Caee", a.Caee...);
  visit("Caww", a.Caww...);
  visit("Cass", a.Cass...);
  visit("Cann", a.Cann...);
  visit("Catt", a.Catt...);
  visit("Cabb", a.Cabb...);
  visit("Csource", a.Csource...);
  // 4. old values and velocity correction
  visit("Cxvel_old", a.Cxvel_old...);
  visit("Cyvel_old", a.Cyvel_old...);
  visit("Czvel_old", a.Czvel_old...);
  visit("Pres_old", a.Pres_old...);
  visit("Ckinen_old", a.Ckinen_old...);
  visit("Cepsilon_old", a.Cepsilon_old...);
  visit("Cwork3e4", a.Cwork3e4...);
  visit("Cwork3ec", a.Cwork3ec...);
  visit("Cwork3f0", a.Cwork3f0...);
  visit("Cwork3f4", a.Cwork3f4...);
  visit("CinvAp2", a.CinvAp2...);
  visit("Cxvel_pseudo", a.Cxvel_pseudo...);
  visit("Cyvel_pseudo", a.Cyvel_pseudo...);
  visit("Czvel_pseudo", a.Czvel_pseudo...);
  // 5. transported concentrations
  visit("Cconc", a.Cconc...);
  visit("Cconc_old", a.Cconc_old...);
  visit("Cquality", a.Cquality...);
  visit("Cquality_old", a.Cquality_old...);
  // 6. residuals
  visit("Cxvel_res", a.Cxvel_res...);
  visit("Cyvel_res", a.Cyvel_res...);
  visit("Czvel_res", a.Czvel_res...);
  visit("Cpres_res", a.Cpres_res...);
  visit("Ckinen_res", a.Ckinen_res...);
  visit("Cepsilon_res", a.Cepsilon_res...);
  // 7. slides, stresses and the two-dimensional solver
  visit("Cmark", a.Cmark...);
  visit("Cdebug", a.Cdebug...);
  visit("Cstress", a.Cstress...);
  visit("C2Dwork1", a.C2Dwork1...);
  visit("C2Dwork2", a.C2Dwork2...);
  visit("F2Dwork", a.F2Dwork...);
  // 8. surfaces
  visit("Fcell1", a.Fcell1...);
  visit("Fcell2", a.Fcell2...);
  visit("Fcell1back", a.Fcell1back...);
  visit("Fcell2back", a.Fcell2back...);
  visit("Ftype1", a.Ftype1...);
  visit("Ftype2", a.Ftype2...);
  visit("Fflagflow", a.Fflagflow...);
  visit("Fpoint1", a.Fpoint1...);
  visit("Fpoint2", a.Fpoint2...);
  visit("Fpoint3", a.Fpoint3...);
  visit("Fpoint4", a.Fpoint4...);
  visit("Fsign", a.Fsign...);
  visit("Fgroup", a.Fgroup...);
  visit("Fflux", a.Fflux...);
  visit("FrcSurf", a.FrcSurf...);
  visit("Fdz", a.Fdz...);
  visit("Farea", a.Farea...);
  visit("Fdist1", a.Fdist1...);
  visit("Fdist2", a.Fdist2...);
  visit("Fareax", a.Fareax...);
  visit("Fareay", a.Fareay...);
  visit("Fareaz", a.Fareaz...);
  visit("Fvec_x", a.Fvec_x...);
  visit("Fvec_y", a.Fvec_y...);
  visit("Fvec_z", a.Fvec_z...);
  visit("F2Dtable1", a.F2Dtable1...);
  visit("F2Dtable2", a.F2Dtable2...);
  // 9. points
  visit("Px", a.Px...);
  visit("Py", a.Py...);
  visit("Pz", a.Pz...);
  visit("Plevel", a.Plevel...);
  visit("Pi", a.Pi...);
  visit("Pj", a.Pj...);
  // 10. nested elements
  visit("NestDonorCell", a.NestDonorCell...);
  visit("NestInt1", a.NestInt1...);
  visit("NestInt2", a.NestInt2...);
  visit("NestCell", a.NestCell...);
  visit("NestInt4", a.NestInt4...);
  visit("NestVector", a.NestVector...);
  visit("NestWeight", a.NestWeight...);
  visit("NestFlux", a.NestFlux...);
  // 11. multigrid maps and grid-generator tables
  visit("MgCellMap", a.MgCellMap...);
  visit("ExtraSurface", a.ExtraSurface...);
  visit("NoCellsIJ", a.NoCellsIJ...);
  visit("NoLevelsIJ", a.NoLevelsIJ...);
  visit("CellIJK", a.CellIJK...);
  visit("PointIJK", a.PointIJK...);
  visit("BlockCorrA", a.BlockCorrA...);
  visit("BlockCorrB", a.BlockCorrB...);
  visit("LineSumA", a.LineSumA...);
  visit("LineSumB", a.LineSumB...);
  // 12. "timei" time series
  visit("TimeiTime", a.TimeiTime...);
  visit("TimeiTimeStep", a.TimeiTimeStep...);
  visit("TimeiLevel1", a.TimeiLevel1...);
  visit("TimeiLevel2", a.TimeiLevel2...);
  visit("TimeiSedConc", a.TimeiSedConc...);
  visit("TimeiWind", a.TimeiWind...);
  visit("TimeiWqInput", a.TimeiWqInput...);
  visit("TimeiCompConc", a.TimeiCompConc...);
  visit("TimeiDischarge", a.TimeiDischarge...);
  visit("TimeiGivenBits", a.TimeiGivenBits...);
  // 13. column work tables, cell-to-column map
  visit("ColumnFlag1", a.ColumnFlag1...);
  visit("ColumnFlag2", a.ColumnFlag2...);
  visit("ColumnFlag3", a.ColumnFlag3...);
  visit("ColumnWork1", a.ColumnWork1...);
  visit("ColumnWork2", a.ColumnWork2...);
  visit("ColumnWork3", a.ColumnWork3...);
  visit("Cbedcell", a.Cbedcell...);
  visit("Cwork3e8", a.Cwork3e8...);
  visit("Cwork404", a.Cwork404...);
  // 14. columns
  visit("Bcellt", a.Bcellt...);
  visit("Bcellt_old", a.Bcellt_old...);
  visit("Bwork5d8", a.Bwork5d8...);
  visit("SlideColumnMap", a.SlideColumnMap...);
  visit("Bnocells", a.Bnocells...);
  visit("Bnocells_old", a.Bnocells_old...);
  visit("Bkooi", a.Bkooi...);
  visit("Bkooj", a.Bkooj...);
  visit("Bcolmark", a.Bcolmark...);
  visit("Bdepth", a.Bdepth...);
  visit("Bdepth_old", a.Bdepth_old...);
  visit("Bdebug", a.Bdebug...);
  visit("Bwork538", a.Bwork538...);
  visit("Bsolidfraction", a.Bsolidfraction...);
  visit("Bcohesion", a.Bcohesion...);
  visit("BlowestBedLevel", a.BlowestBedLevel...);
  visit("Bformheight", a.Bformheight...);
  visit("Broughness", a.Broughness...);
  visit("BedD90", a.BedD90...);
  visit("Bfroude", a.Bfroude...);
  visit("Bedmove", a.Bedmove...);
  visit("BgroupFlow", a.BgroupFlow...);
  visit("Barea", a.Barea...);
  visit("Bthixolevel", a.Bthixolevel...);
  visit("Bwork5d4", a.Bwork5d4...);
  visit("Bwork5bc", a.Bwork5bc...);
  visit("BslideLevel", a.BslideLevel...);
  visit("Bwork5ac", a.Bwork5ac...);
  visit("BSedDistrib", a.BSedDistrib...);
  visit("Bconc", a.Bconc...);
  visit("Bsizework2", a.Bsizework2...);
  visit("Bsizework1", a.Bsizework1...);
  visit("Bsizework3", a.Bsizework3...);
  visit("Bcomp", a.Bcomp...);
  visit("Bnolayers", a.Bnolayers...);
  visit("Bslide", a.Bslide...);
  visit("Bwork5a0", a.Bwork5a0...);
  visit("Bwork5a4", a.Bwork5a4...);
  visit("Bgroundwater", a.Bgroundwater...);
  visit("BShieldsUp", a.BShieldsUp...);
  visit("BSandslide", a.BSandslide...);
  visit("BLimiter", a.BLimiter...);
  visit("BShieldsDown", a.BShieldsDown...);
  visit("Bdefect", a.Bdefect...);
  visit("BpathDepthMargin", a.BpathDepthMargin...);
  visit("BregionLevel", a.BregionLevel...);
  visit("Bgroupflag", a.Bgroupflag...);
  visit("BregionDepthMargin", a.BregionDepthMargin...);
  visit("Bwork5e8", a.Bwork5e8...);
  visit("Bwork5ec", a.Bwork5ec...);
  visit("Bveg", a.Bveg...);
  visit("Bvegtime", a.Bvegtime...);
  visit("Bsizework4", a.Bsizework4...);
  // 15. slide zones
  visit("BVal", a.BVal...);
  visit("SlideCenter", a.SlideCenter...);
  visit("SlideZoneMeanChange", a.SlideZoneMeanChange...);
}

// One of them: visit(name, a.X).
template <class Visit>
constexpr void forEachUnstructuredArray(UnstructuredArrays& a, Visit&& visit) {
  visitUnstructuredArrays(visit, a);
}

// ---- the coefficient arrays by direction code ----
// Neighbour coefficients of the equation in hand on side d (1 s Cas, 2 e Cae,
// 3 n Can, 4 w Caw, 5 b Cab, 6 t Cat; d 0 reads as 1).
inline Array<double>& sideCoefficients(UnstructuredArrays& a, int d) {
  Array<double>* t[7] = {&a.Cas, &a.Cas, &a.Cae, &a.Can, &a.Caw, &a.Cab, &a.Cat};
  return *t[d];
}
// Second-neighbour coefficients on side d (the neighbour's neighbour in the
// same direction: 1 Cass, 2 Caee, 3 Cann, 4 Caww, 5 Cabb, 6 Catt).
inline Array<double>& secondSideCoefficients(UnstructuredArrays& a, int d) {
  Array<double>* t[7] = {&a.Cass, &a.Cass, &a.Caee, &a.Cann, &a.Caww, &a.Cabb, &a.Catt};
  return *t[d];
}

namespace detail {
// Bytes of the members the visitor reaches plus the two solution views;
// equal to the struct's size only when no array member is left out.
constexpr size_t unstructuredMembersCovered() {
  UnstructuredArrays a;
  size_t n = sizeof(a.Cf) + sizeof(a.Cf_old);
  forEachUnstructuredArray(a, [&](const char*, auto& array) { n += sizeof(array); });
  return n;
}
}  // namespace detail
static_assert(detail::unstructuredMembersCovered() == sizeof(UnstructuredArrays),
              "forEachUnstructuredArray must visit every array member");

}  // namespace nivra
