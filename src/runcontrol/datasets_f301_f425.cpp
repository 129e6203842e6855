// Control data sets F 301 to F 425.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

// Failure texts: no line end for F 375 and F 387 to F 409, one for the others.
std::string defaultMessage(int number) {
  char buf[48];
  bool bare = number == 375 || (number >= 387 && number <= 409);
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, bare ? "" : "\n");
  return buf;
}

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsF301to425 = {'F', 301, 425, defaultMessage, &rows};

}  // namespace nivra
