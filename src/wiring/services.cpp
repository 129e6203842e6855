/*
 * Builds the table of functions through which the subsystems call one another by way of the model,
 * so that a lower one can reach a higher one without including its header. The table starts from
 * the unwired set and is then overwritten entry by entry. Most entries are the subsystem functions
 * themselves; small lambdas adapt those that need further arguments or a result. One more function
 * sets how the process treats the file-size signal.
 */
#include "wiring/wiring.h"

#include <csignal>

#include "discretisation/convection/convection.h"
#include "flow/boundaries/boundaries.h"
#include "flow/drivers/drivers.h"
#include "flow/field/field.h"
#include "grid/bed.h"
#include "grid/coarse_levels.h"
#include "grid/columns.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "sediment/bedchange/region_levels.h"
#include "sediment/sediment.h"
#include "waterquality/waterquality.h"
#include "model/model.h"

namespace nivra {

Services realServices() {
  // What this build lacks stays "not available".
  Services s = unwiredServices();
  s.ComputeRange = ComputeRange;
  s.InitFlow = InitFlow;
  s.SolveShallowWater2D = SolveShallowWater2D;
  // The table's call has only the model to give, so the lambda adds the steps, obtained anew at
  // each call.
  s.MbFlowNew = [](Model& m) { return MbFlowNew(m, mbFlowNewSteps()); };
  s.WaterSolveFast = [](Model& m) { return WaterSolveFast(m, waterSolveSteps()); };
  s.WaterSolveGridLevels = [](Model& m) { return WaterSolveGridLevels(m); };
  s.WaterSolve = [](Model& m) { return WaterSolve(m, waterSolveSteps()); };
  s.MbFlow2DHystat = MbFlow2DHystat;
  s.MbFlow2D = MbFlow2D;
  s.writeKoosurfMpi = writeKoosurfMpi;
  s.readAlldata = readAlldata;
  s.writeCompres = writeCompres;
  s.writeCon2res = writeCon2res;
  s.writeUnstruc = writeUnstruc;
  s.writeAlldata = writeAlldata;
  s.writeBedroughNew = writeBedroughNew;
  s.writeResultFiles = [](Model& m) { return writeResultFiles(m); };
  s.writeTimeo = writeTimeo;
  s.writeRequestedExport = [](Model& m, int request) {
    // Every request of the list has its case (the compiler warns of one without).
    switch (static_cast<ExportRequest>(request)) {
      case ExportRequest::Result: return writeResultSet(m);
      case ExportRequest::Tecplot2d: return writeTecplot2D(m, 0, 1);
      case ExportRequest::Tecplot3d: return writeTecplotFE(m, 0);
      case ExportRequest::ParaView3d: return writeParaView3D(m, 0);
      case ExportRequest::ParaView2d: return writeParaView2D(m, 0, 1);
      case ExportRequest::None:
      case ExportRequest::End: return 0;
    }
    // Reached only by a number that matches no enumerator: nothing is written, and the caller gets
    // the same 0 as for None.
    return 0;
  };
  s.readCompresCon2resFracres = [](Model& m) { return readCompresCon2resFracres(m); };
  s.readres = [](Model& m) { return readres(m); };
  s.ReadUnstructure = ReadUnstructure;
  s.readKoosurf = readKoosurf;
  s.slideMovement = slideMovement;
  s.computeGroundwater = computeGroundwater;
  s.concRijn = concRijn;
  s.elasticStress = elasticStress;
  s.computeSlideLocation = computeSlideLocation;
  s.limitTimeStepForBlock = limitTimeStepForBlock;
  s.morphology_tsc = morphology_tsc;
  s.crossSectionProfile = crossSectionProfile;
  s.cornerWaterLevel = cornerWaterLevel;
  s.solveComponents = solveComponents;
  s.solveComponentsStep = solveComponentsStep;
  s.componentSources = componentSources;
  s.readTimei = readTimei;
  s.bedinter = bedinter;
  s.Unstructure = Unstructure;
  // The 0 is fixed, so the outcome of the two checks cannot be read from the result.
  s.checkGrid = [](Model& m) {
    checkCells(m);
    checkColumnTablesFit(m);
    return 0;
  };
  s.InterpolateBoundary = InterpolateBoundary;
  s.SetupMultigrid = SetupMultigrid;
  s.setBoundaryConditions = setBoundaryConditions;
  s.ReadVegdata = ReadVegdata;
  s.WindDrag = WindDrag;
  s.RhieChowFluxes = RhieChowFluxes;
  s.computeF94Parameters = computeF94Parameters;
  // The sequence calls Unstructure, RhieChowFluxes and SetupMultigrid directly, so replacing those
  // entries in the table does not change what a regeneration runs.
  s.regenerateGrid = regenerateGrid;
  return s;
}

// Replaces the whole table, so an entry set by hand must be set after this call.
void wireServices(Model& m) { m.services = realServices(); }

// The setting holds for the whole process, every thread included.
void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace nivra
