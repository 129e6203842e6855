// Control data sets F 1 to F 100.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

bool printable(int ch) { return ch >= ' ' && ch <= '~'; }

// F 2: the run-choice string. Blank-filled, then up to 20 characters from the
// one right after the number, ending after the first non-printable one (the
// line end is stored too).
void readRunChoice(ControlReader& r) {
  r.c.RunChoice.fill(' ');
  for (size_t pos = 0; pos < r.c.RunChoice.size(); ++pos) {
    int ch = r.in.get();
    if (ch == EOF) break;
    r.c.RunChoice[pos] = static_cast<char>(ch);
    if (!printable(ch)) break;
  }
}

// Failure texts of F 1 to F 100 carry no line end.
std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Error for F %d in control", number);
  return buf;
}

const std::vector<DataSet> rows = {
    {.letter = 'F', .number = 2, .read = readRunChoice},
    {.letter = 'F', .number = 20, .fields = {intValue(NV_REF(RunPasses), atLeast(1))}},
};

}  // namespace

const DataSetTable DataSetsF1to100 = {'F', 1, 100, defaultMessage, &rows};

}  // namespace nivra
