#include "gui/app/kept_computation.h"

#include "model/model.h"
#include "model/stop_reason.h"

namespace nivra::gui {

KeptComputation::~KeptComputation() {
  if (kept_) disarm();
}

void KeptComputation::arm() {
  if (kept_) disarm();
  kept_ = std::make_unique<KeptState>(m_);
  windowThread_ = std::this_thread::get_id();
  code_.store(0);
  ending_ = std::move(m_.exitProcess);
  m_.exitProcess = [this](int code) { workerEnded(code); };
}

void KeptComputation::workerEnded(int code) {
  if (code == 0 || std::this_thread::get_id() == windowThread_) {
    if (ending_) ending_(code);
    return;
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (code_.load() != 0) return;  // the first end is the reason
  why_ = stopReason(m_);
  code_.store(code);
}

void KeptComputation::disarm() {
  m_.exitProcess = std::move(ending_);
  ending_ = nullptr;
  kept_.reset();
}

std::optional<std::string> KeptComputation::serve() {
  // The worker frees the slot after its last touch of the model.
  if (!kept_ || m_.flags.ComputeSlot.load() != 0) return std::nullopt;
  std::unique_ptr<KeptState> kept = std::move(kept_);
  disarm();
  if (code_.load() == 0) return std::nullopt;
  kept->putBack(m_, KeptState::View::AsItIs);
  // What the worker would have reset at its end, and an export asked of it.
  RunFlags& f = m_.flags;
  for (std::atomic<int>* flag : {&f.ComputeRunning, &f.SedimentRunning, &f.WaterQualityRunning, &f.ResultWriting,
                                 &f.WaterFlowActive, &f.WriteRequest})
    flag->store(0);
  m_.log.forgetFatal();
  code_.store(0);
  std::lock_guard<std::mutex> lock(mu_);
  return why_;
}

}  // namespace nivra::gui
