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

class RecordingServices {
 public:
  // Every service records its name and returns 0 unless a result is set;
  // a water-flow driver also counts as one step computed
  // (RunFlags::StepsComputed).
  Services services();
  void setResult(const std::string& name, int result) { results_[name] = result; }
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
  }
  // Called before a service records itself (to look at the model then).
  std::function<void(const std::string&, Model&)> onCall;

 private:
  ServiceFn make(const std::string& name, bool computes);
  std::mutex mu_;
  std::vector<std::string> calls_;
  std::map<std::string, int> results_;
};

}  // namespace nivra::test
