// Control data sets G: grid and array sizes, the vertical distribution of
// the grid levels, water-level reference cells, blocked areas, exchange-file
// variables, block lists, parallel switches and the G record tables.
//
// Every table has a fixed capacity. A record-adding data set tests the room
// for its record before it reads anything, and a count that bounds a list is
// tested before the list is read or the count is stored, so no value ever
// lands outside its table.
#include <algorithm>
#include <cstdio>
#include <string>

#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

using G = ControlsG;

// Formatted input returns EOF when the text ended before the first value.
int scanned(int n) { return n < 0 ? 0 : n; }

bool inRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// "first value <= second value" of a pair, tested only when both were read.
bool ordered(int n, int first, double a, double b) { return n <= first + 1 || a <= b; }

// The data set's own message followed by one line naming the capacity.
[[noreturn]] void refuseCapacity(ControlReader& r, const char* what, int limit) {
  std::string first = failureMessage(*r.current);
  if (!first.empty() && first.back() == '\n') first.pop_back();
  r.failf(r.current->exitCode, "%s\n%s must not exceed %d\n", first.c_str(), what, limit);
}

// Claims the next record of a table: raises its count, or refuses the data
// set when the table is full. The record's fields are read after the claim.
void claimRecord(ControlReader& r, int& count, int capacity) {
  if (count >= capacity) refuseCapacity(r, "Data sets", capacity);
  ++count;
}

// ---- G 2 and G 29: an i range and a j range ----

// G 2: one call "%d%d%d%d"; the count is not tested.
void readG2(ControlReader& r) {
  ControlVars& c = r.c;
  int n = scanned(r.in.scan("%d%d%d%d", &c.G2Value1, &c.G2Value2, &c.G2Value3, &c.G2Value4));
  r.checkFields(*r.current, n);
  if (!ordered(n, 0, c.G2Value1, c.G2Value2) || !ordered(n, 2, c.G2Value3, c.G2Value4)) r.fail();
}

// G 29: all four values are required.
void readG29(ControlReader& r) {
  ControlVars& c = r.c;
  int n = scanned(r.in.scan("%d %d %d %d\n", &c.G29Value1, &c.G29Value2, &c.G29Value3, &c.G29Value4));
  r.checkFields(*r.current, n);
  if (c.G29Value1 > c.G29Value2 || c.G29Value3 > c.G29Value4) r.fail();
}

// ---- G 3 and G 30: one level per grid level, never decreasing ----

// The first level is compared with entry 0, which stays 0.0, so a negative
// first level fails. A G 1 with more levels than the list holds is refused
// before any level is stored.
void readLevels(ControlReader& r) {
  ControlVars& c = r.c;
  if (c.MaxK > G::MaxZdistrib) refuseCapacity(r, "Number of levels", G::MaxZdistrib);
  for (int k = 1; k <= c.MaxK; ++k)
    if (!r.number(c.zdistrib[k]) || c.zdistrib[k - 1] > c.zdistrib[k]) r.fail();
}

// ---- G 4 and G 5: a grid point or box with one value per size ----

// The per-size values, one by one, after the indexes (the list holds
// every size G 1 accepts).
void readSizeValues(ControlReader& r) {
  for (int s = 1; s <= r.c.NoSizes; ++s)
    if (!r.number(r.c.G5SizeValues[s])) break;
}

// G 4: i, j and level of one point into values 1, 3 and 5 of G 5.
void readG4(ControlReader& r) {
  ControlVars& c = r.c;
  int n = scanned(r.in.scan("%d%d%d", &c.G5Value1, &c.G5Value3, &c.G5Value5));
  readSizeValues(r);
  r.checkFields(*r.current, n);
}

