// Solvers this build does not have yet.
#include "model/not_available.h"
#include "solvers/solvers.h"

namespace nivra {

int AlgMGSolve(Model& m) { return notAvailable(m, "AlgMGSolve"); }

}  // namespace nivra
