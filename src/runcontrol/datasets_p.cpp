// Control data sets P: what the views show at start and extra output
// requests (lists of grid lines and records).
#include <cstdio>

#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Input error for P %d in control", number);
  return buf;
}

// P 4: the variable the views show at start, one character.
void readPlotVariable(ControlReader& r) {
  char ch = 0;
  if (r.in.scan(" %c", &ch) == 1) r.m.view.PlotVariable = ch;
}

// P 6: the two values form an interval.
void checkP6(ControlReader& r) {
  if (r.c.P6Value1 > r.c.P6Value2) r.fail();
  r.c.P6Given = 1;
}

// P 12 and P 13: after the value and the count, the list itself; every
// entry must be a number from 1 to 10000.
void readList(ControlReader& r, int count, int* list, const char* message) {
  for (int i = 1; i <= count; ++i) {
    int v = 0;
    if (r.in.scan("%d ", &v) != 1) r.fail(message, r.current->exitCode);
    list[i] = v;
    if (v < 1 || v > 10000) r.fail(message, r.current->exitCode);
  }
}
void readP12List(ControlReader& r) {
  readList(r, r.c.P12Count, r.c.P12List.data(), "Error 2 reading P 12 data set\n");
}
void readP13List(ControlReader& r) {
  readList(r, r.c.P13Count, r.c.P13List.data(), "Error 2 reading P 13 data set\n");
}

// P 17: one record of six integers per data set. The table has room for
// MaxP17Records; one more ends the read with the data set's own message.
void readP17Record(ControlReader& r) {
  const int record = r.c.NoP17Records + 1;
  const int code = r.current->exitCode;
  const char* message = "Error for reading P 17 data set no. %d\n\n";
  if (record > ControlVars::MaxP17Records) r.failf(code, message, record);
  int v[6];
  if (r.in.scan("%d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) r.failf(code, message, record);
  if (v[0] > v[1] || v[3] > v[4]) r.failf(code, message, record);
  // Stored as the two index ranges first (values 1, 2 and 4, 5), then 3 and 6.
  const int order[6] = {0, 1, 3, 4, 2, 5};
  for (int k = 0; k < 6; ++k) r.c.p17(record, k) = v[order[k]];
  r.c.NoP17Records = record;
}

// P 18: the grid lines i of the interpolated-results output: a count, then
// the lines. A count beyond the table's room is refused like a missing one.
void readInterresLines(ControlReader& r) {
  const int code = r.current->exitCode;
  const char* countMessage = "Error for P 18 data set in control file\n\n";
  const char* entryMessage = "Error for number %d on P 18 data set in control file\n\n";
  int n = 0;
  if (r.in.scan("%d", &n) != 1 || n < 1 || n > ControlVars::MaxInterresLines) r.fail(countMessage, code);
  r.c.NoInterresLines = n;
  for (int i = 1; i <= n; ++i) {
    int line = 0;
    if (r.in.scan("%d", &line) != 1) r.failf(code, entryMessage, i);
    r.c.InterresLines[i] = line;
    if (line < 1 || line > r.c.MaxI - 3) r.failf(code, entryMessage, i);
  }
}

const std::vector<DataSet> rows = {
    {.number = 2,
     .fields = {realValue(NV_REF(P2Value1)), realValue(NV_REF(P2Value2)), realValue(NV_REF(P2Value3)),
                realValue(NV_REF(P2Value4)), realValue(NV_REF(P2Value5))}},
    {.number = 3,
     .fields = {intValue(NV_REF(ProfileIndex), atLeast(1)),
                intValue(NV_REF(ProfileDirection), between(bound(0), liveBound(NV_LIVE(MaxJ), 1))),
                intValue(NV_REF(PlotLevel), between(bound(1), liveBound(NV_LIVE(MaxK), 1))),
                intValue(NV_REF(PlotSize), between(bound(0), liveBound(NV_LIVE(NoSizes))))}},
    {.number = 4, .read = readPlotVariable},
    {.number = 5, .fields = {intValue(NV_REF(P5Option))}},
    {.number = 6,
     .fields = {realValue(NV_REF(P6Value1)), realValue(NV_REF(P6Value2))},
     .required = AllValues,
     .after = checkP6},
    {.number = 7, .fields = {charValue(NV_REF(P7Letter))}},
    {.number = 8, .fields = {intValue(NV_REF(P8Option))}},
    {.number = 9, .fields = {intValue(NV_REF(NumberedCon2res))}},
    {.number = 10, .fields = {intValue(NV_REF(ResultInterval))}},
    {.number = 11, .fields = {intValue(NV_REF(PrintType))}},
    {.number = 12,
     .fields = {intValue(NV_REF(P12Value1), atLeast(1)), intValue(NV_REF(P12Count), atMost(ControlVars::MaxP12List))},
     .required = AllValues,
     .message = "Error 1 reading P 12 data set\n",
     .after = readP12List},
    {.number = 13,
     .fields = {intValue(NV_REF(P13Value1), atLeast(1)), intValue(NV_REF(P13Count), atMost(ControlVars::MaxP12List))},
     .required = AllValues,
     .message = "Error 1 reading P 13 data set\n",
     .after = readP13List},
    {.number = 14,
     .fields = {realValue(NV_REF(P14Value), atLeast(0))},
     .required = AllValues,
     .message = "Error reading P 14 data set\n"},
    {.number = 15,
     .fields = {intValue(NV_REF(DebugWriteIter), atLeast(0))},
     .required = AllValues,
     .message = "Error reading P 15 data set\n"},
    {.number = 16,
     .fields = {intValue(NV_REF(P16Value1), atLeast(-1)),
                intValue(NV_REF(P16Value2), atMost(liveBound(NV_LIVE(MaxI), 1))),
                intValue(NV_REF(P16Value3), atLeast(1)),
                intValue(NV_REF(P16Value4), atMost(liveBound(NV_LIVE(MaxJ), 1)))},
     .required = AllValues,
     .message = "Error reading P 16 data set\n"},
    {.number = 17, .exitCode = -99, .read = readP17Record},
    {.number = 18, .exitCode = -99, .read = readInterresLines},
};

}  // namespace

const DataSetTable DataSetsP{'P', 2, 18, defaultMessage, rows};

}  // namespace nivra
