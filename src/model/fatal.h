#pragma once
// A fatal error ends the process with the exit code of its error site. The
// failing routine appends its message to "boogie" and throws FatalExit; the
// thread bodies and main catch it and end the process with that code, tests
// catch it and look at the code and the log.
namespace nivra {

struct FatalExit {
  int code;
};

}  // namespace nivra
