#include "model/pause_point.h"

#include <chrono>
#include <string>
#include <thread>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/text_trim.h"

namespace nivra {

namespace {

thread_local bool windowThread = false;
// Set on a worker that Compute > Stop ended at a pause point or a halt.
thread_local bool stoppedHere = false;

std::atomic<int>& flag(Model& m) { return m.flags.PauseFlag; }

bool windowAttached(const Model& m) { return m.flags.NoWindow.load(std::memory_order_acquire) == 0; }

// Waits while PauseFlag holds `point`: a short sleep between the reads, so
// a change is seen within milliseconds and the waiting worker uses no core.
void waitWhileHeld(Model& m, int point) {
  m.flags.WorkerWaiting.store(1, std::memory_order_release);
  while (flag(m).load(std::memory_order_acquire) == point) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  m.flags.WorkerWaiting.store(0, std::memory_order_release);
}

// After a wait: Compute > Stop ends the computation here, with `reason`.
void stopIfAsked(Model& m, const std::string& reason) {
  if (flag(m).load(std::memory_order_acquire) != PauseStop) return;
  flag(m).store(PauseGo, std::memory_order_release);
  stoppedHere = true;
  fatalText(m.log, 1, "Compute > Stop: " + reason + "\n");
}

// A point `point` held while no window can release it.
void passWithoutWindow(Model& m, int point) {
  m.log.tryWrite("PauseFlag = %d: no window to continue from, the computation goes on\n", point);
}

// A step request turned into a pause value, unless the window has stored
// another value meanwhile.
void convert(Model& m, int from, int to) { flag(m).compare_exchange_strong(from, to, std::memory_order_acq_rel); }

}  // namespace

WindowThreadScope::WindowThreadScope() : outer_(!windowThread) { windowThread = true; }
WindowThreadScope::~WindowThreadScope() {
  if (outer_) windowThread = false;
}
bool onWindowThread() { return windowThread; }

bool stoppedByTheUser() { return stoppedHere; }

void pausePoint(Model& m, int point, std::string_view waitText) {
  if (flag(m).load(std::memory_order_acquire) != point) return;
  if (windowThread) return;
  if (!windowAttached(m)) return passWithoutWindow(m, point);
  if (!waitText.empty()) m.WarningText.set(waitText);
  waitWhileHeld(m, point);
  stopIfAsked(m, cformat("the computation ended at pause point %d", point));
}

void pauseBeforeCorrections(Model& m) {
  pausePoint(m, 3, "PauseFlag = 3");
  convert(m, PauseOneInnerLoop, 3);
  convert(m, PauseOneOuterLoop, 1);
}

void pauseAfterCorrections(Model& m) { pausePoint(m, 4, "PauseFlag = 4"); }

void haltOnFault(Model& m, int point, std::string_view waitText, const std::string& reason) {
  m.WarningText.set(waitText);
  if (windowThread) throw FaultHalt{std::string(waitText), reason};
  if (!windowAttached(m)) fatalLogged(m.log, 1, reason);
  m.HaltReason.set(reason);
  flag(m).store(point, std::memory_order_release);
  m.flags.FaultHalted.store(1, std::memory_order_release);
  m.flags.FaultHalts.fetch_add(1, std::memory_order_acq_rel);
  waitWhileHeld(m, point);
  m.flags.FaultHalted.store(0, std::memory_order_release);
  stopIfAsked(m, trimmed(reason));
}

void requestPause(Model& m, int value) {
  const bool sediment = m.ctl.TransientSediment != 0;
  if (sediment && value == PauseOneInnerLoop) value = PauseOneInnerLoopSediment;
  if (sediment && value == PauseOneOuterLoop) value = PauseOneOuterLoopSediment;
  flag(m).store(value, std::memory_order_release);
}

bool workerWaits(const Model& m) { return m.flags.WorkerWaiting.load(std::memory_order_acquire) != 0; }

bool pauseStop(Model& m) {
  if (!workerWaits(m)) return false;
  flag(m).store(PauseStop, std::memory_order_release);
  return true;
}

void pauseGo(Model& m) {
  flag(m).store(PauseGo, std::memory_order_release);
  m.WarningText.set(" Go ");
}

}  // namespace nivra