// G 5: first and second i, j and level indexes of a box.
void readG5(ControlReader& r) {
  ControlVars& c = r.c;
  int n = scanned(r.in.scan("%d%d%d%d%d%d", &c.G5Value1, &c.G5Value2, &c.G5Value3, &c.G5Value4, &c.G5Value5,
                            &c.G5Value6));
  readSizeValues(r);
  const int idx[6] = {c.G5Value1, c.G5Value2, c.G5Value3, c.G5Value4, c.G5Value5, c.G5Value6};
  // In double: G 1 takes sizes up to the largest int.
  const double top[3] = {c.MaxI + 4.0, c.MaxJ + 4.0, c.MaxK + 4.0};
  for (int second = 0; second <= 1; ++second)
    for (int d = 0; d < 3; ++d) {
      int v = 2 * d + second;
      if (v < n && !inRange(idx[v], 0, top[d]))
        r.failf(1, "Input error for G 5 in control\n%s", second ? "Wrong second indexes" : "Wrong first indexes");
    }
  for (int d = 0; d < 3; ++d)
    if (!ordered(n, 2 * d, idx[2 * d], idx[2 * d + 1]))
      r.fail("Input error for G 5 in control\nWrong match beween indexes", 1);
}

// ---- G 6 and G 62: water-level reference cells ----

void readG6(ControlReader& r) {
  ControlVars& c = r.c;
  const int n = scanned(
      r.in.scan("%d %d %d %lf %lf\n", &c.RefCellGroup, &c.RefCell1, &c.RefCell2, &c.RefLevel, &c.RefRelax));
  r.checkFields(*r.current, n);
}

void readG62(ControlReader& r) {
  ControlVars& c = r.c;
  const int n = scanned(r.in.scan("%d %d %d %d %lf %lf\n", &c.RefCellGroup, &c.RefCell1, &c.RefCell2, &c.RefGroup2,
                                  &c.RefLevel, &c.RefRelax));
  r.checkFields(*r.current, n);
}

// ---- G 7: discharge-balance records ----

void readG7(ControlReader& r) {
  ControlVars& c = r.c;
  claimRecord(r, c.NoG7Records, G::MaxG7Records);
  G7Rec& g = c.G7Record[c.NoG7Records];
  int* ints[] = {&g.int1, &g.int2, &g.int3, &g.int4, &g.int5, &g.int6, &g.int7, &g.int8};
  for (int* p : ints)
    if (r.in.scan("%d ", p) != 1) break;
  for (double* v : {&g.real1, &g.real2, &g.real3, &g.real4})
    if (!r.number(*v)) break;
}

// ---- G 10 and G 11: box records sharing one table ----

void readBox(ControlReader& r, bool value2Given) {
  ControlVars& c = r.c;
  claimRecord(r, c.NoG10Records, G::MaxG10Records);
  if (!value2Given) c.G10Record[c.NoG10Records].value2 = 2.0;
  r.readFields(*r.current);
}
void readG10(ControlReader& r) { readBox(r, false); }
void readG11(ControlReader& r) { readBox(r, true); }

// ---- G 12: concentration fractions per group ----

void readG12(ControlReader& r) {
  ControlVars& c = r.c;
  claimRecord(r, c.NoG12Records, G::MaxG12Records);
  G12Rec& g = c.G12Record[c.NoG12Records];
  const int sizes = std::min(c.NoSizes, G::MaxG12Sizes);
  if (r.in.scan("%d", &g.group) != 1) return;
  if (c.NoSizes > G::MaxG12Sizes)
    r.m.log.write("Warning, only the first 50 sediment sizes\nare read on G 12 data sets\n"
                  "To avvoid this, recompiliation is necessary\n\n");
  const char* concentration = "Input error for G 12, concentration, in control";
  int n = 0;
  while (n < sizes && r.number(g.fraction[n + 1], concentration)) ++n;
  if (!inRange(g.group, 1, 9)) r.fail("Input error for G 12, first parameter, in control", 1);
  for (int s = 1; s <= n; ++s)
    if (!inRange(g.fraction[s], 0.0, 1.0)) r.fail(concentration, 1);
}

// ---- G 13: blocked areas ----

void readG13(ControlReader& r) {
  claimRecord(r, r.c.NoOutblocked, G::MaxOutblocked);
  r.readFields(*r.current);
}

// ---- G 14: typed grid points ----

void readG14(ControlReader& r) {
  claimRecord(r, r.c.NoG14Records, G::MaxG14Records);
  r.readFields(*r.current);
}

// ---- G 18: initial-flow parameters ----

