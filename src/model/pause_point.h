#pragma once
// Pause points: numbered places in a computation where the user can hold
// the worker thread, look at the intermediate state in the views and let it
// go on. The window stores a point's number in PauseFlag (Compute > Pause);
// a worker passing that point waits, with the point's wait text in the
// message line, until the value changes (Compute > Go stores 0, another
// point's number moves the halt there). No lock: PauseFlag is an atomic
// that the window writes and the workers read, and the wait sleeps between
// its reads. Only workers wait at pause points: a window command that
// meets one goes on (see WindowThreadScope). No thread of a parallel
// region passes one.
#include <string>
#include <string_view>

namespace nivra {

struct Model;

// ---- values the user interface stores ----
inline constexpr int PauseGo = 0;
inline constexpr int PauseOneInnerLoop = 100;           // key F3
inline constexpr int PauseOneOuterLoop = 101;           // key F4
inline constexpr int PauseOneInnerLoopSediment = 102;   // F3 while a sediment run is set up
inline constexpr int PauseOneOuterLoopSediment = 103;   // F4 while a sediment run is set up
// Compute > Stop: a worker waiting at a pause point, or halted on a fault,
// ends its computation there (a fatal end with code 1, whose reason names
// the point; stoppedByTheUser below), which the window takes back as any
// other end.
inline constexpr int PauseStop = -1;

// ---- worker side ----
// Passes pause point `point`: while PauseFlag holds `point` the worker
// waits with `waitText` in the message line (an empty text leaves the line
// as it is). The value that released it stays in PauseFlag. In a run
// without a window (nivra2-batch) nobody can give Go: the point writes
// a line to "boogie" and the run goes on without waiting.
void pausePoint(Model& m, int point, std::string_view waitText = {});
// Pause point 3 of the water flow (before the SIMPLE corrections) with the
// step requests: after passing it, a request for one inner loop (100)
// becomes 3 and one for one outer loop (101) becomes 1, so the worker halts
// at point 3 of the next inner iteration or at the next grid generation.
void pauseBeforeCorrections(Model& m);
// Pause point 4 of the water flow (after the SIMPLE corrections).
void pauseAfterCorrections(Model& m);
// Halts at `point` on a fault a person should look at: the caller has
// written its messages, `reason` among them (the line that names the
// fault); the worker sets PauseFlag to the point itself, leaves `reason`
// in Model::HaltReason with RunFlags::FaultHalted set, and waits there for
// Go (the fault is not repaired) or Stop. In a run without a window the
// wait would never end: the run ends instead with exit code 1, `reason`
// its stated reason (the one a terminal is told).
void haltOnFault(Model& m, int point, std::string_view waitText, const std::string& reason);

// ---- the window thread ----
// A command of the window runs with its thread marked. A pause point met
// there does not wait (Go is served by that same thread), and a fault halt
// met there throws FaultHalt instead of waiting for ever; the window tells
// its reason and the command ends.
struct FaultHalt {
  std::string text;    // the wait text of the point
  std::string reason;  // the lines that name the fault
};
class WindowThreadScope {
 public:
  WindowThreadScope();
  ~WindowThreadScope();
  WindowThreadScope(const WindowThreadScope&) = delete;
  WindowThreadScope& operator=(const WindowThreadScope&) = delete;

 private:
  bool outer_;
};
bool onWindowThread();

// ---- window side ----
// Compute > Pause > ...: stores a pause value (1..6, or 100 and 101 for one
// inner or one outer loop, which become 102 and 103 while a sediment
// computation is set up, F 37 non-zero). The computation is not touched.
void requestPause(Model& m, int value);
// Compute > Go: PauseFlag := 0 and " Go " in the message line; a waiting
// worker goes on.
void pauseGo(Model& m);
// Compute > Stop: PauseFlag := PauseStop; a waiting worker ends its
// computation. False, and nothing changes, when no worker waits.
bool pauseStop(Model& m);
// Whether a worker waits at a pause point or a fault halt now.
bool workerWaits(const Model& m);
// On a worker: whether the fatal end it met was Compute > Stop, which ends
// a computation of the window as any end does (its case is put back), and
// ends the start run of the letters, which has nothing to put back, while
// the window goes on.
bool stoppedByTheUser();

}  // namespace nivra
