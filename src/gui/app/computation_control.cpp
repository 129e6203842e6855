// Computation control from the window: the Compute commands start their
// workers, the pause commands steer them through PauseFlag.
#include <string>

#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "model/model.h"
#include "flow/drivers/drivers.h"
#include "model/pause_point.h"
#include "runcontrol/runcontrol.h"
#include "sediment/loop/input_gap.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

bool computing(const Model& m) { return m.flags.ComputeRunning.load() != 0; }
bool slotHeld(const Model& m) { return m.flags.ComputeSlot.load() != 0; }

}  // namespace

// A run whose input cannot start it would end the program from its worker;
// while no computation holds the slot the command says why and starts
// nothing, so the window and its unsaved edits stay.
void WindowApp::addComputeCommands() {
  router_.add(T::Application, cmd::ComputeWaterflow, [this] {
    const StartFault fault = waterFlowStartFault(m_);
    if (!slotHeld(m_) && fault.code != 0) return refuseRun(fault.message);
    if (!slotHeld(m_) && m_.grid.NoCells <= 0) return refuseRun(NoCellsForFlow);
    startWaterFlowThread(m_);
  });
  router_.add(T::Application, cmd::ComputeSediments, [this] {
    const SedimentInputGap gap = sedimentInputGap(m_);
    if (!slotHeld(m_) && gap.code != 0) return refuseRun(gap.message);
    if (!slotHeld(m_) && m_.grid.NoCells <= 0) return refuseRun(NoCellsForFlow);
    startSedimentThread(m_);
  });
  router_.add(T::Application, cmd::ComputeWaterquality, [this] {
    if (!computing(m_)) startWaterQualityThread(m_);
  });
}

void WindowApp::addPauseCommands() {
  const std::pair<int, int> points[] = {
      {cmd::PauseBeforeGridGeneration, 1},        {cmd::PauseAfterGridGeneration, 2},
      {cmd::PauseBeforeSimpleCorrections, 3},     {cmd::PauseAfterSimpleCorrections, 4},
      {cmd::PauseBeforeVariableInterpolation, 5}, {cmd::PauseAfterVariableInterpolation, 6}};
  for (const auto& [id, point] : points)
    router_.add(T::Document, id, [this, point = point] { requestPause(m_, point); });
  router_.add(T::Document, cmd::PauseOneInnerLoop, [this] {
    requestPause(m_, PauseOneInnerLoop);
    repaint();
  });
  router_.add(T::Document, cmd::PauseOneOuterLoop, [this] {
    requestPause(m_, PauseOneOuterLoop);
    repaint();
  });
  router_.add(T::Document, cmd::Go, [this] { pauseGo(m_); });
}

// The run's message, as the log would have it, in the message dialog.
void WindowApp::refuseRun(const std::string& why) {
  std::string text = why;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  tell(text);
}

}  // namespace nivra::gui