void readG18(ControlReader& r) {
  ControlVars& c = r.c;
  if (c.NoG18Records >= G::MaxG18Records) r.fail();
  G18Rec& g = c.G18Record[++c.NoG18Records];
  // A value that is no number is a fault of the record, not of the table's room.
  for (double* v : {&g.value1, &g.value2, &g.value3, &g.value4, &g.value5, &g.value6})
    if (!r.number(*v, "Input error for G 18 in control")) break;
}

// ---- G 22: drag zones ----

void readG22(ControlReader& r) {
  ControlVars& c = r.c;
  if (c.NoDragZones >= G::MaxDragZones)
    r.fail("Input error for G 22 in control\nNumber of data sets must not exceed 19\n", 1);
  const DragZoneRec& z = c.DragZone[++c.NoDragZones];
  const int n = r.readFields(*r.current);
  if (!ordered(n, 0, z.istart, z.iend) || !ordered(n, 2, z.jstart, z.jend) || !ordered(n, 4, z.zlow, z.zhigh))
    r.fail();
}

// ---- G 24: variables of the exchange files ----

// Each variable is a letter, an extra integer for Z, and two integers. The
// letter is the first character after the blanks and tabs (at most ten
// read); a line end is not a blank and becomes the letter.
void readG24(ControlReader& r) {
  ControlVars& c = r.c;
  int count;
  if (r.in.scan("%d", &count) != 1 || count < 0)
    r.fail("The G 24 data set has to include a positive integer first\n", 1);
  if (count > G::MaxOutputVars) r.fail("Too many points in G 24 data set\n", 1);
  c.NoOutputVars = count;
  for (int v = 0; v < count; ++v) {
    OutputVarRec& o = c.OutputVar[v];
    for (int tries = 0; tries < 10; ++tries) {
      const int ch = asBlank(r.in.get());
      if (ch == EOF) break;
      o.letter = static_cast<char>(ch);
      if (ch != ' ') break;
    }
    if (o.letter == 'Z' && (r.in.scan("%d", &o.int3) != 1 || !inRange(o.int3, 100, 1000)))
      r.fail("Error for G 24 data set. The Z variable needs an extra integer\n\n", 1);
    if (r.in.scan("%d %d", &o.int1, &o.int2) != 2 || !inRange(o.int1, 0, c.MaxK) || !inRange(o.int2, 0, c.NoSizes))
      r.failf(1, "Error in G 24 data set, variable no. %d\n", v);
    if (o.letter == 'N' && c.TransientSediment != 3)
      r.m.log.write("Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n");
  }
}

// ---- G 25 and G 26: block lists ----

// G 25: the count, then one block number per block. Position 1 is the count.
void readG25(ControlReader& r) {
  ControlVars& c = r.c;
  int count;
  if (r.in.scan("%d", &count) != 1 || !inRange(count, 1, G::MaxBlocksInFile)) r.fail();
  c.NoBlocksInFile = count;
  for (int i = 1; i <= count; ++i) {
    if (r.in.scan("%d", &c.BlocksInFile[i]) != 1) break;
    if (!inRange(c.BlocksInFile[i], 0, 20)) r.failf(1, "Error for integer no. %d on G 25 data set\n", i + 1);
  }
}

// G 26: the count, then one entry per block, each required.
void readG26(ControlReader& r) {
  ControlVars& c = r.c;
  int count;
  if (r.in.scan("%d", &count) != 1 || !inRange(count, 1, G::MaxG26Count)) r.fail();
  c.G26Count = count;
  for (int i = 1; i <= count; ++i)
    if (r.in.scan("%d", &c.G26List[i]) != 1 || !inRange(c.G26List[i], 0, 10))
      r.failf(1, "Error after reading %d integer in the G 26 data set\n", i + 1);
}

// ---- G 27: block division of the MPI partitions ----

