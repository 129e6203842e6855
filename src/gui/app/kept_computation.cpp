#include "gui/app/kept_computation.h"

#include <new>

#include "model/model.h"
#include "model/stop_reason.h"
#include "model/text_trim.h"

namespace nivra::gui {

KeptComputation::KeptComputation(Model& m) : m_(m), askedWritesTold_(m.flags.AskedWritesFailed.load()) {}

KeptComputation::~KeptComputation() {
  if (kept_) disarm();
}

bool KeptComputation::arm() {
  if (kept_) disarm();
  RunFlags& f = m_.flags;
  f.ErrorBreak.store(0);
  f.FlowFailed.store(0);
  try {
    kept_ = std::make_unique<KeptState>(m_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  flagsBefore_.clear();
  forEachFlag(f, [&](const char*, std::atomic<int>& flag, bool) { flagsBefore_.push_back(flag.load()); });
  stepsBefore_ = f.stepsComputedInAll();
  failures_.emplace(m_);
  haltsTold_ = f.FaultHalts.load();
  windowThread_ = std::this_thread::get_id();
  code_.store(0);
  ending_ = std::move(m_.exitProcess);
  m_.exitProcess = [this](int code) { workerEnded(code); };
  return true;
}

void KeptComputation::workerEnded(int code) {
  if (code == 0 || std::this_thread::get_id() == windowThread_) {
    if (ending_) ending_(code);
    return;
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (code_.load() != 0) return;  // the first end is the reason
  why_ = nivra::endReason(m_);
  code_.store(code);
}

void KeptComputation::disarm() {
  failures_.reset();
  m_.exitProcess = std::move(ending_);
  ending_ = nullptr;
  kept_.reset();
}

std::optional<std::string> KeptComputation::endReason() const {
  if (code_.load() != 0) return failures_->addedTo(why_);
  if (m_.flags.ErrorBreak.load() != 0) return failures_->addedTo(errorBreakReason(m_));
  if (failures_->any()) return failures_->reason();
  if (m_.flags.stepsComputedInAll() == stepsBefore_) {
    const std::string line = trimmed(m_.WarningText.get());
    return "The computation computed nothing" + (line.empty() ? std::string(" (see 'boogie')") : ": " + line);
  }
  return std::nullopt;
}

// Every flag but the counts that only grow goes back to its value when the
// computation was armed.
void KeptComputation::putBackFlags() {
  size_t k = 0;
  forEachFlag(m_.flags, [&](const char*, std::atomic<int>& flag, bool record) {
    const int before = flagsBefore_[k++];
    if (!record) flag.store(before);
  });
}

std::optional<std::string> KeptComputation::serve() {
  const RunFlags& f = m_.flags;
  if (const int failed = f.AskedWritesFailed.load(); failed != askedWritesTold_) {
    askedWritesTold_ = failed;
    return AskedWritingFailed + trimmed(m_.AskedWriteFailure.get()) +
           "; none of its files was replaced, and the computation goes on";
  }
  // The worker frees the slot after its last touch of the model. A halt is
  // told whichever computation holds the slot: one of the window's, or the
  // start run of the letters, which has no kept case to stop back to.
  if (f.ComputeSlot.load() != 0) {
    const int halts = f.FaultHalts.load();
    if (f.FaultHalted.load() == 0 || halts == haltsTold_) return std::nullopt;
    haltsTold_ = halts;
    return trimmed(m_.HaltReason.get()) + "\n\n" + (kept_ ? HaltWaysOn : StartRunHaltWaysOn);
  }
  if (!kept_) return std::nullopt;
  std::optional<std::string> why;
  {
    std::lock_guard<std::mutex> lock(mu_);
    why = endReason();
  }
  std::unique_ptr<KeptState> kept = std::move(kept_);
  disarm();
  if (!why) return std::nullopt;
  kept->putBack(m_, KeptState::View::AsItIs);
  putBackFlags();
  m_.log.forgetFatal();
  code_.store(0);
  return why;
}

}  // namespace nivra::gui
