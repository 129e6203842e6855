#include "support/recording_services.h"

#include "wiring/wiring.h"

namespace nivra::test {

ServiceFn RecordingServices::make(const std::string& name, bool computes) {
  return [this, name, computes](Model& m) {
    if (onCall) onCall(name, m);
    if (computes) m.flags.noteStepComputed();  // a computation's double does its work
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(name);
    auto it = results_.find(name);
    return it == results_.end() ? 0 : it->second;
  };
}

Services RecordingServices::services() {
  // The services not recorded here are the real ones, as in the program.
  Services s = realServices();
#define NIVRA_RECORD(fn) s.fn = make(#fn, false)
#define NIVRA_RECORD_COMPUTING(fn) s.fn = make(#fn, true)
  NIVRA_RECORD_COMPUTING(SolveShallowWater2D); NIVRA_RECORD_COMPUTING(MbFlowNew);
  NIVRA_RECORD_COMPUTING(WaterSolveFast); NIVRA_RECORD_COMPUTING(WaterSolveGridLevels);
  NIVRA_RECORD_COMPUTING(WaterSolve); NIVRA_RECORD_COMPUTING(MbFlow2DHystat); NIVRA_RECORD_COMPUTING(MbFlow2D);
  NIVRA_RECORD(ComputeRange); NIVRA_RECORD(InitFlow);
  NIVRA_RECORD(writeKoosurfMpi); NIVRA_RECORD(readAlldata); NIVRA_RECORD(writeCompres);
  NIVRA_RECORD(writeCon2res); NIVRA_RECORD(writeUnstruc); NIVRA_RECORD(writeAlldata);
  NIVRA_RECORD(writeBedroughNew); NIVRA_RECORD(writeResultFiles); NIVRA_RECORD(readCompresCon2resFracres);
  NIVRA_RECORD(readres); NIVRA_RECORD(ReadUnstructure); NIVRA_RECORD(readKoosurf);
  NIVRA_RECORD(slideMovement); NIVRA_RECORD(computeGroundwater); NIVRA_RECORD(concRijn);
  NIVRA_RECORD(elasticStress); NIVRA_RECORD(computeSlideLocation); NIVRA_RECORD_COMPUTING(morphology_tsc);
  NIVRA_RECORD(solveComponents); NIVRA_RECORD(readTimei); NIVRA_RECORD(bedinter);
  NIVRA_RECORD(Unstructure); NIVRA_RECORD(checkGrid);
#undef NIVRA_RECORD
#undef NIVRA_RECORD_COMPUTING
  return s;
}

}  // namespace nivra::test
