/*
 * Fills a step table with closures that log their calls instead of computing, so a test can check
 * the order in which a driver runs its steps. The three factories wrap a name in the signature the
 * table slot needs, and all of them end in record, which appends to one shared list. The query
 * methods only filter that list, so they keep the order of the calls.
 */
#include "recording_steps.h"

#include <algorithm>

namespace nivra::test {

RecordingSteps::RecordingSteps() {
  WaterSolveSteps& t = table;
  t.metric = step("metric");
  t.rebuildColumnTables = step("rebuildColumnTables");
  t.InitFlow = step("InitFlow");
  t.ComputeRange = step("ComputeRange");
  t.RhieChowFluxes = step("RhieChowFluxes");
  t.SetupMultigrid = step("SetupMultigrid");
  t.setBoundaryConditions = step("setBoundaryConditions");
  // The index becomes part of the name, so slot 1 records as "updateSlideState1", whatever block
  // number the driver passes to it.
  for (int k = 0; k < 4; ++k) t.updateSlideState[k] = blockStep("updateSlideState" + std::to_string(k));
  t.checkCellNeighbours = step("checkCellNeighbours");
  t.ModifyGrid = step("ModifyGrid");
  t.pseudoVelocityPass = innerStep("pseudoVelocityPass");
  t.pseudoVelocityUpdate = innerStep("pseudoVelocityUpdate");
  t.velocityEquations = innerStep("velocityEquations");
  t.keepVelocitiesBeforeCorrection = innerStep("keepVelocitiesBeforeCorrection");
  t.pressureCorrection = innerStep("pressureCorrection");
  t.secondPressureCorrection = innerStep("secondPressureCorrection");
  t.turbulenceEquations = innerStep("turbulenceEquations");
  t.componentEquations = innerStep("componentEquations");
  t.BugtrapTrekant = innerStep("BugtrapTrekant");
  t.CheckWaterIteration = innerStep("CheckWaterIteration");
  t.surfaceComputation = step("surfaceComputation");
  t.surface_tfs = blockStep("surface_tfs");
  t.updateSurfaceOption50 = step("updateSurfaceOption50");
  t.capColumnPressure = step("capColumnPressure");
  t.writeTimeo = step("writeTimeo");
  t.writeResultFiles = step("writeResultFiles");
  t.writeCompres = step("writeCompres");
  t.computeGroundwater = step("computeGroundwater");
  t.computeSlideLocation = step("computeSlideLocation");
  t.limitTimeStepForBlock = step("limitTimeStepForBlock");
}

int RecordingSteps::record(const std::string& name, Model& m, int inner, int block) {
  // Iter is copied now, since the driver changes it later. The entry goes in before the hook runs,
  // so a hook that counts calls includes the current one.
  calls.push_back({name, m.flow.Iter, inner, block});
  return hook ? hook(calls.back(), m) : StepDone;
}

FlowStep RecordingSteps::step(const std::string& name) {
  // The name is captured by value because the argument is a temporary that is gone once the
  // constructor's statement ends. Capturing this ties the table to this object's address.
  return [this, name](Model& m) { return record(name, m, 0, 0); };
}

InnerStep RecordingSteps::innerStep(const std::string& name) {
  return [this, name](Model& m, const InnerIteration& inner) { return record(name, m, inner.number, 0); };
}

BlockStep RecordingSteps::blockStep(const std::string& name) {
  return [this, name](Model& m, int block) { return record(name, m, 0, block); };
}

std::vector<std::string> RecordingSteps::names() const {
  std::vector<std::string> n;
  for (const Call& c : calls) n.push_back(c.name);
  return n;
}

std::vector<std::string> RecordingSteps::namesIn(int iter) const {
  std::vector<std::string> n;
  for (const Call& c : calls)
    if (c.iter == iter) n.push_back(c.name);
  return n;
}

int RecordingSteps::count(const std::string& name) const {
  // Names must match in full: "updateSlideState" without its digit counts 0.
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

// One entry per call, duplicates kept: a step run twice in iteration 1 and once in 2 gives 1, 1,
// 2.
std::vector<int> RecordingSteps::iters(const std::string& name) const {
  std::vector<int> it;
  for (const Call& c : calls)
    if (c.name == name) it.push_back(c.iter);
  return it;
}

}  // namespace nivra::test
