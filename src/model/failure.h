#pragma once
// What ends a computation, and the place where the first thread of an
// OpenMP region that meets an error keeps it until the region has ended
// (the Model holds one; model/region_failure.h ends the computation).
#include <atomic>
#include <string>
#include <utility>

namespace nivra {

// What ends a computation.
struct Failure {
  int code = 1;              // exit code
  std::string message;       // appended to "boogie" first
  std::string warning;       // then put into the message line, unless empty
  bool errorBreak = false;   // then ErrorBreak set
};

class RegionFailure {
 public:
  // Keeps `f` when no failure is kept yet; false when one is.
  bool keep(Failure f) {
    bool expected = false;
    if (!claimed_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return false;
    failure_ = std::move(f);
    return true;
  }
  bool failed() const { return claimed_.load(std::memory_order_acquire); }
  // The kept failure, cleared; only after the region has ended.
  Failure take() {
    Failure f = std::move(failure_);
    failure_ = Failure{};
    claimed_.store(false, std::memory_order_release);
    return f;
  }

 private:
  std::atomic<bool> claimed_{false};
  Failure failure_;
};

}  // namespace nivra
