#pragma once
// A fatal exit met inside an OpenMP region. No exception may leave a
// region, so the first thread that meets an error keeps it here and leaves
// its piece; the parent, after the region, writes the message and ends the
// computation, and the worker then ends the process as for any fatal exit.
// The log thus holds every report of the region before the message that
// ends it. Outside a region the same call ends the computation at once.
#include <string>

#include "model/failure.h"

namespace nivra {

struct Model;

// Ends the computation with `f`. Outside an OpenMP region (of any team
// size) it writes the message and the rest, then throws FatalExit{code}
// (FatalExit{-3} when "boogie" cannot be opened). Inside one it keeps the
// first failure of the region and returns: the caller leaves its piece and
// the parent calls raiseRegionFailure after the region.
void endComputation(Model& m, Failure f);
// The always-on check of what must hold in a user's run, in Release as in
// Debug (the program's own invariants are NV_ASSERT, model/invariant.h):
// when `holds` is false the computation ends with exit code 1 and the
// message in "boogie", as endComputation does. Returns `holds`; on false
// the caller leaves at once (inside an OpenMP region the failure is kept
// for the parent, which raises it after the region):
//
//   if (!require(m, first >= 1, "solver: cell %d ...\n", first)) return;
bool require(Model& m, bool holds, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Appends one message group to "boogie" from any thread. When the log
// cannot be opened the message line says so and the computation ends with
// -3. False when nothing was written.
bool logGroup(Model& m, const std::string& text);
// After a region: ends the computation with the failure kept inside it,
// as endComputation does outside a region; nothing when none was kept.
void raiseRegionFailure(Model& m);

}  // namespace nivra