// Needs F 308 with at least two partitions read before it; one division
// value per partition, never falling.
void readG27(ControlReader& r) {
  ControlVars& c = r.c;
  const int parts = c.MpiBlocks;
  if (parts < 2) r.fail();
  if (parts > G::MaxDivisionMPI)
    r.fail("Error for MPI parameters: recompile with increased divisionMPI array\n\n", -1);
  for (int i = 1; i <= parts; ++i) {
    if (r.in.scan("%d", &c.divisionMPI[i]) != 1)
      r.failf(-1, "Error for G 27 data set: only %d integers are present.Required number of integers are %d\n\n", i,
              parts);
    if (i > 1 && c.divisionMPI[i] < c.divisionMPI[i - 1])
      r.fail("Error in G 27 data set: integers have to be givein in rising order\n\n", -1);
  }
}

// ---- G 28: outflow zones ----

// The record is counted only when it passes its checks; a zone beyond the
// table is refused before it is read.
void readG28(ControlReader& r) {
  ControlVars& c = r.c;
  const int occurrence = c.NoOutflowZones + 1;
  if (c.NoOutflowZones >= G::MaxOutflowZones)
    r.failf(-1, "Error for G 28 in the control file, %d occurrence\nData sets must not exceed %d\n", occurrence,
            G::MaxOutflowZones);
  OutflowZoneRec& z = c.OutflowZone[c.NoOutflowZones];
  int n = scanned(r.in.scan("%d %d %d %d %lf %lf %lf\n", &z.istart, &z.iend, &z.jstart, &z.jend, &z.coef1,
                            &z.coef2, &z.coef3));
  bool ok = n == 7 && finiteReal(z.coef1) && z.istart <= z.iend && z.iend <= c.MaxI - 2 && z.jstart <= z.jend && z.jend <= c.MaxJ - 2 &&
            inRange(z.coef2, 1.0, 3.0) && inRange(z.coef3, 1.0, 3.0);
  if (!ok) r.failf(-1, "Error for G 28 in the control file, %d occurrence\n", occurrence);
  ++c.NoOutflowZones;
}

// ---- G 31: inflow concentration factor of one size ----

void readG31(ControlReader& r) {
  ControlVars& c = r.c;
  int s;
  if (r.in.scan("%d", &s) != 1 || !inRange(s, 1, MaxSizes))
    r.fail("Input error for G 31 in control - first parameter", 1);
  const char* second = "Input error for G 31 in control - second parameter";
  if (!r.number(c.InflowConcFactor[s], second) || c.InflowConcFactor[s] < 0.0) r.fail(second, 1);
}

// ---- G 40, G 41 and G 42: pair tables ----

void readG40(ControlReader& r) {
  ControlVars& c = r.c;
  int count;
  if (r.in.scan("%d", &count) != 1 || !inRange(count, 1, G::MaxG40Pairs)) r.fail();
  c.G40Value = count;
  for (int p = 0; p < count; ++p)
    if (!r.number(c.g40Pair(p, 0)) || !r.number(c.g40Pair(p, 1))) break;
}

// The record is counted after its pairs; its pair count is tested before
// any pair is stored.
void readG41(ControlReader& r) {
  ControlVars& c = r.c;
  const int rec = c.NoG41Records;
  if (rec >= G::MaxG41Records) r.fail("Input error for G 41 in control - too many data sets", 1);
  if (r.in.scan("%d %d", &c.G41Value1[rec], &c.G41PairCount[rec]) != 2 || c.G41Value1[rec] < 0 ||
      !inRange(c.G41PairCount[rec], 1, G::MaxG41Pairs))
    r.fail();
  for (int p = 0; p < c.G41PairCount[rec]; ++p)
    if (!r.number(c.g41Pair(rec, p, 0)) || !r.number(c.g41Pair(rec, p, 1))) break;
  ++c.NoG41Records;
}

void readG42(ControlReader& r) {
  ControlVars& c = r.c;
  if (c.NoG42Records >= G::MaxG42Records) r.fail();
  r.in.scan("%d %d", &c.g42Pair(c.NoG42Records, 0), &c.g42Pair(c.NoG42Records, 1));
  ++c.NoG42Records;
}

// ---- G 50: switches of single parallel regions ----

