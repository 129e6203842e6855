#pragma once
// The table of services through which a subsystem calls one above it (run
// control calls the grid, the flow, the results, the sediments and the
// water quality; the grid calls the face fluxes, the boundary
// interpolation and the result writers). The Model holds it; the wiring
// layer fills it with the real functions, tests with their doubles. A
// default table reports every service "not available in this build". The
// table is set before a computation starts and never while one runs (the
// workers read it without a lock).
#include <functional>

namespace nivra {

struct Model;

// Every service takes the model and returns a result; services whose result
// the caller does not use return 0 on success, negative on failure.
using ServiceFn = std::function<int(Model&)>;
// A service over a range of surfaces (first..last).
using SurfaceRangeFn = std::function<int(Model&, int, int)>;
// A service for one equation (its number, as in m.eq.Equation).
using EquationServiceFn = std::function<int(Model&, int)>;

// ---- the grid regeneration sequence (filled by the wiring layer) ----
// What moved before a regeneration.
enum class GridChange {
  BedLevel,      // the bed (sediment steps, slides, groundwater)
  WaterSurface,  // the water surface (free-surface updates)
};
enum class Regenerated {
  Complete,    // grid, geometry, column tables, transfer, boundary surfaces, fluxes (and multigrid) done
  Incomplete,  // the new grid stands, but a later step is a service this build lacks (logged)
  NoGrid,      // the generator made no grid (its result in `grid`); nothing after it ran
};
struct RegenerationResult {
  Regenerated status;
  int grid;  // the result of the grid generator: 1 for a grid
};
using RegenerationFn = std::function<RegenerationResult(Model&, GridChange)>;

struct Services {
  // water flow
  ServiceFn ComputeRange, InitFlow, SolveShallowWater2D, MbFlowNew, WaterSolveFast,
      WaterSolveGridLevels, WaterSolve, MbFlow2DHystat, MbFlow2D, InterpolateBoundary, SetupMultigrid;
  // water-flow terms of the momentum equations: the boundary conditions of
  // the discharge groups and the vegetation drag of the equation in hand,
  // and the wind on the top cells of the equation given
  ServiceFn setBoundaryConditions, ReadVegdata;
  EquationServiceFn WindDrag;
  // discretisation
  SurfaceRangeFn RhieChowFluxes;
  // result files
  ServiceFn writeKoosurfMpi, readAlldata, writeCompres, writeCon2res, writeUnstruc, writeAlldata,
      writeBedroughNew, writeResultFiles, readCompresCon2resFracres, readres, ReadUnstructure,
      readKoosurf, writeTimeo;
  // The export a write request of the user interface asks for (an
  // ExportRequest, model/run_flags.h), as the menu writes it.
  EquationServiceFn writeRequestedExport;
  // sediments
  ServiceFn slideMovement, computeGroundwater, concRijn, elasticStress, computeSlideLocation,
      morphology_tsc, computeF94Parameters, limitTimeStepForBlock;
  // the region levels of the cross-sections of block 1 (F 371) before a
  // surface update, and the water levels raised to them after it
  ServiceFn crossSectionProfile, cornerWaterLevel;
  // water quality: the transport step of every component, the component
  // step inside the two-dimensional/hydrostatic driver, and the sources of
  // component Equation - 8 added to Cap and Csource over the range
  ServiceFn solveComponents, solveComponentsStep, componentSources;
  // time series and grid; checkGrid refuses a newly generated grid before
  // it is written or computed on (a cell of no volume, more columns than
  // the column tables hold), ending the run as metric and the column tables do
  ServiceFn readTimei, bedinter, Unstructure, checkGrid;
  // the regeneration sequence every mover of the bed or the water surface runs
  RegenerationFn regenerateGrid;
};

// A table whose every service logs "<name>: not available in this build"
// and fails (the regeneration makes no grid).
Services unwiredServices();

}  // namespace nivra
