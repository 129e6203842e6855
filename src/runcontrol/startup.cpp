// Start-up and the Compute menu's workers.
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "model/fatal.h"
#include "model/flow_drivers.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/file_set.h"
#include "model/pause_point.h"
#include "model/run_file.h"
#include "model/start_fault.h"
#include "model/text_trim.h"
#include "model/transient.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

constexpr const char* ThreadFailed = " Could not start the computation thread ";

bool claimComputeSlot(Model& m) {
  int expected = 0;
  return m.flags.ComputeSlot.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
}

void releaseComputeSlot(Model& m) { m.flags.ComputeSlot.store(0, std::memory_order_release); }

// Runs a worker body; a fatal exit ends the process with its code, and an
// unexpected fault is logged and ends it with 1 instead of vanishing.
template <class Body>
void guarded(Model& m, Body body) {
  try {
    body();
  } catch (const FatalExit& e) {
    m.exitProcess(e.code);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nivra2: internal error: %s\n", e.what());
    m.WarningText.set(" Internal error, see the terminal ");
    m.exitProcess(1);
  }
}

// Starts `body` on a detached thread holding the compute slot, which the
// thread frees when it ends. The slot must already be claimed.
template <class Body>
bool startHoldingSlot(Model& m, Body body) {
  try {
    std::thread([&m, body]() {
      guarded(m, body);
      releaseComputeSlot(m);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    releaseComputeSlot(m);
    m.WarningText.set(ThreadFailed);
    return false;
  }
}

// Compute commands share one rule: a computation starts only in a free slot.
// The worker thread sets its team size once, before its first parallel loop.
template <class Body>
void startComputation(Model& m, Body body) {
  if (!claimComputeSlot(m)) {
    m.WarningText.set(CommandRefused);
    return;
  }
  startHoldingSlot(m, [&m, body]() {
    applyTeamSize(m);
    body();
  });
}

void makeSureControlExists(Model& m) {
  if (FILE* f = std::fopen(m.path("control").c_str(), "r")) {
    std::fclose(f);
    return;
  }
  if (FILE* f = openRunFile(m.path("control"), "w")) {
    std::fputs(NoValuesGiven, f);
    std::fclose(f);
  }
}

}  // namespace

bool startInitialRunThread(Model& m) {
  // The initial run holds the compute slot from its start to its end: the
  // Compute commands cannot start a second computation on its arrays, and
  // it frees no array while another computation holds the slot.
  if (!claimComputeSlot(m)) {
    m.WarningText.set(CommandRefused);
    return false;
  }
  // The case folder belongs to one run: a second one writes nothing, not
  // even "control" or "boogie". Once the folder is ours, what killed runs
  // left half-written goes.
  if (m.folderLock.take(m.dir) == FolderLock::Outcome::Busy) {
    releaseComputeSlot(m);
    m.WarningText.set(FolderInUse);
    return false;
  }
  removeStaleTemporaries(m.dir);
  m.flags.ReadingFiles = 0;
  m.flags.ResultWriting = 0;
  m.flags.SedimentRunning = 0;
  m.flags.ControlFileRead = 0;
  m.flags.WaterQualityRunning = 0;
  m.flags.GridUpdated = 0;
  m.flags.InitialRunEnded = 0;
  m.flags.InitialRunFinished = 0;
  clearArrayPointers(m);
  makeSureControlExists(m);
  if (!startHoldingSlot(m, [&m]() { initialRunThread(m); })) {
    m.flags.InitialRunEnded = 1;
    m.flags.InitialRunEnded.notify_all();
  }
  return true;
}

// Compute > Stop of the window while the start run waited at a pause
// point or a halt: the letters end there, and the window goes on with the
// case as they left it (nothing was kept before them to put back). The
// computation the run was in is over, so its flags go down and the
// window's Compute commands start again.
void endStoppedStartRun(Model& m) {
  m.log.forgetFatal();
  for (std::atomic<int>* running :
       {&m.flags.ComputeRunning, &m.flags.WaterFlowActive, &m.flags.SedimentRunning, &m.flags.WaterQualityRunning})
    running->store(0);
}

void initialRunThread(Model& m) {
  guarded(m, [&]() {
    try {
      // A read of alldata (letter B) sets the flag on the way; a letter
      // after it that stops the run takes it back.
      m.flags.InitialRunFinished = initialRun(m) == InitialRunEnd::Finished ? 1 : 0;
    } catch (const FatalExit&) {
      if (!stoppedByTheUser()) throw;
      endStoppedStartRun(m);
    }
  });
  m.flags.InitialRunEnded = 1;
  m.flags.InitialRunEnded.notify_all();
}

StartFault waterFlowStartFault(const Model& m) {
  if (m.ctl.TransientSediment != 0)
    return {-7, "Error in control file: Remove the F 37 data set when computing the water flow only\n"};
  const FlowDriver driver = chooseFlowDriver(m.ctl, FlowRoad::WaterFlowMenu);
  if (driver == FlowDriver::None)
    return {1,
            "Error: Compute > Waterflow has no water-flow driver for these control values: it computes with F 68 0 "
            "or 1, F 152 above 0 or F 170. Letter W of F 2 computes the depth-averaged flow of F 68 3\n"};
  return driverStartFault(m.ctl, driver);
}

// A transient computation reads "timei" first; one that cannot be read
// stops it with the reader's message (what its code means is in "boogie").
void readTimeiOrStop(Model& m) {
  if (isTransient(m.ctl) && m.services.readTimei(m) > 0)
    fatalLogged(m.log, 1, trimmed(m.WarningText.get()) + "; the computation does not start (\"boogie\" says why)\n");
}

void waterFlowThread(Model& m) {
  readTimeiOrStop(m);
  if (const StartFault fault = waterFlowStartFault(m); fault.code != 0) fatalText(m.log, fault.code, fault.message);
  // A flow of at least one step is given; one that did not end whole the
  // window puts back, this flag with it.
  const int steps = m.flags.stepsComputed(Computed::WaterFlow);
  m.flags.ComputeRunning = 1;
  runFlowDriver(m, chooseFlowDriver(m.ctl, FlowRoad::WaterFlowMenu));
  m.flags.ComputeRunning = 0;
  if (m.flags.stepsComputed(Computed::WaterFlow) != steps) noteLetterDone(m, 'W');
}

void sedimentThread(Model& m) {
  const Services& s = m.services;
  if (m.flags.SedimentRunning == 1) return;
  readTimeiOrStop(m);
  m.flags.SedimentRunning = 1;
  m.flags.ComputeRunning = 2;
  s.morphology_tsc(m);
  m.flags.SedimentRunning = 0;
  m.flags.ComputeRunning = 0;
}

void waterQualityThread(Model& m) {
  const Services& s = m.services;
  if (m.flags.WaterQualityRunning == 1) return;
  readTimeiOrStop(m);
  m.flags.WaterQualityRunning = 1;
  s.solveComponents(m);
  m.flags.WaterQualityRunning = 0;
}

void startWaterFlowThread(Model& m) {
  if (m.flags.ComputeRunning != 0) return;
  startComputation(m, [&m]() { waterFlowThread(m); });
}

void startSedimentThread(Model& m) {
  if (m.flags.ComputeRunning != 0) return;
  startComputation(m, [&m]() { sedimentThread(m); });
}

void startWaterQualityThread(Model& m) {
  startComputation(m, [&m]() { waterQualityThread(m); });
}

}  // namespace nivra
