// The table of steps WaterSolve runs in this build: the water flow's own
// steps, those of the grid and the discretisation below it, and the
// services of the result files and the sediments above it, reached through
// the model's service table.
#include "discretisation/convection/convection.h"
#include "discretisation/slide/slide.h"
#include "flow/boundaries/boundaries.h"
#include "flow/drivers/drivers.h"
#include "flow/field/field.h"
#include "flow/free_surface/free_surface.h"
#include "flow/steps/steps.h"
#include "grid/bed.h"
#include "grid/cells.h"
#include "grid/coarse_levels.h"
#include "grid/columns.h"
#include "grid/geometry.h"
#include "model/log.h"
#include "model/model.h"

namespace nivra {

WaterSolveSteps waterSolveSteps() {
  WaterSolveSteps t;
  // ---- grid, initial field and boundaries ----
  // Without cells (a grid that could not be generated or read) there is no
  // flow to compute: the run must not go on to report it converged.
  t.metric = [](Model& m) {
    if (m.grid.NoCells <= 0) fatalText(m.log, 1, NoCellsForFlow);
    return metric(m);
  };
  t.rebuildColumnTables = [](Model& m) { return rebuildColumnTables(m); };
  t.InitFlow = InitFlow;
  t.ComputeRange = ComputeRange;
  t.RhieChowFluxes = [](Model& m) { return RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface); };
  t.SetupMultigrid = SetupMultigrid;
  t.setBoundaryConditions = setBoundaryConditions;
  t.updateSlideState = {updateSlideState0, updateSlideState1, updateSlideState2, updateSlideState3};
  // The grid errors are in the log; the run goes on.
  t.checkCellNeighbours = [](Model& m) {
    checkCellNeighbours(m);
    return StepDone;
  };
  t.ModifyGrid = ModifyGrid;
  // ---- the equations of one inner iteration ----
  t.pseudoVelocityPass = pseudoVelocityPressurePass;
  t.pseudoVelocityUpdate = velocitiesFromPseudoVelocities;
  t.velocityEquations = waterSolveVelocities;
  t.keepVelocitiesBeforeCorrection = keepVelocitiesBeforeCorrection;
  t.pressureCorrection = waterSolvePressure;
  t.secondPressureCorrection = secondPressureCorrection;
  t.turbulenceEquations = waterSolveTurbulence;
  t.componentEquations = waterSolveComponents;
  t.BugtrapTrekant = [](Model& m, const InnerIteration& inner) {
    return BugtrapTrekant(m, m.eq.DefectCell, inner.number);
  };
  t.CheckWaterIteration = [](Model& m, const InnerIteration& inner) {
    return CheckWaterIteration(m, inner.number);
  };
  // ---- free surface ----
  t.surfaceComputation = surfaceComputation;
  t.surface_tfs = surface_tfs;
  t.updateSurfaceOption50 = updateSurfaceOption50;
  t.capColumnPressure = capColumnPressure;
  // ---- services of the subsystems above ----
  t.writeTimeo = [](Model& m) { return m.services.writeTimeo(m); };
  t.writeResultFiles = [](Model& m) { return m.services.writeResultFiles(m); };
  // The flow goes on past the component file: its writer's failure value
  // is noted by the table's call (the letter or the window's computation is
  // then not whole), and a writer this build lacks still stops the run.
  t.writeCompres = [](Model& m) {
    m.services.writeCompres(m);
    return StepDone;
  };
  t.computeGroundwater = [](Model& m) { return m.services.computeGroundwater(m); };
  t.computeSlideLocation = [](Model& m) { return m.services.computeSlideLocation(m); };
  t.limitTimeStepForBlock = [](Model& m) { return m.services.limitTimeStepForBlock(m); };
  return t;
}

}  // namespace nivra
