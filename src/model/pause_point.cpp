#include "model/pause_point.h"

#include <chrono>
#include <string>
#include <thread>

#include "model/model.h"

namespace nivra {

namespace {

thread_local bool windowThread = false;

std::atomic<int>& flag(Model& m) { return m.flags.PauseFlag; }

bool windowAttached(const Model& m) { return m.flags.NoWindow.load(std::memory_order_acquire) == 0; }

// Waits while PauseFlag holds `point`: a short sleep between the reads, so
// a change is seen within milliseconds and the waiting worker uses no core.
void waitWhileHeld(Model& m, int point) {
  while (flag(m).load(std::memory_order_acquire) == point) std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

void pausePoint(Model& m, int point, std::string_view waitText) {
  if (flag(m).load(std::memory_order_acquire) != point) return;
  if (windowThread) return;
  if (!windowAttached(m)) return passWithoutWindow(m, point);
  if (!waitText.empty()) m.WarningText.set(waitText);
  waitWhileHeld(m, point);
}

void pauseBeforeCorrections(Model& m) {
  pausePoint(m, 3, "PauseFlag = 3");
  convert(m, PauseOneInnerLoop, 3);
  convert(m, PauseOneOuterLoop, 1);
}

void pauseAfterCorrections(Model& m) { pausePoint(m, 4, "PauseFlag = 4"); }

void haltOnFault(Model& m, int point, std::string_view waitText, const std::string& reason) {
  m.WarningText.set(waitText);
  if (windowThread) throw FaultHalt{std::string(waitText)};
  if (!windowAttached(m)) fatalLogged(m.log, 1, reason);
  flag(m).store(point, std::memory_order_release);
  waitWhileHeld(m, point);
}

void requestPause(Model& m, int value) {
  const bool sediment = m.ctl.TransientSediment != 0;
  if (sediment && value == PauseOneInnerLoop) value = PauseOneInnerLoopSediment;
  if (sediment && value == PauseOneOuterLoop) value = PauseOneOuterLoopSediment;
  flag(m).store(value, std::memory_order_release);
}

void pauseGo(Model& m) {
  flag(m).store(PauseGo, std::memory_order_release);
  m.WarningText.set(" Go ");
}

}  // namespace nivra
