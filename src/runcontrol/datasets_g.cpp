// Control data sets G: grid and array sizes, level distribution, record tables.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Input error for G %d in control", number);
  return buf;
}

const std::vector<DataSet> rows = {
    // G 1: the count read is not tested, a missing value keeps its default.
    {.letter = 'G',
     .number = 1,
     .fields = {intValue(NV_REF(MaxI), atLeast(4)), intValue(NV_REF(MaxJ), atLeast(4)),
                intValue(NV_REF(MaxK), atLeast(2)), intValue(NV_REF(NoSizes), between(0, 50))},
     .message = "Input error for G 1 in control"},
};

}  // namespace

const DataSetTable DataSetsG = {'G', 1, 62, defaultMessage, &rows};

}  // namespace nivra
