// Control data sets F 201 to F 300.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

// Failure texts: no line end for F 201 to F 204, F 206, F 209, F 210,
// F 218 to F 233 and F 270; one line end for the others.
std::string defaultMessage(int number) {
  char buf[48];
  bool bare = (number >= 201 && number <= 204) || number == 206 || number == 209 || number == 210 ||
              (number >= 218 && number <= 233) || number == 270;
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, bare ? "" : "\n");
  return buf;
}

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsF201to300 = {'F', 201, 300, defaultMessage, &rows};

}  // namespace nivra
