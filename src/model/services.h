#pragma once
// The table of services through which a subsystem calls one above it (run
// control calls the grid, the flow, the results, the sediments and the
// water quality; the grid calls the face fluxes, the boundary
// interpolation and the result writers). The Model holds it; the wiring
// layer fills it with the real functions, tests with their doubles. A
// default table reports every service "not available in this build". The
// table is set before a computation starts and never while one runs (the
// workers read it without a lock).
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace nivra {

struct Model;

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

// ---- a service's failure value, noted wherever it is called ----
// A service returns its failure value when it did not do its work: a
// negative result (the table's rule; a service this build lacks included),
// a regeneration that made no grid. Its caller may drop the value; the
// call through the table notes it on the model all the same
// (noteServiceFailure, model/stop_reason.h): the window tells it and puts
// back what the command or computation held, and the initial run stops at
// the letter, so that a step that was not done never passes for done.
inline bool isFailureValue(int result) { return result < 0; }
inline bool isFailureValue(const RegenerationResult& r) { return r.status == Regenerated::NoGrid; }
inline int failureCode(int result) { return result; }
inline int failureCode(const RegenerationResult& r) { return r.grid; }
// Called by every call through the table (stop_reason.cpp): the count of
// services this build lacks before the call, and the noting after it (a
// service that is missing has said so already and is not noted again).
int servicesMissingNow(const Model& m);
void serviceReturned(Model& m, const char* name, int missingBefore, bool failed, int code);

// A service of the table: the function put in and the name the table gives
// it (forEachService). A copy keeps the name; putting another function into
// the table's slot keeps the slot's name.
template <class Signature>
class Service;
template <class R, class... Args>
class Service<R(Model&, Args...)> {
 public:
  using Function = std::function<R(Model&, Args...)>;
  Service() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Service> && std::is_invocable_r_v<R, F&, Model&, Args...>)
  Service(F f) : fn_(std::move(f)) {}
  Service(const Service&) = default;
  Service& operator=(const Service& other) {
    fn_ = other.fn_;
    if (name_ == nullptr) name_ = other.name_;
    return *this;
  }
  R operator()(Model& m, Args... args) const {
    const int missing = servicesMissingNow(m);
    R r = fn_(m, args...);
    serviceReturned(m, name_, missing, isFailureValue(r), failureCode(r));
    return r;
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  const char* name() const { return name_; }
  void setName(const char* name) { name_ = name; }

 private:
  Function fn_;
  const char* name_ = nullptr;  // null: a function outside the table, not noted
};

// Every service takes the model and returns a result; services whose result
// the caller does not use return 0 on success, negative on failure.
using ServiceFn = Service<int(Model&)>;
// A service over a range of surfaces (first..last).
using SurfaceRangeFn = Service<int(Model&, int, int)>;
// A service for one equation (its number, as in m.eq.Equation).
using EquationServiceFn = Service<int(Model&, int)>;
using RegenerationFn = Service<RegenerationResult(Model&, GridChange)>;

struct Services {
  // Every service named as forEachService names it.
  Services();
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

// Visits every service of the table as visit(name, service), in the order
// of the struct; the assertion below keeps it complete when a service is
// added. What must hold of every service (the default table's refusal, a
// check that reaches each of them) goes through it.
template <class Visit>
void forEachService(Services& s, Visit&& visit) {
  visit("ComputeRange", s.ComputeRange);
  visit("InitFlow", s.InitFlow);
  visit("SolveShallowWater2D", s.SolveShallowWater2D);
  visit("MbFlowNew", s.MbFlowNew);
  visit("WaterSolveFast", s.WaterSolveFast);
  visit("WaterSolveGridLevels", s.WaterSolveGridLevels);
  visit("WaterSolve", s.WaterSolve);
  visit("MbFlow2DHystat", s.MbFlow2DHystat);
  visit("MbFlow2D", s.MbFlow2D);
  visit("InterpolateBoundary", s.InterpolateBoundary);
  visit("SetupMultigrid", s.SetupMultigrid);
  visit("setBoundaryConditions", s.setBoundaryConditions);
  visit("ReadVegdata", s.ReadVegdata);
  visit("WindDrag", s.WindDrag);
  visit("RhieChowFluxes", s.RhieChowFluxes);
  visit("writeKoosurfMpi", s.writeKoosurfMpi);
  visit("readAlldata", s.readAlldata);
  visit("writeCompres", s.writeCompres);
  visit("writeCon2res", s.writeCon2res);
  visit("writeUnstruc", s.writeUnstruc);
  visit("writeAlldata", s.writeAlldata);
  visit("writeBedroughNew", s.writeBedroughNew);
  visit("writeResultFiles", s.writeResultFiles);
  visit("readCompresCon2resFracres", s.readCompresCon2resFracres);
  visit("readres", s.readres);
  visit("ReadUnstructure", s.ReadUnstructure);
  visit("readKoosurf", s.readKoosurf);
  visit("writeTimeo", s.writeTimeo);
  visit("writeRequestedExport", s.writeRequestedExport);
  visit("slideMovement", s.slideMovement);
  visit("computeGroundwater", s.computeGroundwater);
  visit("concRijn", s.concRijn);
  visit("elasticStress", s.elasticStress);
  visit("computeSlideLocation", s.computeSlideLocation);
  visit("morphology_tsc", s.morphology_tsc);
  visit("computeF94Parameters", s.computeF94Parameters);
  visit("limitTimeStepForBlock", s.limitTimeStepForBlock);
  visit("crossSectionProfile", s.crossSectionProfile);
  visit("cornerWaterLevel", s.cornerWaterLevel);
  visit("solveComponents", s.solveComponents);
  visit("solveComponentsStep", s.solveComponentsStep);
  visit("componentSources", s.componentSources);
  visit("readTimei", s.readTimei);
  visit("bedinter", s.bedinter);
  visit("Unstructure", s.Unstructure);
  visit("checkGrid", s.checkGrid);
  visit("regenerateGrid", s.regenerateGrid);
}

inline Services::Services() {
  forEachService(*this, [](const char* name, auto& fn) { fn.setName(name); });
}

namespace detail {
// Bytes of the members the visitor reaches; equal to the struct's size
// only when no service is left out (tests/model checks it).
inline size_t servicesCovered() {
  Services s;
  size_t n = 0;
  forEachService(s, [&](const char*, auto& fn) { n += sizeof(fn); });
  return n;
}
}  // namespace detail


}  // namespace nivra
