// Computation control from the window: the Compute commands start their
// workers, the pause commands steer them through PauseFlag.
#include <string>

#include "grid/columns.h"
#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "runcontrol/runcontrol.h"
#include "gui/commands/editor_messages.h"
#include "sediment/loop/input_gap.h"
#include "waterquality/waterquality.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

constexpr const char* NothingToStop =
    "Compute > Stop ends a computation that waits at a pause point or is halted on a fault; none waits now";
constexpr const char* StartRunStopped =
    "Compute > Stop: the start run of the letters of F 2 ends where it waited; the window goes on with the case "
    "as the run left it";

// A Compute command: the run letter it computes as, whose row of the
// initial run's letters says what it needs (letterRefusal: the grid, the
// data sets and the driver, a flow field), what else would end its worker
// at its start, and the starter of the worker.
// `ownGrid`: the computation generates its grid from the blocks at its
// steps (the sediment computation), so blocks added or sized since the
// grid was generated are its own to number.
struct ComputeCommand {
  int cmdId;
  char letter;
  StartFault (*startFault)(const Model&);
  void (*start)(Model&);
  bool ownGrid = false;
};

constexpr ComputeCommand ComputeCommands[] = {
    {cmd::ComputeWaterflow, 'W', waterFlowStartFault, startWaterFlowThread},
    {cmd::ComputeSediments, 'S', sedimentStartFault, startSedimentThread, true},
    {cmd::ComputeWaterquality, 'C', waterQualityStartFault, startWaterQualityThread},
};

// What a Compute command needs of the blocks besides its letter's cells:
// a block to compute on, and, for a computation that does not generate its
// grid itself, the blocks the grid was generated from (columnsOfOtherBlocks),
// for the result and bed files its end writes. The window's Blocks commands
// change the blocks without generating the grid; a computation on such a
// grid is refused before it computes.
std::string gridRefusal(const Model& m, const ComputeCommand& c) {
  if (m.grid.NoBlocks < 1)
    return "Error: there is no block to compute on; add a block and generate the grid (Generate > 3D Grid) "
           "before computing";
  if (c.ownGrid) return "";
  if (const std::string other = columnsOfOtherBlocks(m); !other.empty())
    return "Error: the computation does not start: " + other +
           "; generate the grid first (Generate > 3D Grid), so that its result and bed files can be written";
  return "";
}

bool computationRuns(const Model& m) { return m.flags.ComputeSlot.load() != 0 || m.flags.ComputeRunning.load() != 0; }

}  // namespace

char computeCommandLetter(int cmdId) {
  for (const ComputeCommand& c : ComputeCommands)
    if (c.cmdId == cmdId) return c.letter;
  return 0;
}

std::string computeRefusal(const Model& m, int cmdId) {
  for (const ComputeCommand& c : ComputeCommands) {
    if (c.cmdId != cmdId) continue;
    if (std::string why = letterRefusal(m, c.letter); !why.empty()) return why;
    if (std::string why = gridRefusal(m, c); !why.empty()) return why;
    return c.startFault(m).message;
  }
  return "";
}

// One computation at a time: a second Compute is refused in the message
// dialog. A run its letter could not start in the initial run is refused
// with the letter's reason, as the initial run stops with it; a run whose
// input the start checks refuse is told at once and nothing starts, and
// so is one whose case cannot be kept; every other end
// of the worker that is not whole (a fatal end, an error break, no step
// computed) is told once the worker has ended, and the state from before
// the command is put back (kept_computation.h), so the window and its
// unsaved edits stay; a halt for a fault is told while it waits.
void WindowApp::addComputeCommands() {
  for (const ComputeCommand& c : ComputeCommands)
    router_.add(T::Application, c.cmdId, [this, &c] {
      if (computationRuns(m_)) return tell(CommandRefused);
      if (const std::string why = computeRefusal(m_, c.cmdId); !why.empty()) return refuseRun(why);
      if (!computation_.arm()) return tell(NotEnoughMemoryToKeep);
      c.start(m_);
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
  // A computation of the window ends and its case is put back, which is
  // told once its worker has ended; the start run of the letters has
  // nothing to go back to: it ends where it waited and the window goes on.
  router_.add(T::Document, cmd::Stop, [this] {
    if (!pauseStop(m_)) return tell(NothingToStop);
    if (!computation_.armed()) tell(StartRunStopped);
  });
}

// The run's message, as the log would have it, in the message dialog.
void WindowApp::refuseRun(const std::string& why) {
  std::string text = why;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  tell(text);
}

}  // namespace nivra::gui
