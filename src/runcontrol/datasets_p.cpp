// Control data sets P: print and output requests.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Error for P %d in control", number);
  return buf;
}

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsP = {'P', 2, 18, defaultMessage, &rows};

}  // namespace nivra
