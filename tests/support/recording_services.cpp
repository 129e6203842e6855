/*
 * Builds a service table in which chosen services are replaced by doubles that log their name and
 * return a preset result, while the rest stay real. The table starts as a copy of the real one and
 * its slots are then overwritten, first the computing services and then a fixed list of others.
 * Each double keeps a pointer to its recorder, so the recorder must outlive every table it hands
 * out.
 */
#include "support/recording_services.h"

#include "wiring/wiring.h"

namespace nivra::test {

const std::vector<ComputingService>& computingServices() {
  static const std::vector<ComputingService> services = {
      {"SolveShallowWater2D", &Services::SolveShallowWater2D, Computed::WaterFlow},
      {"MbFlowNew", &Services::MbFlowNew, Computed::WaterFlow},
      {"WaterSolveFast", &Services::WaterSolveFast, Computed::WaterFlow},
      {"WaterSolveGridLevels", &Services::WaterSolveGridLevels, Computed::WaterFlow},
      {"WaterSolve", &Services::WaterSolve, Computed::WaterFlow},
      {"MbFlow2DHystat", &Services::MbFlow2DHystat, Computed::WaterFlow},
      {"MbFlow2D", &Services::MbFlow2D, Computed::WaterFlow},
      {"morphology_tsc", &Services::morphology_tsc, Computed::Sediment},
      {"solveComponents", &Services::solveComponents, Computed::WaterQuality},
      {"slideMovement", &Services::slideMovement, Computed::SlideMovement},
      {"computeGroundwater", &Services::computeGroundwater, Computed::Groundwater},
      {"elasticStress", &Services::elasticStress, Computed::Stresses},
      {"computeSlideLocation", &Services::computeSlideLocation, Computed::Stresses},
      {"concRijn", &Services::concRijn, Computed::BedConcentrations},
      {"bedinter", &Services::bedinter, Computed::BedLevels},
      {"writeBedroughNew", &Services::writeBedroughNew, Computed::BedRoughness},
  };
  return services;
}

ServiceFn RecordingServices::make(const std::string& name, Computed computes) {
  return [this, name, computes](Model& m) {
    // Runs before the lock is taken, because the mutex is not recursive and a hook that asks for
    // calls() would otherwise deadlock. The hook therefore sees the list without this call.
    if (onCall) onCall(name, m);
    // Computed::End stands for no kind of step, so those doubles leave the step counts alone.
    if (computes != Computed::End) m.flags.noteStepComputed(computes);  // a computation's double does its work
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(name);
    auto it = results_.find(name);
    return it == results_.end() ? 0 : it->second;
  };
}

Services RecordingServices::services() {
  // The services not recorded here are the real ones, as in the program.
  Services s = realServices();
// The name is the member's own spelling: NIVRA_RECORD(InitFlow) becomes s.InitFlow =
// make("InitFlow", Computed::End).
#define NIVRA_RECORD(fn) s.fn = make(#fn, Computed::End)
  for (const ComputingService& c : computingServices()) s.*c.member = make(c.name, c.kind);
  NIVRA_RECORD(ComputeRange); NIVRA_RECORD(InitFlow);
  NIVRA_RECORD(writeKoosurfMpi); NIVRA_RECORD(readAlldata); NIVRA_RECORD(writeCompres);
  NIVRA_RECORD(writeCon2res); NIVRA_RECORD(writeUnstruc); NIVRA_RECORD(writeAlldata);
  NIVRA_RECORD(writeResultFiles); NIVRA_RECORD(readCompresCon2resFracres);
  NIVRA_RECORD(readres); NIVRA_RECORD(ReadUnstructure); NIVRA_RECORD(readKoosurf);
  NIVRA_RECORD(readTimei); NIVRA_RECORD(Unstructure); NIVRA_RECORD(checkGrid);
#undef NIVRA_RECORD
  return s;
}

}  // namespace nivra::test
