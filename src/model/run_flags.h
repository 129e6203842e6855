#pragma once
// Run-state flags through which the window thread, the initial-run worker and
// the compute workers see each other. Each is one whole 32-bit value.
#include <array>
#include <atomic>
#include <cstddef>

namespace nivra {

// The exports a computing worker writes between two iterations when the
// window asks for them (RunFlags::WriteRequest holds one; None: no request).
// The menu, the worker's iteration check and the service that writes them
// all read this list: a new export goes in before End.
enum class ExportRequest : int {
  None = 0,
  Result = 1,  // the result file
  Tecplot2d,   // the Tecplot plan file
  Tecplot3d,   // the Tecplot finite-element file
  ParaView3d,  // the 3-D ParaView file
  ParaView2d,  // the ParaView plan file
  End          // one past the last
};

// What a computation computes, each counted by its own steps in
// RunFlags::StepsComputed. A step is counted where it is complete.
enum class Computed : int {
  WaterFlow,          // an inner iteration of a water flow up to its check; a time step of the shallow-water solver
  Sediment,           // a time step of the sediment loop through its bed change and mass balance
  WaterQuality,       // an inner iteration of a (time) step in which every water-quality component was solved
  SlideMovement,      // the flow of the slide block
  Groundwater,        // an iteration of the groundwater levels
  Stresses,           // an iteration of the elastic stresses; the failure surface of the slides
  BedConcentrations,  // the bed concentrations of the active columns, one pass over them
  BedLevels,          // the bed levels of a block interpolated from geodata points
  BedRoughness,       // the bed roughness made from geodata points
  End                 // one past the last
};

struct RunFlags {
  std::atomic<int> ComputeRunning{0};       // 0 idle, 1 water flow, 2 sediments
  std::atomic<int> SedimentRunning{0};
  std::atomic<int> WaterQualityRunning{0};
  std::atomic<int> ReadingFiles{0};         // 1 while the initial run reads model files
  std::atomic<int> ResultWriting{0};        // 1 while result files are written
  std::atomic<int> ControlFileRead{0};      // 0 until the control file has been read
  std::atomic<int> GridUpdated{0};          // 1 after a free-surface regeneration
  std::atomic<int> MpiPartitionRun{0};      // 1 when F 2 holds the letter A
  std::atomic<int> PauseFlag{0};            // pause point requested, 0 = go
  std::atomic<int> WriteRequest{0};         // an ExportRequest asked for during a run, 0 none
  std::atomic<int> ErrorBreak{0};           // 1 after a driver stopped on a fatal error
  std::atomic<int> WaterFlowActive{0};      // 1 from the start of a water-flow run to its end or stop

