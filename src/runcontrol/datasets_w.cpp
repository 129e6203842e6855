// Control data sets W: roughness, vertical range, fixed points, attraction and wall records.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Error for W %d in control", number);
  return buf;
}

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsW = {'W', 1, 7, defaultMessage, &rows};

}  // namespace nivra
