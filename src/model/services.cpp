#include "model/services.h"

#include "model/not_available.h"

namespace nivra {

namespace {

ServiceFn missing(const char* name) {
  return [name](Model& m) { return notAvailable(m, name); };
}

}  // namespace

Services unwiredServices() {
  Services s;
  for (auto [fn, name] : {
           std::pair{&s.ComputeRange, "ComputeRange"}, {&s.InitFlow, "InitFlow"},
           {&s.SolveShallowWater2D, "SolveShallowWater2D"}, {&s.MbFlowNew, "MbFlowNew"},
           {&s.WaterSolveFast, "WaterSolveFast"}, {&s.WaterSolveGridLevels, "WaterSolveGridLevels"},
           {&s.WaterSolve, "WaterSolve"}, {&s.MbFlow2DHystat, "MbFlow2DHystat"}, {&s.MbFlow2D, "MbFlow2D"},
           {&s.InterpolateBoundary, "InterpolateBoundary"}, {&s.SetupMultigrid, "SetupMultigrid"},
           {&s.setBoundaryConditions, "setBoundaryConditions"}, {&s.ReadVegdata, "ReadVegdata"},
           {&s.writeKoosurfMpi, "writeKoosurfMpi"}, {&s.readAlldata, "readAlldata"},
           {&s.writeCompres, "writeCompres"}, {&s.writeCon2res, "writeCon2res"},
           {&s.writeUnstruc, "writeUnstruc"}, {&s.writeAlldata, "writeAlldata"},
           {&s.writeBedroughNew, "writeBedroughNew"}, {&s.writeResultFiles, "writeResultFiles"},
           {&s.readCompresCon2resFracres, "readCompresCon2resFracres"}, {&s.readres, "readres"},
           {&s.ReadUnstructure, "ReadUnstructure"}, {&s.readKoosurf, "readKoosurf"},
           {&s.writeTimeo, "writeTimeo"}, {&s.limitTimeStepForBlock, "limitTimeStepForBlock"},
           {&s.slideMovement, "slideMovement"}, {&s.computeGroundwater, "computeGroundwater"},
           {&s.concRijn, "concRijn"}, {&s.elasticStress, "elasticStress"},
           {&s.computeSlideLocation, "computeSlideLocation"}, {&s.morphology_tsc, "morphology_tsc"},
           {&s.computeF94Parameters, "computeF94Parameters"}, {&s.solveComponents, "solveComponents"},
           {&s.solveComponentsStep, "solveComponentsStep"},
           {&s.componentSources, "componentSources"}, {&s.crossSectionProfile, "crossSectionProfile"},
           {&s.cornerWaterLevel, "cornerWaterLevel"},
           {&s.readTimei, "readTimei"}, {&s.bedinter, "bedinter"}, {&s.Unstructure, "Unstructure"},
           {&s.checkGrid, "checkGrid"}})
    *fn = missing(name);
  s.RhieChowFluxes = [](Model& m, int, int) { return notAvailable(m, "RhieChowFluxes"); };
  s.WindDrag = [](Model& m, int) { return notAvailable(m, "WindDrag"); };
  s.writeRequestedExport = [](Model& m, int) { return notAvailable(m, "writeRequestedExport"); };
  s.regenerateGrid = [](Model& m, GridChange) {
    return RegenerationResult{Regenerated::NoGrid, notAvailable(m, "regenerateGrid")};
  };
  return s;
}

}  // namespace nivra
