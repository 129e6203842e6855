// Control data sets W: roughness, vertical range, grid-line list, wall
// records, fixed points and attraction records of the grid editor.
#include <cstdio>

#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Error for W %d in control", number);
  return buf;
}

// W 1: without it the vertical range comes from the geodata points after
// the first pass.
void noteW1(ControlReader& r) { r.w1Read = true; }

// W 2: a count and that many grid-line indexes in rising order (equal
// neighbours allowed), each within the grid.
void readW2(ControlReader& r) {
  ControlVars& c = r.c;
  r.in.scan(" %d", &c.W2Count);
  if (c.W2Count > ControlsLetters::W2ListMax) r.fail();
  for (int n = 1; n <= c.W2Count; ++n) {
    r.in.scan("%d", &c.W2List[n]);
    int v = c.W2List[n];
    if (v < 1 || v > c.MaxI || v < c.W2List[n - 1]) r.fail();
  }
}

// W 4: one wall plane per data set.
void readW4(ControlReader& r) {
  ControlVars& c = r.c;
  int k = ++c.MWallNo;
  if (k > ControlsLetters::MWallMax)
    r.failf(1, "Input error for W 4 in control\nMWallNo = %d, too large\n", k);
  MWallRecord& w = c.MWall[k];
  r.in.scan("%d %d %d %d %d %d %d", &w.dir, &w.posneg, &w.node, &w.start1, &w.end1, &w.start2, &w.end2);
  if (w.dir < 1 || w.dir > 3) r.failf(1, "Input error for W 4 in control\nMWall(%d).dir = %d\n", k, w.dir);
  if (w.posneg < -1 || w.posneg > 1)
    r.failf(1, "Input error for W 4 in control\nMWall(%d).posneg = %d\n", k, w.posneg);
  if (w.start1 < 1 || w.start2 < 1 || w.start1 > w.end1 || w.start2 > w.end2)
    r.failf(1, "Input error for W 4 in control\nA-MWall(%d)\n", k);
  const int nodeMax = w.dir == 1 ? c.MaxI : w.dir == 2 ? c.MaxJ : c.MaxK;
  if (w.node < 1 || w.node > nodeMax)
    r.failf(1, "Input error for W 4 in control\nA-MWall(%d).node = %d\n", k, w.node);
  // The two directions in the plane, in the order i, j, k.
  const int end1Max = w.dir == 1 ? c.MaxJ : c.MaxI;
  const int end2Max = w.dir == 3 ? c.MaxJ : c.MaxK;
  if (w.end1 > end1Max || w.end2 > end2Max) r.failf(1, "Input error for W 4 in control\nB-MWall(%d)\n", k);
}

// W 6: a grid point the grid-editor smoothers keep in place.
void readW6(ControlReader& r) {
  ControlVars& c = r.c;
  int n = ++c.NoMovePoints;
  if (n > ControlsLetters::MovePointsMax) r.fail("Error, too many W 6 data sets\n", 1);
  r.in.scan("%d %d", &c.NoMovePointI[n], &c.NoMovePointJ[n]);
  int i = c.NoMovePointI[n], j = c.NoMovePointJ[n];
  if (i < 0 || i > c.MaxI || j < 0 || j > c.MaxJ) r.failf(1, "Integer error, for data set W 6, %d\n", n);
}

// W 7: an attraction record of the elliptic grid generation; the type
// comes first on the line.
void readW7(ControlReader& r) {
  ControlVars& c = r.c;
  int n = ++c.AttractionCount;
  if (n > ControlsLetters::AttractionMax) r.fail("Error, too many W 7 data sets\n", 1);
  AttractionRecord& a = c.AttractionList[n];
  r.in.scan("%d %d %d", &a.type, &a.i, &a.j);
  if (a.i < 0 || a.i > c.MaxI || a.j < 0 || a.j > c.MaxJ || a.type < 0 || a.type > 3)
    r.failf(1, "Integer error, for data set W 7, %d\n", n);
  if (r.number(a.c1)) r.number(a.c2);
}

const std::vector<DataSet> rows = {
    {.number = 1,
     .fields = {realValue(NV_REF(StricklerCoefficient), between(1.0, 180.0)),
                realValue(NV_REF(W1Value2), between(1e-10, 1e15)), realValue(NV_REF(W1Value3), atMost(10000.0))},
     .after = noteW1},
    {.number = 2, .read = readW2},
    {.number = 4, .read = readW4},
    {.number = 6, .read = readW6},
    {.number = 7, .read = readW7},
};

}  // namespace

const DataSetTable DataSetsW{'W', 1, 7, defaultMessage, rows};

}  // namespace nivra
