#pragma once
// A computation the window starts keeps what the window held before it,
// and every way it can end is told. The Compute command copies the state
// (model/kept_state.h) before its worker starts, or is refused when the
// copy cannot be made, and takes over the model's exitProcess while it
// runs. The window thread looks in (serve) and tells, each once:
// - a halt for a fault (haltOnFault): the worker waits; the dialog gives
//   the fault and the ways on: Compute > Go goes on, Compute > Stop ends
//   the computation (below); meanwhile the File writers write;
// - a writing the user asked of the computation (File > Write result) that
//   failed: its reason; the computation has gone on;
// - once the worker has ended, how it ended when it was not whole:
//   * a fatal end, met at its start or in the middle (also Compute > Stop
//     at a pause point or a halt): its reason, as "boogie" got it;
//   * an error break (a divergence, a continuity error, a step it could not
//     do): the break's reason (errorBreakReason);
//   * a service of the table that returned its failure value, whatever
//     its caller made of it (ServiceFailures): the service and its value;
//   * no step computed (RunFlags::StepsComputed as the start left it);
//   the state from before the Compute is put back (the display settings
//   stay as the user left them) and so are the run flags, but for the
//   counts that only grow: the one rule for what a computation sets.
// A computation that ends whole drops the copy. An end with code 0, and any
// end met on the window thread, go on to the exitProcess the program set.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/kept_state.h"
#include "model/stop_reason.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// What the dialog of a halt for a fault says after the fault.
inline constexpr const char* HaltWaysOn =
    "The computation is halted on this fault. Compute > Go lets it go on (the fault is not repaired); "
    "Compute > Stop ends it and puts back the case as it was before it. Meanwhile the File menu's "
    "writers write, so that you can save.";
// The same for a halt of the start run of the letters of F 2, which has no
// case from before it to put back.
inline constexpr const char* StartRunHaltWaysOn =
    "The start run is halted on this fault. Compute > Go lets it go on (the fault is not repaired); "
    "Compute > Stop ends the start run here and the window goes on with the case as it left it. Meanwhile "
    "the File menu's writers write, so that you can save.";

// What the dialog of a failed writing asked of a computation says before
// the reason.
inline constexpr const char* AskedWritingFailed = "The writing asked of the computation was not done: ";

class KeptComputation {
 public:
  explicit KeptComputation(Model& m);
  ~KeptComputation();
  KeptComputation(const KeptComputation&) = delete;
  KeptComputation& operator=(const KeptComputation&) = delete;

  // On the window thread, with no worker running, before the worker
  // starts; a new computation starts without an error break. False, and
  // nothing armed, when the copy cannot be made.
  bool arm();
  // Whether a computation of the window is armed (its worker may run).
  bool armed() const { return kept_ != nullptr; }
  // On the window thread, before anything else it does: what to tell now,
  // as above; nullopt: nothing.
  std::optional<std::string> serve();

 private:
  void workerEnded(int code);
  void disarm();
  // Why the ended worker's computation is not whole; nullopt: it is.
  std::optional<std::string> endReason() const;
  void putBackFlags();

  Model& m_;
  std::unique_ptr<KeptState> kept_;
  std::vector<int> flagsBefore_;  // every flag's value when armed
  int stepsBefore_ = 0;
  std::optional<ServiceFailures> failures_;  // from the arming on
  int haltsTold_ = 0;
  int askedWritesTold_ = 0;
  std::function<void(int)> ending_;  // the program's exitProcess while armed
  std::thread::id windowThread_;
  std::mutex mu_;
  std::string why_;             // under mu_
  std::atomic<int> code_{0};    // the worker's fatal end, 0 none
};

}  // namespace nivra::gui
