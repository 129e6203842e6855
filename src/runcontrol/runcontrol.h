#pragma once
// Run control and model set-up: start-up, run-state flags and the compute
// workers, the initial run, the control-file reader and the model arrays.
#include <functional>

#include "model/model.h"

namespace nivra {

// ---- services the initial run and the workers call (replaceable in tests) ----
// Every service takes the model and returns a result; services whose result
// the caller does not use return 0 on success, negative on failure.
using ServiceFn = std::function<int(Model&)>;

struct Services {
  // water flow
  ServiceFn ComputeRange, InitFlow, SolveShallowWater2D, MbFlowNew, WaterSolveFast,
      WaterSolveGridLevels, WaterSolve, MbFlow2DHystat, MbFlow2D;
  // result files
  ServiceFn writeKoosurfMpi, readAlldata, writeCompres, writeCon2res, writeUnstruc, writeAlldata,
      writeBedroughNew, writeResultFiles, readCompresCon2resFracres, readres, ReadUnstructure,
      readKoosurf;
  // sediments
  ServiceFn slideMovement, computeGroundwater, concRijn, elasticStress, computeSlideLocation,
      morphology_tsc;
  // water quality
  ServiceFn solveComponents;
  // time series and grid
  ServiceFn readTimei, bedinter, Unstructure;
};

// The real services of this build.
Services defaultServices();

// ---- start-up and workers ----
// Clears the flags and array pointers, makes sure "control" exists and
// starts the initial-run worker without waiting for it.
void startInitialRunThread(Model& m, Services s = defaultServices());
// The Compute menu commands: start a worker when the compute slot is free,
// otherwise leave a short text in the message line and do nothing.
void startWaterFlowThread(Model& m, Services s = defaultServices());
void startSedimentThread(Model& m, Services s = defaultServices());
void startWaterQualityThread(Model& m, Services s = defaultServices());
// Worker bodies (run on the calling thread; the starters run them on theirs).
void waterFlowThread(Model& m, const Services& s);
void sedimentThread(Model& m, const Services& s);
void waterQualityThread(Model& m, const Services& s);
// The driver Compute > Waterflow chooses, or nullptr for none.
const ServiceFn* chooseWaterFlowDriver(const Model& m, const Services& s);
// The driver letter W chooses, or nullptr for none.
const ServiceFn* chooseLetterWDriver(const Model& m, const Services& s);

// Waits while PauseFlag equals `point` (a numbered pause point).
void pausePoint(Model& m, int point);

// ---- initial run ----
// Reads the control file, allocates the model arrays and performs the
// run-choice letters of F 2 for F 20 passes.
void initialRun(Model& m, const Services& s);
// The worker body: initialRun, with a fatal exit ending the process.
void initialRunThread(Model& m, const Services& s);

// ---- control file ----
// Reads "control" into the control variables; every failure ends the process.
int kread(Model& m);
// The control file text that start-up writes when none exists.
inline constexpr const char* NoValuesGiven = "no values given\n";
// Writes the present control variables back as "control.new" (replacing it
// only once the whole file is written); 0 when written. When the file cannot
// be created the message line becomes "cannot open file 'control' " and the
// process ends with -4 (FatalExit).
int writeControlNew(Model& m);
// Writes the plan grid of block 1 as "koosurf.1", "koosurf.cor",
// "koosurf.fin", "koomin.fin" and "koosurf.2"; 0 when all five are written.
// When a file cannot be created or written, or block 1 leaves the structured
// arrays, the message line becomes " Could not write koosurf files " and the
// result is -1; every file opened is closed.
int writeKoosurf(Model& m);
// Applies F 206 when read: logs the largest team, caps the thread count and
// sets the team size (below 0: one thread, logged).
void setupThreadsFromF206(Model& m);

// ---- model arrays ----
// Clears every model-array pointer (all arrays become null).
void clearArrayPointers(Model& m);
// Creates the structured arrays; 0 on success.
int allocateStructuredArrays(Model& m);
// Creates the unstructured arrays; the size in bytes, below -0.01 on failure.
double allocateUnstructuredArrays(Model& m);

// ---- time series ----
// Reads "timei" for a transient run: 0 usable or absent, above 0 an error.
int readTimei(Model& m);

}  // namespace nivra
