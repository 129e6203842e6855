#pragma once
// A service whose subsystem is not part of this build says so plainly in
// "boogie" and returns a failure result; it never pretends success.
namespace nivra {

struct Model;

inline constexpr int NotAvailable = -1;
// Appends "<name>: not available in this build" to "boogie"; returns NotAvailable.
// (Defined with the Model, model/model.cpp, beside the table of unwired
// services that answer with it.)
int notAvailable(Model& m, const char* name);

// The result of a sequence of steps: the first negative result one of them
// gave (a step this build lacks), 0 when every step was done.
struct StepOutcome {
  int result = 0;
  void keep(int step) {
    if (step < 0 && result == 0) result = step;
  }
};

}  // namespace nivra
