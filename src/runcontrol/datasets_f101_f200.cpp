// Control data sets F 101 to F 200.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

// Failure texts: no line end for F 101 to F 130 and F 200, one for F 131 to F 198.
std::string defaultMessage(int number) {
  char buf[48];
  bool lineEnd = number >= 131 && number <= 198;
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, lineEnd ? "\n" : "");
  return buf;
}

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsF101to200 = {'F', 101, 200, defaultMessage, &rows};

}  // namespace nivra
