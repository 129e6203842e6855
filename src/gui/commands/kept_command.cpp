#include "gui/commands/kept_command.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "model/fatal.h"
#include "model/file_set.h"
#include "model/kept_state.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/stop_reason.h"
#include "model/text_trim.h"
#include "model/write_failure.h"

namespace nivra::gui {

namespace {

// Runs the step; the reason it was not whole, or nullopt when it was. An
// empty reason: the step returned false and has told why itself. A service
// that returned its failure value makes the step not whole, whatever the
// step made of the value, and is told unless the step told it. The files
// the step writes are one writing, put in place when the step is whole
// (a file that cannot be put in place is then its fatal end).
std::optional<std::string> endOf(Model& m, const std::function<bool()>& step) {
  RunFlags& f = m.flags;
  const int breakBefore = f.ErrorBreak.load(), failedBefore = f.FlowFailed.load();
  f.ErrorBreak.store(0);
  f.FlowFailed.store(0);
  std::optional<std::string> why;
  const ServiceFailures failures(m);
  try {
    FileSet files(m);
    if (!step()) why = "";
    if (f.ErrorBreak.load() != 0)
      why = failures.addedTo(errorBreakReason(m));
    else if (failures.any() && !why)
      why = failures.reason();  // a step that returned false has told it
    if (!why) placeOrEnd(m, files);
  } catch (const FatalExit& e) {
    if (e.code == 0) throw;  // an end asked for, not a fault
    why = failures.addedTo(endReason(m));
    m.log.forgetFatal();
  } catch (const FaultHalt& halt) {
    const std::string reason = trimmed(halt.reason);
    why = reason.empty() ? trimmed(halt.text) : reason;
  }
  f.ErrorBreak.store(breakBefore);
  f.FlowFailed.store(failedBefore);
  return why;
}

}  // namespace

bool keptOrTold(Model& m, const Tell& tell, const std::function<bool()>& step, Changes changes) {
  std::unique_ptr<KeptState> kept;
  if (changes == Changes::Case) {
    try {
      kept = std::make_unique<KeptState>(m);
    } catch (const std::bad_alloc&) {
      tell(NotEnoughMemoryToKeep);
      return false;
    }
  }
  const std::optional<std::string> why = endOf(m, step);
  if (!why) return true;
  if (kept) kept->putBack(m);
  if (!why->empty()) tell(*why);
  return false;
}

void endOnTheTerminal(const std::string& reason) {
  std::fprintf(stderr, "nivra2: %s\n", reason.c_str());
  std::fflush(stderr);
}

bool ranOrTold(Model& m, const Tell& tell, const std::function<void()>& routine, Changes changes) {
  return keptOrTold(
      m, tell,
      [&] {
        routine();
        return true;
      },
      changes);
}

}  // namespace nivra::gui
