#pragma once
// A fatal error ends the process with the exit code of its error site. The
// failing routine appends its message to "boogie" and throws FatalExit; the
// thread bodies and main catch it and end the process with that code, tests
// catch it and look at the code and the log.
namespace nivra {

struct FatalExit {
  int code;
};

// A file fault a window command tells and goes on from: the file of that
// name kept what it held, or nothing of the file read was stored, so the
// model is as it was. A fatal end like any other, with its code.
struct FileFault : FatalExit {};

// An output file the run could not create or complete
// (model/write_failure.h).
struct WriteFailed : FileFault {};

// An input file a reader refused (damaged, cut short, of another grid or
// missing) before it stored any of it.
struct InputRefused : FileFault {};

}  // namespace nivra
