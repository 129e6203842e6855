// Control data sets K: per-equation values.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Input error for K %d in control", number);
  return buf;
}

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsK = {'K', 1, 6, defaultMessage, &rows};

}  // namespace nivra
