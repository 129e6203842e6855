#pragma once
// A fatal error ends the process with the exit code of its error site. The
// failing routine appends its message to "boogie" and throws FatalExit; the
// thread bodies and main catch it and end the process with that code, tests
// catch it and look at the code and the log.
namespace nivra {

struct FatalExit {
  int code;
};

// An output file the run could not create or complete (model/write_failure.h):
// a fatal end like any other, with its code, which a window command tells
// and goes on from, since the file of that name kept what it held and the
// model is as it was.
struct WriteFailed : FatalExit {};

}  // namespace nivra
