// Control data sets K: iteration limits and the solver settings of the
// equations 1 to 6 (1 to 3 the velocity components, 4 the pressure
// correction, 5 k, 6 epsilon).
#include <cstdio>

#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Input error for K %d in control", number);
  return buf;
}

// K 3 to K 6 give one value per equation 1 to 6, each tested as soon as it
// is read; only K 3 needs all six.
const std::vector<DataSet> rows = {
    {.number = 1, .fields = {intValue(NV_REF(iterGlobalMax)), intValue(NV_REF(InnerIterMax))}},
    {.number = 2, .fields = {intValue(NV_REF(K2Value1), between(0, 1)), intValue(NV_REF(K2Value2), between(0, 1))}},
    {.number = 3,
     .fields = {realValue(NV_REF(RelaxCoeff[1]), between(0, 5)), realValue(NV_REF(RelaxCoeff[2]), between(0, 5)),
                realValue(NV_REF(RelaxCoeff[3]), between(0, 5)), realValue(NV_REF(RelaxCoeff[4]), between(0, 5)),
                realValue(NV_REF(RelaxCoeff[5]), between(0, 5)), realValue(NV_REF(RelaxCoeff[6]), between(0, 5))},
     .required = AllValues,
     .checkEach = true},
    {.number = 4,
     .fields = {intValue(NV_REF(SolverSweeps[1]), between(0, 200)), intValue(NV_REF(SolverSweeps[2]), between(0, 200)),
                intValue(NV_REF(SolverSweeps[3]), between(0, 200)), intValue(NV_REF(SolverSweeps[4]), between(0, 200)),
                intValue(NV_REF(SolverSweeps[5]), between(0, 200)), intValue(NV_REF(SolverSweeps[6]), between(0, 200))},
     .checkEach = true},
    {.number = 5,
     .fields = {intValue(NV_REF(MultigridEq[1]), between(0, 20)), intValue(NV_REF(MultigridEq[2]), between(0, 20)),
                intValue(NV_REF(MultigridEq[3]), between(0, 20)), intValue(NV_REF(MultigridEq[4]), between(0, 20)),
                intValue(NV_REF(MultigridEq[5]), between(0, 20)), intValue(NV_REF(MultigridEq[6]), between(0, 20))},
     .checkEach = true},
    {.number = 6,
     .fields = {intValue(NV_REF(SecondNeighbourStencil[1]), between(0, 100)),
                intValue(NV_REF(SecondNeighbourStencil[2]), between(0, 100)),
                intValue(NV_REF(SecondNeighbourStencil[3]), between(0, 100)),
                intValue(NV_REF(SecondNeighbourStencil[4]), between(0, 100)),
                intValue(NV_REF(SecondNeighbourStencil[5]), between(0, 100)),
                intValue(NV_REF(SecondNeighbourStencil[6]), between(0, 100))},
     .checkEach = true},
};

}  // namespace

const DataSetTable DataSetsK{'K', 1, 6, defaultMessage, rows};

}  // namespace nivra
