// Level routines of the free surface that this build does not have yet:
// the coefficient sets and the solver of the two-dimensional level
// equations, the other surface algorithms and the post-processing of the
// new levels. Each says so in "boogie" and fails, so a run that asks for
// one stops plainly instead of moving the surface some other way.
#include "flow/flow_internal.h"
#include "model/not_available.h"

namespace nivra {

int levelCoefficientsOption4(Model& m) { return notAvailable(m, "levelCoefficientsOption4"); }
int levelCoefficientsOption7(Model& m) { return notAvailable(m, "levelCoefficientsOption7"); }
int levelCoefficientsOption8(Model& m) { return notAvailable(m, "levelCoefficientsOption8"); }
int levelCoefficientsOption9(Model& m) { return notAvailable(m, "levelCoefficientsOption9"); }
int levelCoefficientsOption9b(Model& m) { return notAvailable(m, "levelCoefficientsOption9b"); }
int waterLevelBoundaryTerms(Model& m) { return notAvailable(m, "waterLevelBoundaryTerms"); }
int Solve2DSurfaceField(Model& m, int) { return notAvailable(m, "Solve2DSurfaceField"); }
int surfaceAlgorithm10(Model& m, double) { return notAvailable(m, "surfaceAlgorithm10"); }
int ownLevelEquation4(Model& m, int) { return notAvailable(m, "level equation of F 36 = 4"); }
int ownLevelEquation7or9(Model& m, int) { return notAvailable(m, "level equation of F 36 = 7 and 9"); }
int ownLevelEquation8(Model& m, int) { return notAvailable(m, "level equation of F 36 = 8"); }

}  // namespace nivra
