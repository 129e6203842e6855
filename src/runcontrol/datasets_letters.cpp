// Control data sets of a single letter: H, I, L, M, N, Q, S and T.
#include <cstdio>

#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int) { return "Error in control"; }

const std::vector<DataSet> rows = {
};

}  // namespace

const DataSetTable DataSetsLetters = {'\0', 0, 0, defaultMessage, &rows};

}  // namespace nivra
