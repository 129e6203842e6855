#pragma once
// Test doubles for the services the initial run and the workers call: each
// records its name (and what it saw) and returns a chosen result.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "model/model.h"
#include "runcontrol/runcontrol.h"

namespace nivra::test {

// The services of the table that compute, each with the kind of step it
// counts (RunFlags::StepsComputed): what the tests know of them, apart from
// the run letters' own table.
struct ComputingService {
  const char* name;
  ServiceFn Services::*member;
  Computed kind;
};
const std::vector<ComputingService>& computingServices();

class RecordingServices {
 public:
  // Every service records its name and returns 0 unless a result is set;
  // a computing service (computingServices) also counts one step of its kind.
  Services services();
  void setResult(const std::string& name, int result) { results_[name] = result; }
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
  }
  // Called before a service records itself (to look at the model then).
  std::function<void(const std::string&, Model&)> onCall;

 private:
  ServiceFn make(const std::string& name, Computed computes);
  std::mutex mu_;
  std::vector<std::string> calls_;
  std::map<std::string, int> results_;
};

}  // namespace nivra::test