// A switch that is missing or outside 0..2 is reported and the reading goes
// on; G 50 never ends the run.
void readG50(ControlReader& r) {
  ControlVars& c = r.c;
  for (int e = 0; e < G::NoOpenMPSwitches; ++e) {
    bool got = r.in.scan("%d", &c.OpenMPSwitch[e]) == 1;
    if (!got || !inRange(c.OpenMPSwitch[e], 0, 2))
      r.m.log.write("Error for G 50 data set in control file\nInteger no. %d = %d\n", e, c.OpenMPSwitch[e]);
  }
}

// ---- the table ----

Bound liveMaxI(double offset = 0.0) { return liveBound(NV_LIVE(MaxI), offset); }
Bound liveMaxJ(double offset = 0.0) { return liveBound(NV_LIVE(MaxJ), offset); }
Bound liveMaxK(double offset = 0.0) { return liveBound(NV_LIVE(MaxK), offset); }

// G 10 and G 11: the box of the record just claimed, then one value (G 10)
// or two (G 11).
std::vector<Field> boxFields(int values) {
  std::vector<Field> f = {intValue(NV_RECORD(G10Record, NoG10Records, istart), atLeast(2)),
                          intValue(NV_RECORD(G10Record, NoG10Records, iend), atMost(liveMaxI(1))),
                          intValue(NV_RECORD(G10Record, NoG10Records, jstart), atLeast(2)),
                          intValue(NV_RECORD(G10Record, NoG10Records, jend), atMost(liveMaxJ(1))),
                          intValue(NV_RECORD(G10Record, NoG10Records, kstart), atLeast(2)),
                          intValue(NV_RECORD(G10Record, NoG10Records, kend), atMost(liveMaxK(1))),
                          realValue(NV_RECORD(G10Record, NoG10Records, value1))};
  if (values == 2) f.push_back(realValue(NV_RECORD(G10Record, NoG10Records, value2)));
  return f;
}

// Failure texts of the G data sets carry no line end unless a row says so.
std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Input error for G %d in control", number);
  return buf;
}

