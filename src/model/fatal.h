#pragma once
// A fatal error ends a run with the exit code of its error site. The
// failing routine appends its message to "boogie" and throws FatalExit (or
// a kind of it); the thread bodies and main catch it and end the process
// with that code (nivra2-batch, the initial run of the window), tests
// catch it and look at the code and the log. The window catches it around
// each of its commands and computations instead (gui/commands/
// kept_command.h, gui/app/kept_computation.h): the reason is told, the
// case put back, and the window goes on; there an end with code 0 still
// ends the program.
namespace nivra {

struct FatalExit {
  int code;
};

}  // namespace nivra