  // The one slot for a computation on the shared arrays. A starter claims
  // it before its worker runs and the worker frees it when it ends, so two
  // computations never overlap.
  std::atomic<int> ComputeSlot{0};
  // Set when the initial-run worker has returned (normally or at a stop).
  std::atomic<int> InitialRunEnded{0};
  // 1 when the initial run reached its normal end (set before InitialRunEnded).
  std::atomic<int> InitialRunFinished{0};
  // 1 once the unstructured arrays exist (set with release ordering after
  // their allocation has finished); the window's views wait for it.
  std::atomic<int> ArraysReady{0};
  // 1 in a run without a window (nivra2-batch sets it before its worker
  // starts). Nobody can give Go there, so no pause point waits
  // (pause_point.h).
  std::atomic<int> NoWindow{0};
  // Services asked for that this build does not have (see not_available.h).
  std::atomic<int> ServicesMissing{0};
  // Calls of a service of the table that returned its failure value
  // (noteServiceFailure, stop_reason.h), whatever the caller made of it.
  std::atomic<int> ServicesFailed{0};
  // 1 once a water-flow computation of the run has failed: it diverged, or
  // it stopped on a continuity error (set where a driver stops so, reset
  // when the control file is read). The run goes on with its letters, whose
  // files help find the cause; nivra2-batch then ends with 1, not 0.
  std::atomic<int> FlowFailed{0};
  // 1 once the grid holds a flow field that a letter giving one made or
  // read (its row in the initial run's table of letters: W, L, R, B), in
  // the initial run or in the window (Compute > Waterflow, File > Read
  // result, File > Read alldata). A sediment or water-quality computation
  // that computes no flow itself needs it (reset when the initial run
  // starts; a computation of the window that is put back puts it back).
  std::atomic<int> FlowGiven{0};
  // The record of what the run has computed: per kind, the steps of it
  // completed. A letter that computes compares the count of its kind before
  // and after its work: unchanged, the letter computed nothing, whichever
  // way its computation ended, and the initial run stops there (exit code
  // 1). The counts only grow; they wrap as atomics do.
  std::array<std::atomic<int>, static_cast<int>(Computed::End)> StepsComputed{};
  void noteStepComputed(Computed what) {
    StepsComputed[static_cast<int>(what)].fetch_add(1, std::memory_order_relaxed);
  }
  int stepsComputed(Computed what) const { return StepsComputed[static_cast<int>(what)].load(); }
  // The steps of every kind together: a computation of the window that
  // leaves it as it was computed nothing.
  int stepsComputedInAll() const {
    int n = 0;
    for (const std::atomic<int>& kind : StepsComputed) n += kind.load();
    return n;
  }
  // 1 while a worker waits at a fault it halted on (haltOnFault, the reason
  // in Model::HaltReason) for Go or Stop; FaultHalts counts the halts, so
  // that the window tells each once.
  std::atomic<int> FaultHalted{0};
  std::atomic<int> FaultHalts{0};
  // Writings the window asked of a computation (WriteRequest) that failed
  // (a full disk): none of their files was put in place, the computation
  // went on, and the window tells each once (the reason in
  // Model::AskedWriteFailure).
  std::atomic<int> AskedWritesFailed{0};
  // 1 while a worker waits at a pause point or a fault halt.
  std::atomic<int> WorkerWaiting{0};

  // The window reads the control variables only once this is true: the
  // initial-run worker lays them down whole, then sets ControlFileRead
  // (release); the acquire here makes all of them visible.
  bool controlRead() const { return ControlFileRead.load(std::memory_order_acquire) != 0; }
};

// Visits every flag as visit(name, flag, record): `record` for the counts
// that only grow (StepsComputed, ServicesMissing, ServicesFailed, FaultHalts,
// AskedWritesFailed), which no
// put-back takes back. The assertion below keeps it complete.
template <class Visit>
constexpr void forEachFlag(RunFlags& f, Visit&& visit) {
  visit("ComputeRunning", f.ComputeRunning, false);
  visit("SedimentRunning", f.SedimentRunning, false);
  visit("WaterQualityRunning", f.WaterQualityRunning, false);
  visit("ReadingFiles", f.ReadingFiles, false);
  visit("ResultWriting", f.ResultWriting, false);
  visit("ControlFileRead", f.ControlFileRead, false);
  visit("GridUpdated", f.GridUpdated, false);
  visit("MpiPartitionRun", f.MpiPartitionRun, false);
  visit("PauseFlag", f.PauseFlag, false);
  visit("WriteRequest", f.WriteRequest, false);
  visit("ErrorBreak", f.ErrorBreak, false);
  visit("WaterFlowActive", f.WaterFlowActive, false);
  visit("ComputeSlot", f.ComputeSlot, false);
  visit("InitialRunEnded", f.InitialRunEnded, false);
  visit("InitialRunFinished", f.InitialRunFinished, false);
  visit("ArraysReady", f.ArraysReady, false);
  visit("NoWindow", f.NoWindow, false);
  visit("ServicesMissing", f.ServicesMissing, true);
  visit("ServicesFailed", f.ServicesFailed, true);
  visit("FlowFailed", f.FlowFailed, false);
  visit("FlowGiven", f.FlowGiven, false);
  for (std::atomic<int>& kind : f.StepsComputed) visit("StepsComputed", kind, true);
  visit("FaultHalted", f.FaultHalted, false);
  visit("FaultHalts", f.FaultHalts, true);
  visit("AskedWritesFailed", f.AskedWritesFailed, true);
  visit("WorkerWaiting", f.WorkerWaiting, false);
}

namespace detail {
constexpr size_t flagsCovered() {
  RunFlags f;
  size_t n = 0;
  forEachFlag(f, [&](const char*, auto& flag, bool) { n += sizeof(flag); });
  return n;
}
}  // namespace detail
static_assert(detail::flagsCovered() == sizeof(RunFlags), "forEachFlag must visit every flag");

}  // namespace nivra
