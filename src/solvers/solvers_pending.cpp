// Solvers this build does not have yet (none at present): each one here
// reports itself with notAvailable and returns its failure result.
#include "model/not_available.h"
#include "solvers/solvers.h"

namespace nivra {}  // namespace nivra