const std::vector<DataSet> rows = {
    // G 1: the count read is not tested, a missing value keeps its default.
    {.number = 1,
     .fields = {intValue(NV_REF(MaxI), atLeast(4)), intValue(NV_REF(MaxJ), atLeast(4)),
                intValue(NV_REF(MaxK), atLeast(2)), intValue(NV_REF(NoSizes), between(0, MaxSizes))},
     .message = "Input error for G 1 in control"},
    {.number = 2,
     .fields = {intValue(NV_REF(G2Value1), between(bound(2), liveMaxI())),
                intValue(NV_REF(G2Value2), between(bound(2), liveMaxI())),
                intValue(NV_REF(G2Value3), between(bound(2), liveMaxJ())),
                intValue(NV_REF(G2Value4), between(bound(2), liveMaxJ()))},
     .read = readG2},
    {.number = 3, .read = readLevels},
    {.number = 4,
     .fields = {intValue(NV_REF(G5Value1), between(bound(0), liveMaxI(4))),
                intValue(NV_REF(G5Value3), between(bound(0), liveMaxJ(4))),
                intValue(NV_REF(G5Value5), between(bound(0), liveMaxK(4)))},
     .read = readG4},
    {.number = 5, .message = "Input error for G 5 in control\n", .read = readG5},
    {.number = 6,
     .fields = {intValue(NV_REF(RefCellGroup), between(bound(0), liveBound(NV_LIVE(MaxCeller)))),
                intValue(NV_REF(RefCell1), atLeast(0)), intValue(NV_REF(RefCell2), atLeast(0)),
                realValue(NV_REF(RefLevel), between(1e-5, 10)), realValue(NV_REF(RefRelax), between(1e-10, 1e7))},
     .message = "Input error for G 6 in control\n",
     .read = readG6},
    {.number = 7, .read = readG7},
    {.number = 9,
     .fields = {intValue(NV_REF(G9Option), between(bound(1), liveMaxI()))},
     .message = "Error for G 9 in control"},
    // The record-adding data sets read into the record they have just claimed.
    {.number = 10, .fields = boxFields(1), .read = readG10},
    {.number = 11, .fields = boxFields(2), .read = readG11},
    {.number = 12, .read = readG12},
    {.number = 13,
     .fields = {intValue(NV_RECORD(Outblocked, NoOutblocked, type), between(0, 4)),
                intValue(NV_RECORD(Outblocked, NoOutblocked, istart), atLeast(2)),
                intValue(NV_RECORD(Outblocked, NoOutblocked, iend), atMost(liveMaxI(1))),
                intValue(NV_RECORD(Outblocked, NoOutblocked, jstart), atLeast(2)),
                intValue(NV_RECORD(Outblocked, NoOutblocked, jend), atMost(liveMaxJ(1))),
                intValue(NV_RECORD(Outblocked, NoOutblocked, kstart), atLeast(2)),
                intValue(NV_RECORD(Outblocked, NoOutblocked, kend), atMost(liveMaxK(1)))},
     .read = readG13},
    {.number = 14,
     .fields = {intValue(NV_RECORD(G14Record, NoG14Records, type), between(1, 6)),
                intValue(NV_RECORD(G14Record, NoG14Records, i), between(bound(2), liveMaxI(1))),
                intValue(NV_RECORD(G14Record, NoG14Records, j), between(bound(2), liveMaxJ(1))),
                intValue(NV_RECORD(G14Record, NoG14Records, k), between(bound(2), liveMaxK(1)))},
     .read = readG14},
    {.number = 18, .message = "Increase array for G 18 and recompile\n", .exitCode = -2, .read = readG18},
    {.number = 22,
     .fields = {intValue(NV_RECORD(DragZone, NoDragZones, istart), atLeast(2)),
                intValue(NV_RECORD(DragZone, NoDragZones, iend), atMost(liveMaxI())),
                intValue(NV_RECORD(DragZone, NoDragZones, jstart), atLeast(2)),
                intValue(NV_RECORD(DragZone, NoDragZones, jend), atMost(liveMaxJ())),
                realValue(NV_RECORD(DragZone, NoDragZones, zlow)), realValue(NV_RECORD(DragZone, NoDragZones, zhigh)),
                realValue(NV_RECORD(DragZone, NoDragZones, coefficient), atLeast(1e-5))},
     .message = "Input error for G 22 in control\n",
     .read = readG22},
    {.number = 24, .read = readG24},
    {.number = 25, .message = "Error first integer on G 25 data set\n", .read = readG25},
    {.number = 26, .message = "Error first integer on G 26 data set\n", .read = readG26},
    {.number = 27,
     .message = "Error for G 27 data set in control file. The F 308 data set\n"
                "must be present in the control file and have an integer above 1\n\n",
     .exitCode = -1,
     .read = readG27},
    {.number = 28, .exitCode = -1, .read = readG28},
    {.number = 29,
     .fields = {intValue(NV_REF(G29Value1), between(bound(2), liveMaxI())),
                intValue(NV_REF(G29Value2), between(bound(2), liveMaxI())),
                intValue(NV_REF(G29Value3), between(bound(2), liveMaxJ())),
                intValue(NV_REF(G29Value4), between(bound(2), liveMaxJ()))},
     .required = AllValues,
     .message = "Error for G 29 in control file\n\n",
     .exitCode = -1,
     .read = readG29},
    {.number = 30, .read = readLevels},
    {.number = 31, .read = readG31},
    {.number = 40, .read = readG40},
    {.number = 41, .read = readG41},
    {.number = 42, .message = "Too many G 42 data sets\n", .read = readG42},
    {.number = 50, .read = readG50},
    {.number = 62,
     .fields = {intValue(NV_REF(RefCellGroup), between(bound(0), liveBound(NV_LIVE(MaxCeller)))),
                intValue(NV_REF(RefCell1), atLeast(0)), intValue(NV_REF(RefCell2), atLeast(0)),
                intValue(NV_REF(RefGroup2), atLeast(0)), realValue(NV_REF(RefLevel), between(1e-5, 10)),
                realValue(NV_REF(RefRelax), between(1e-10, 10))},
     .required = AllValues,
     .message = "Input error for one of the values on the G 62 data set in the in control file\n",
     .countMessage = "Input error for G 62 in control. Have you provided 6 parameters?\n",
     .read = readG62},
};

}  // namespace

const DataSetTable DataSetsG{'G', 1, 62, defaultMessage, rows};

}  // namespace nivra
