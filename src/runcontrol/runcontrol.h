#pragma once
// Run control and model set-up: start-up, run-state flags and the compute
// workers, the initial run, the control-file reader and the model arrays.
#include <chrono>
#include <cstdio>
#include <string>

#include "model/services.h"
#include "model/start_fault.h"

namespace nivra {

// ---- start-up and workers ----
// Claims the compute slot and the case folder (FolderLock), removes the
// temporaries that killed runs left there, then clears the flags and array
// pointers, makes sure "control" exists and starts the initial-run worker
// without waiting for it. While a computation holds the slot, or another
// run the folder, the command is refused: the message line says so
// (FolderInUse for the folder), nothing is cleared or written, and the
// result is false.
bool startInitialRunThread(Model& m);
// The window's message line for a run without a window: until the initial
// run has ended, writes WarningText to `out` (one line) whenever it has
// changed, at most once per `interval`.
void followInitialRun(const Model& m, std::FILE* out, std::chrono::milliseconds interval);
// The Compute menu commands: start a worker when the compute slot is free,
// otherwise leave a short text in the message line and do nothing.
// Each worker thread sets its OpenMP team size from F 206 once, as it starts.
// The services come from m.services.
void startWaterFlowThread(Model& m);
void startSedimentThread(Model& m);
void startWaterQualityThread(Model& m);
// Worker bodies (run on the calling thread; the starters run them on theirs).
void waterFlowThread(Model& m);
void sedimentThread(Model& m);
void waterQualityThread(Model& m);
// Why Compute > Waterflow ends at its start on the control data, code 0
// when it can start: F 37 given (-7; its flow belongs to a sediment run),
// F 1 Q (-5, driverStartFault of model/flow_drivers.h) for the driver the
// menu chooses when it refuses it, or no driver the menu runs for these
// control values (1: F 68 2 to 4, or an F 152 it has none for).
// waterFlowThread ends the run with it; the window refuses the command.
StartFault waterFlowStartFault(const Model& m);

// ---- initial run ----
// Reads the control file, allocates the model arrays and performs the
// run-choice letters of F 2 for F 20 passes, calling m.services. Finished
// after the last pass; Stopped when a step stopped the run early (the
// message line says why).
enum class InitialRunEnd { Finished, Stopped };
InitialRunEnd initialRun(Model& m);
// The positions of F 2 whose letters a pass performs: 0 to 9, position 0
// normally the blank after the number.
inline constexpr int LettersPerPass = 10;
// Whether the initial run does something for this letter of F 2 (a row of
// its table of run letters: A to Y but P, Q and T); every other byte is
// skipped.
bool isRunLetter(char letter);
// What the letter computes ("water flow", "sediment transport", ...), as its
// stop names it; nullptr for a letter that computes nothing or no letter.
const char* letterComputes(char letter);
// Why the letter cannot start on the case as it stands, the first of: no
// grid of cells where it needs one, a data set, grid or driver it lacks to
// compute at all, or no flow field given (RunFlags::FlowGiven) where it
// computes on one and computes none itself. "" when it can start (or for
// a byte that is no run letter). The initial run stops at the letter with
// this reason in "boogie"; the window's Compute commands, each computing
// as a letter, refuse with it.
std::string letterRefusal(const Model& m, char letter);
// The letter's work was done whole: a letter that gives a flow field (W, L,
// R, B) marks it given, and one that makes the grid anew (Y) marks it gone. The initial run notes each letter; the window its
// commands that do a letter's work (Compute > Waterflow, File > Read
// result, File > Read alldata).
void noteLetterDone(Model& m, char letter);
// The worker body: initialRun, with a fatal exit ending the process; records
// the outcome in m.flags.InitialRunFinished before InitialRunEnded.
void initialRunThread(Model& m);

// ---- control file ----
// Reads "control" into the control variables; every failure ends the process.
int kread(Model& m);
// The control file text that start-up writes when none exists.
inline constexpr const char* NoValuesGiven = "no values given\n";
// Writes the present control variables back as "control.new" (replacing it
// only once the whole file is written); 0 when written. A file that cannot
// be written ends the run with -3 (cannotWrite).
int writeControlNew(Model& m);
// Writes the plan grid of block 1 as "koosurf.1", "koosurf.cor",
// "koosurf.fin", "koomin.fin" and "koosurf.2"; 0 when all five are written.
// When block 1 leaves the structured arrays the message line becomes
// " Could not write koosurf files " and the result is -1 (nothing written).
// Each file is put in place whole; one that cannot be written ends the run
// with -3 (cannotWrite), the files before it written, those after it not.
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
// Arrays larger than the machine's physical memory are refused first, as a
// fault of F 65 (refuseArraysBeyondMemory), before any of them is made.
double allocateUnstructuredArrays(Model& m);
// The bytes the unstructured arrays take with the capacities of the control
// file, added up without making them; -1 when an array's size does not fit
// in 64 bits (its allocation then fails by itself).
double unstructuredArrayBytes(Model& m);
// Ends the run with 1 and both sizes in "boogie" when `bytes` of arrays
// exceed `memory` bytes of physical memory (memory 0: not known; bytes
// below 0: not known; nothing is refused then).
void refuseArraysBeyondMemory(Model& m, double bytes, double memory);

// ---- time series ----
// Reads "timei" for a transient run: 0 usable or absent, above 0 an error.
int readTimei(Model& m);

}  // namespace nivra
