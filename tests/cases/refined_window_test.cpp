// The refined window of F 130 in a straight reach: a block of three times
// finer grid lines replaces a rectangle of cell columns in the middle of the
// river and is joined to the columns around the rectangle at every third
// of its edge columns. The window must carry the river's flow as the reach
// without it does: the discharge through every cross-section, counted over
// the faces that cross it whichever block they belong to, and the water
// levels the pressure field stands for. In a sediment run the window's bed
// is one with the bed around it: the points it shares with the border of
// the rectangle it replaces move alike, the points of the block under it
// follow it, and the sand of every size is where the water left it.
// Every bed-moving value of the sediment options' table
// (support/sediment_options.h) has a row, walked: computed under the
// window and held against the reach without it, or refused at its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bed_weighing.h"
#include "example_case.h"
#include "model/model.h"
#include "model/physics.h"
#include "sediment/loop/input_gap.h"
#include "support/reach_case.h"
#include "support/sediment_options.h"

namespace nivra {
namespace {

struct Window {
  static constexpr int PointsI = 14, PointsJ = 9;  // cell columns i = 2..14 (130 m), j = 2..9 (40 m)
  static constexpr double Dx = 10.0, Dy = 5.0, Slope = 0.001, Strickler = 40.0;
  static constexpr double Bed = 8.0, Water = 10.0, Discharge = 40.0;  // m3/s
  // The refined cell columns; the rectangle replaced reaches one column
  // further on each side (i = 5..10, j = 3..7), so the river passes it in
  // one column on the south bank and two on the north bank.
  static constexpr int I1 = 6, I2 = 9, J1 = 4, J2 = 6;
};

std::unique_ptr<test::ReachRun> runReach(const std::string& extra) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::straightKoosurf({Window::PointsI, Window::PointsJ, Window::Dx, Window::Dy, Window::Bed,
                                                 Window::Water, Window::Slope, 0.0}));
  char control[400];
  std::snprintf(control, sizeof control,
                "T straight reach\nG 1 30 40 11 1\nF 2 YHUW\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nW 1 %g\n"
                "K 1 3000 5\nK 5 0 0 0 1 0 0\n",
                Window::Discharge, Window::Discharge, Window::Strickler);
  test::runCase(*r, control + extra);
  return r;
}

std::string window(int i1, int i2, int j1, int j2) {
  char line[80];
  std::snprintf(line, sizeof line, "F 130 %d %d %d %d\n", i1, i2, j1, j2);
  return line;
}

// The discharge (m3/s) through the plane x = X: the face fluxes between
// every pair of lateral neighbours whose centres lie on either side of it,
// counted downstream. A pair joined by two faces (one of each cell, as
// blocks joined at their edges are) counts once.
double planeDischarge(const Model& m, double X) {
  const MeshView& v = m.mesh;
  std::set<std::pair<int, int>> pairs;
  double q = 0.0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(v, s) || v.ftype1[s] == MeshView::Top || v.ftype1[s] == MeshView::Bottom) continue;
    const int a = v.fcell1[s], b = v.fcell2[s];
    const double xa = m.Cxcenter[a], xb = m.Cxcenter[b];
    if ((xa < X) == (xb < X)) continue;
    if (!pairs.insert({std::min(a, b), std::max(a, b)}).second) continue;
    q += xa < X ? m.Fflux[s] : -m.Fflux[s];
  }
  return q / 1000.0;
}

// The top cell whose centre lies nearest to (x, y) in plan.
int topCellNear(const Model& m, double x, double y) {
  int best = 0;
  double nearest = 1e30;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ccellt[c] != 0) continue;
    const double d = std::hypot(m.Cxcenter[c] - x, m.Cycenter[c] - y);
    if (d < nearest) nearest = d, best = c;
  }
  return best;
}

// The water level the pressure of top cell c stands for, above that of
// the top cell nearest to the middle of the outflow (m).
double levelAboveOutflow(const Model& m, int c) {
  const int out = topCellNear(m, Window::Dx * (Window::PointsI - 0.5), Window::Dy * (Window::PointsJ + 1) / 2.0);
  return (m.Pres[c] - m.Pres[out]) / WaterWeight;
}

// The mean of that level over the top cells whose centres lie within half
// a column length of x.
double meanLevelAcross(const Model& m, double x) {
  double sum = 0.0;
  int n = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellt[c] == 0 && std::fabs(m.Cxcenter[c] - x) < 0.5 * Window::Dx) sum += levelAboveOutflow(m, c), ++n;
  return n > 0 ? sum / n : 0.0;
}

TEST(RefinedWindow, CarriesTheRiversFlowAndLevelsThroughEveryCrossSection) {
  const auto plain = runReach("");
  ASSERT_EQ(plain->code, 0) << plain->log;
  ASSERT_NE(plain->log.find("Solution converged"), std::string::npos) << plain->log;
  const auto refined = runReach(window(Window::I1, Window::I2, Window::J1, Window::J2));
  ASSERT_EQ(refined->code, 0) << refined->log;
  EXPECT_EQ(refined->log.find("Zero inflow/outflow area"), std::string::npos) << refined->log;
  EXPECT_NE(refined->log.find("Solution converged"), std::string::npos) << refined->log;
  const Model& a = *plain->m;
  const Model& m = *refined->m;
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Block& w = m.grid.blocks[2];
  // The window's columns hold water: its 3 x 3 columns for each of the
  // 6 x 5 columns replaced, less the closed ring of edge columns and the
  // column inside each corner, but with the edge columns that open onto
  // the river, one for each column of the river along the window's sides.
  const int inner = (3 * 6 - 2) * (3 * 5 - 2) - 4;
  const int openings = 2 * (Window::I2 - Window::I1 + 1) + 2 * (Window::J2 - Window::J1 + 1);
  int windowColumns = 0;
  for (int c = w.cellstart; c <= w.cellend; ++c) windowColumns += m.Ccellt[c] == 0;
  EXPECT_EQ(windowColumns, inner + openings);
  EXPECT_EQ(m.grid.NoNestedElements, 0);

  // Every grid line across the river between the inflow and the outflow
  // column, the window's among them, and the lines between the window's
  // own grid lines.
  for (int k = 6; k <= 3 * (Window::PointsI - 1); ++k) {
    const double X = Window::Dx * k / 3.0;
    EXPECT_NEAR(planeDischarge(m, X), Window::Discharge, 1e-3 * Window::Discharge) << "x = " << X;
    EXPECT_NEAR(planeDischarge(a, X), Window::Discharge, 1e-3 * Window::Discharge) << "x = " << X;
  }

  // The levels along the reach, in the window and around it, are those of
  // the reach without it: the mean over each column's length of the river
  // within a few per cent of the fall of the water level over the reach,
  // and every top cell within a tenth of it (the funnels at the window's
  // edge speed the water up a little).
  const double fall = levelAboveOutflow(a, topCellNear(a, 1.5 * Window::Dx, 22.5));
  ASSERT_GT(fall, 0.0);
  for (int i = 2; i <= Window::PointsI; ++i) {
    const double x = Window::Dx * (i - 0.5);
    EXPECT_NEAR(meanLevelAcross(m, x), meanLevelAcross(a, x), 0.05 * fall) << "column " << i;
  }
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (m.Ccellt[c] != 0) continue;
    const int p = topCellNear(a, m.Cxcenter[c], m.Cycenter[c]);
    EXPECT_NEAR(levelAboveOutflow(m, c), levelAboveOutflow(a, p), 0.1 * fall)
        << "top cell " << c << " at " << m.Cxcenter[c] << " " << m.Cycenter[c];
  }
}

// examples/channel (200 m by 60 m, 180 m3/s) with a window of 5 x 4 of its
// columns in the middle of the river: the flow converges and carries the
// river's discharge through every cross-section, in the window and around.
TEST(RefinedWindow, TheChannelExampleConvergesWithAWindowAndCarriesItsDischarge) {
  test::ReachRun r;
  test::copyExample("channel", r.dir);
  const std::string control = test::replaced(test::exampleFile("channel", "control"), "G 1 45 20 11 1", "G 1 60 45 11 1");
  ASSERT_FALSE(control.empty());
  test::runCase(r, control + window(10, 14, 5, 8));
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_NE(r.log.find("Solution converged"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("Zero inflow/outflow area"), std::string::npos) << r.log;
  const Model& m = *r.m;
  ASSERT_EQ(m.grid.NoBlocks, 2);
  constexpr double ChannelDischarge = 180.0, CellLength = 5.0;  // m3/s, m along the river
  // Grid lines x = 5 .. 195 m and the window's own lines (x = 35 .. 70 m).
  for (int k = 3; k <= 3 * 39; ++k) {
    const double X = CellLength * k / 3.0;
    if (k % 3 != 0 && (X < 35.0 || X > 70.0)) continue;
    EXPECT_NEAR(planeDischarge(m, X), ChannelDischarge, 1e-3 * ChannelDischarge) << "x = " << X;
  }
}

// ---- the sediment example with a window ----

// examples/sediment (200 m by 20 m, 40 x 5 columns of 5 m by 4 m, sand fed
// in with 10 m3/s) with a window over the middle four of its columns along
// the river's axis: the columns i = 14..19, j = 3..5 are replaced, and the
// river passes the window in one column on either bank. G 1 makes room for
// the window's grid lines.
// The refined cell columns i1..i2, j1..j2 of F 130.
struct WindowAt {
  int i1, i2, j1, j2;
};

struct SedimentWindow {
  static constexpr WindowAt OnTheAxis{15, 18, 4, 4};
  // The columns i = 3..8, j = 3..5 replaced: the window's rim meets the
  // river's points 10 m downstream of the inflow.
  static constexpr WindowAt NearTheInflow{4, 7, 4, 4};
  static constexpr double Packing = 0.5;  // F 26 of the example
};

// The example's control with the window, its sand and time steps changed
// by `edits` (pairs of a line and its replacement), and letters `letters`.
std::string sedimentControl(const std::vector<std::pair<std::string, std::string>>& edits, const std::string& letters,
                            bool withWindow, WindowAt at = SedimentWindow::OnTheAxis) {
  std::string control = test::replaced(test::exampleFile("sediment", "control"), "G 1 45 10 11 1", "G 1 45 20 11 1");
  for (const auto& [from, to] : edits) control = test::replaced(control, from, to);
  control = test::withF2(control, letters);
  EXPECT_FALSE(control.empty());
  return control + (withWindow ? window(at.i1, at.i2, at.j1, at.j2) : std::string());
}

struct SedimentRow {
  const char* name;
  int sizes;
  std::vector<std::pair<std::string, std::string>> edits;
  std::string extra = "";  // control lines added
  WindowAt at = SedimentWindow::OnTheAxis;
  const char* value = "";  // the bed-moving value of the sediment options' table that `extra` asks for
  bool driver = false;     // a bed-change driver of its own (F 255): it moves the bed at all, not otherwise
  // The regridding driver (F 255 4) puts the grid on the layer stacks at
  // its first time step without booking it: its record and the log's
  // volume count from the grid that step made (as
  // tests/cases/bed_change_record_test.cpp holds), not from the start.
  bool countsFromTheFirstStep = false;
  double outflowSill = 0.0;  // m on the outflow's grid line, for the block edges
  bool trench = false;       // a trench 1 m deep across the reach at grid line TrenchI, upstream of the window
  bool bareLine = false;     // the non-erodible level on the bed along grid line BareI, upstream of the window
  double bump = 0.0;         // m on grid point (BumpI, BumpJ), upstream of the window: the bed twisted around it
  bool idle = false;         // moves no grid point the run without it does not move: the guard turned round
};

// The example's last grid line, and two grid lines upstream of the window.
constexpr int OutflowI = 41, TrenchI = 5, BareI = 8, BumpI = 10, BumpJ = 3;

// The example's "koosurf" with the row's sill and trench, and its "koomin"
// 1 m under that bed, as the example's lies, or on it along the bare line.
void shapeTheBed(const SedimentRow& row, const test::CaseDir& dir) {
  if (row.outflowSill == 0.0 && !row.trench && !row.bareLine && row.bump == 0.0) return;
  std::string koosurf;
  test::forEachKoosurfRecord(test::exampleFile("sediment", "koosurf"), [&](test::KoosurfRecord r) {
    r.bed += (r.i == OutflowI ? row.outflowSill : 0.0) - (row.trench && r.i == TrenchI ? 1.0 : 0.0) +
             (r.i == BumpI && r.j == BumpJ ? row.bump : 0.0);
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", r.i, r.j, r.x, r.y, r.bed, r.water);
    koosurf += line;
  });
  dir.write("koosurf", koosurf);
  std::string koomin;
  test::forEachKoosurfRecord(koosurf, [&](const test::KoosurfRecord& r) {
    koomin += test::koominLine(r, row.bareLine && r.i == BareI ? r.bed : r.bed - 1.0);
  });
  dir.write("koomin", koomin);
}

void PrintTo(const SedimentRow& row, std::ostream* os) { *os << row.name; }

std::unique_ptr<test::ReachRun> runSediment(const SedimentRow& row, const std::string& letters, bool withWindow,
                                            bool withOption = true, bool flowGiven = false) {
  auto r = std::make_unique<test::ReachRun>();
  test::copyExample("sediment", r->dir);
  shapeTheBed(row, r->dir);
  // A run given its flow (F 68 2) reads the flow a run before it wrote
  // (letters W and M) on the same grid.
  if (flowGiven) {
    const std::string flow = test::withoutLines(
        test::withoutLines(sedimentControl(row.edits, "YHUWM", withWindow, row.at), "F 37 "), "F 222 ");
    test::runCase(*r, flow);
  }
  test::runCase(*r, sedimentControl(row.edits, letters, withWindow, row.at) + (withOption ? row.extra : ""));
  return r;
}

constexpr double Acted = 1e-5;        // m: an option moved a grid point otherwise than the run without it
constexpr double OutflowSill = 0.3;   // m

// The largest difference of the bed levels of two runs on one grid (m).
double widestDifference(const Model& a, const Model& b) {
  double d = 0.0;
  for (int k = 1; k <= a.grid.NoBlocks; ++k) {
    const Block& blk = a.grid.blocks[k];
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) d = std::max(d, std::fabs(a.Zgrid(i, j, 1) - b.Zgrid(i, j, 1)));
  }
  return d;
}

// The grid points that a column holding water stands on, by (i, j).
std::set<std::pair<int, int>> cornersOfWetColumns(const Model& m) {
  std::set<std::pair<int, int>> corners;
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    if (m.Bcellt[b] <= 0) continue;
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    for (auto p : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}}) corners.insert(p);
  }
  return corners;
}

// Every point of the block on the border of the rectangle the window
// replaces has copies among the window's points, at its place and with its
// bed level: the window's corner of the rectangle's cells on it, and the
// points of the window's columns drawn onto it (the window's rim holds
// points that no column uses, which may lie anywhere); every point of the
// block inside the rectangle holds the bed level and the record of the
// window's point on it.
void expectWindowOneWithItsBlock(const Model& m, WindowAt at) {
  const Block& w = m.grid.blocks[m.grid.RefinedBlock];
  const std::set<std::pair<int, int>> used = cornersOfWetColumns(m);
  const int i0 = at.i1 - 2, i1 = at.i2 + 1;
  const int j0 = at.j1 - 2, j1 = at.j2 + 1;
  const auto atPlace = [&m](int a, int e, int i, int j) {
    return std::fabs(m.Xgrid(a, e) - m.Xgrid(i, j)) < 1e-6 && std::fabs(m.Ygrid(a, e) - m.Ygrid(i, j)) < 1e-6;
  };
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      const int wi = w.istart - 1 + 3 * (i - i0), wj = w.jstart - 1 + 3 * (j - j0);
      if (i > i0 && i < i1 && j > j0 && j < j1) {
        EXPECT_TRUE(atPlace(wi, wj, i, j)) << "point " << i << " " << j << " under the window";
        EXPECT_EQ(m.Zgrid(i, j, 1), m.Zgrid(wi, wj, 1)) << "point " << i << " " << j << " under the window";
        EXPECT_EQ(m.BedIJ(1, i, j), m.BedIJ(1, wi, wj)) << "point " << i << " " << j << " under the window";
        continue;
      }
      int copies = 0;
      for (int a = w.istart - 1; a <= w.iend; ++a)
        for (int e = w.jstart - 1; e <= w.jend; ++e) {
          if (!(used.contains({a, e}) || (a == wi && e == wj)) || !atPlace(a, e, i, j)) continue;
          ++copies;
          EXPECT_NEAR(m.Zgrid(a, e, 1), m.Zgrid(i, j, 1), 1e-9)
              << "border point " << i << " " << j << " and the window's " << a << " " << e << " parted";
        }
      EXPECT_GE(copies, 1) << "border point " << i << " " << j;
    }
}

// The example's non-erodible level (koomin) lies 1 m under its bed around
// the window; the window's points, which the file does not name, take it
// from the points they divide as they take their bed.
void expectWindowKeepsTheErodibleDepth(const test::ReachRun& run) {
  const Model& start = *run.m;
  const Block& w = start.grid.blocks[start.grid.RefinedBlock];
  EXPECT_EQ(run.log.find("koomin gives no level"), std::string::npos) << run.log;
  int corners = 0;
  for (int b = 1; b <= start.grid.NoColumns; ++b) {
    const int i = start.Bkooi[b], j = start.Bkooj[b];
    if (start.Bcellt[b] <= 0 || i < w.istart || i > w.iend || j < w.jstart || j > w.jend) continue;
    for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}}) {
      EXPECT_NEAR(start.Zgrid(a, e, 1) - start.BedIJ(3, a, e), 1.0, 1e-4) << "window point " << a << " " << e;
      ++corners;
    }
  }
  EXPECT_GT(corners, 0);
}

// Away from the window the bed lies where the run without it leaves it:
// every grid point of the river more than two columns up- or downstream of
// the rectangle the window replaces, within 3 % of the most the bed moves
// in the run without the window (the window's finer flow lays the sand a
// little otherwise downstream of it), where that is centimetres.
void expectBedAwayFromTheWindowAsWithout(const Model& m, const Model& plain, const Model& start, WindowAt at) {
  const Block& river = m.grid.blocks[1];
  double most = 0.0;
  for (int i = river.istart - 1; i <= river.iend; ++i)
    for (int j = river.jstart - 1; j <= river.jend; ++j)
      most = std::max(most, std::fabs(plain.Zgrid(i, j, 1) - start.Zgrid(i, j, 1)));
  EXPECT_GT(most, 0.01);
  int points = 0;
  for (int i = river.istart - 1; i <= river.iend; ++i)
    for (int j = river.jstart - 1; j <= river.jend; ++j) {
      if (i >= at.i1 - 4 && i <= at.i2 + 3) continue;
      EXPECT_NEAR(m.Zgrid(i, j, 1), plain.Zgrid(i, j, 1), 0.03 * most) << "point " << i << " " << j;
      ++points;
    }
  EXPECT_GT(points, 0);
}

// Every grid point's bed-change record is its level's change since the
// start, in the window as in the river, and none moves further than the
// bed moves anywhere in the run without the window: a point of the
// window's rim that no column of it uses is no copy of the river's point
// that happens to lie at its place, and keeps its level.
// The window's finer flow moves the river's points a little otherwise:
// the point that moves most may move up to a hundredth more.
constexpr double FinerFlowShare = 0.01;

void expectTrueRecords(const Model& m, const Model& start, const Model& plain) {
  double most = 0.0;
  for (int b = 1; b <= plain.grid.NoColumns; ++b) {
    const int i = plain.Bkooi[b], j = plain.Bkooj[b];
    for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}})
      most = std::max(most, std::fabs(plain.BedIJ(1, a, e)));
  }
  ASSERT_GT(most, 0.0);
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j) {
        EXPECT_NEAR(m.BedIJ(1, i, j), m.Zgrid(i, j, 1) - start.Zgrid(i, j, 1), 1e-6) << "point " << i << " " << j;
        EXPECT_LE(std::fabs(m.BedIJ(1, i, j)), (1.0 + FinerFlowShare) * most) << "point " << i << " " << j;
      }
  }
}

// A row of a bed-moving option of the table.
SedimentRow optionRow(const char* name, const char* line, const char* value, bool driver = false,
                      bool countsFromTheFirstStep = false) {
  return SedimentRow{name, 1, {}, line, SedimentWindow::OnTheAxis, value, driver, countsFromTheFirstStep};
}

// A row of an option that acts where the bed has a feature: a sill at the
// outflow, a trench, or the non-erodible level on the bed.
SedimentRow shapedRow(const char* name, const char* line, const char* value, double outflowSill, bool trench,
                      bool bareLine) {
  SedimentRow row = optionRow(name, line, value);
  row.outflowSill = outflowSill, row.trench = trench, row.bareLine = bareLine;
  return row;
}

// The weighting of the corners by the twist of the bed acts beyond a
// twist that a bump this high makes.
constexpr double HighBump = 1.0;  // m

SedimentRow bumpRow(const char* name, const char* line, const char* value, double bump) {
  SedimentRow row = optionRow(name, line, value);
  row.bump = bump;
  return row;
}

// A row of an option that acts on no bed of this reach, with the window
// or without it: F 163 1 limits a corner's deposit to the water depth over
// it, which no step here lays.
SedimentRow idleRow(const char* name, const char* line, const char* value) {
  SedimentRow row = optionRow(name, line, value);
  row.idle = true;
  return row;
}

class SedimentUnderAWindow : public ::testing::TestWithParam<SedimentRow> {};

// The run computes to its end; the water's balance of every size closes
// on the bed's change to 0.1 % of its throughput; the grid's bed, weighed
// column by column over the reach and the window, holds what the layers
// gained; the window and the points it shares with its block agree; and
// the reach deposits what it deposits without the window, within a few
// per cent (the window refines the flow over 30 m of the reach's 200).
TEST_P(SedimentUnderAWindow, ComputesToItsEndWithTheSandWhereTheWaterLeftIt) {
  const SedimentRow& row = GetParam();
  const auto start = runSediment(row, "YHU", true);
  ASSERT_EQ(start->code, 0) << start->log;
  const auto plain = runSediment(row, "YHUS", false);
  ASSERT_EQ(plain->code, 0) << plain->log;
  const auto r = runSediment(row, "YHUS", true);
  ASSERT_EQ(r->code, 0) << r->log.substr(r->log.size() > 3000 ? r->log.size() - 3000 : 0);
  const Model& m = *r->m;
  ASSERT_EQ(m.grid.NoBlocks, 2);
  ASSERT_EQ(m.grid.RefinedBlock, 2);
  EXPECT_EQ(m.flow.Iter, plain->m->flow.Iter);
  EXPECT_EQ(r->log.find("parted"), std::string::npos) << r->log;

  double booked = 0.0, bookedPlain = 0.0, water = 0.0, throughput = 0.0;
  for (int s = 1; s <= row.sizes; ++s) {
    SCOPED_TRACE("size " + std::to_string(s));
    const test::SizeBalance b = test::lastBalance(r->log, s), a = test::lastBalance(plain->log, s);
    ASSERT_TRUE(b.found && a.found);
    EXPECT_GT(b.in, 0.0);
    EXPECT_NEAR(b.change, b.in - b.out - b.susp, 1e-3 * (b.in + b.out));
    booked += b.change, bookedPlain += a.change, water += b.in - b.out - b.susp, throughput += b.in + b.out;
  }
  // The grid holds what the layers gained, and what the water left but
  // for the few kilograms that the concentrations which did not converge
  // in their iterations leave out of the balance (as without the window).
  const double bed = test::bedVolumeChange(m, *start->m) * SedimentWindow::Packing * test::SolidKg;
  EXPECT_NEAR(bed, booked, 2e-5 * throughput);
  EXPECT_NEAR(bed, water, 2e-4 * throughput);
  if (!row.countsFromTheFirstStep) {
    EXPECT_NEAR(test::lastLogValue(r->log, "Volume bed change ") * SedimentWindow::Packing * test::SolidKg, bed,
                1e-3 * throughput);
  }
  EXPECT_NEAR(booked, bookedPlain, 0.03 * std::fabs(bookedPlain));
  expectWindowOneWithItsBlock(m, row.at);
  expectWindowKeepsTheErodibleDepth(*start);
  expectBedAwayFromTheWindowAsWithout(m, *plain->m, *start->m, row.at);
  if (!row.countsFromTheFirstStep) expectTrueRecords(m, *start->m, *plain->m);
  // The row's option moves the reach's bed (the guard against a row that
  // proves nothing): otherwise than the reach without the window and the
  // option (a driver moves it at all: above).
  if (*row.value && !row.driver) {
    const auto none = runSediment(row, "YHUS", false, false);
    ASSERT_EQ(none->code, 0) << none->log;
    const double moved = widestDifference(*plain->m, *none->m);
    if (row.idle) {
      EXPECT_LE(moved, Acted) << row.value << " moves a grid point of the reach";
      const auto windowNone = runSediment(row, "YHUS", true, false);
      ASSERT_EQ(windowNone->code, 0) << windowNone->log;
      EXPECT_LE(widestDifference(m, *windowNone->m), Acted) << row.value << " moves a grid point under the window";
    } else {
      EXPECT_GT(moved, Acted) << row.value << " moves no grid point of the reach";
    }
  }
}


// The rows of the sand under the window: the example, two sizes, the
// window near the inflow, and every bed-moving value of the sediment
// options' table that the window computes.
const std::vector<SedimentRow>& sedimentRows() {
  static const std::vector<SedimentRow> rows = {
      SedimentRow{"TheExample", 1, {}},
      SedimentRow{"TwoSizes",
                  2,
                  {{"G 1 45 20 11 1", "G 1 45 20 11 2"},
                   {"K 1 60 5", "K 1 20 5"},
                   {"N 0 1 1.0", "N 0 1 0.6\nN 0 2 0.4"},
                   {"S 1 0.0002 0.02", "S 1 0.0004 0.05\nS 2 0.0002 0.02"},
                   {"M 1 1 0.001", "M 1 1 0.0004\nM 1 2 0.0006"}}},
      SedimentRow{"NearTheInflow", 1, {}, "", SedimentWindow::NearTheInflow},
      optionRow("F2551", "F 255 1\n", "F 255 1 (grid moves)", true),
      optionRow("F2554", "F 255 4\n", "F 255 4 (grid moves)", true, true),
      shapedRow("F2221", "F 222 1\n", "F 222 1", OutflowSill, false, false),
      optionRow("F2222", "F 222 2\n", "F 222 2"),
      optionRow("F2051", "F 205 1 2\n", "F 205 1"),
      optionRow("F2052", "F 205 2 2\n", "F 205 2"),
      bumpRow("F2053", "F 205 3 2\n", "F 205 3", HighBump),
      optionRow("F2054", "F 205 4 2\n", "F 205 4"),
      optionRow("F2055", "F 205 5 2\n", "F 205 5"),
      optionRow("F2056", "F 205 6 2\n", "F 205 6"),
      optionRow("F2059", "F 205 9 2\n", "F 205 9"),
      optionRow("F20511", "F 205 11 2\n", "F 205 11"),
      optionRow("F3961", "F 396 1\n", "F 396 1"),
      idleRow("F1631", "F 163 1\n", "F 163 1"),
      // F 198 lets the slides follow every bed change; without a slide mode
      // (F 270, F 56) there is no slide to follow, and nothing moves.
      idleRow("F1981", "F 198 1\n", "F 198 1"),
      optionRow("F1632", "F 163 2\n", "F 163 2"),
      optionRow("F2421", "F 242 1\n", "F 242 1"),
  };
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Sand, SedimentUnderAWindow,
    ::testing::ValuesIn(sedimentRows()),
    [](const ::testing::TestParamInfo<SedimentRow>& info) { return std::string(info.param.name); });

// ---- what a sediment run under a window refuses at its start ----

// A move of the bed that does not carry the window's points with the
// river's, with the line that asks for it and what the refusal names.
struct RefusedMove {
  const char* name;
  const char* line;
  const char* option;
  const char* value;  // the bed-moving value of the sediment options' table it asks for ("" for none)
  const char* reason;  // what the refusal says goes wrong under the window
  const char* before = "YHU";   // the letters before S: a flow given read (R), the slide block's grid
                                // generated again (Y)
  bool flowGiven = false;       // the flow computed and written by a run before
};

void PrintTo(const RefusedMove& row, std::ostream* os) { *os << row.name; }

class RefusedUnderAWindow : public ::testing::TestWithParam<RefusedMove> {};

// The slide block of F 236 2 and 3 would take the window's place in the
// block table: the generation refuses the pair, naming both.
constexpr const char* WindowWithSlideBlock =
    "Error for F 130 in control: the refined window is not made with the extra block of the slide block";

// The reasons of the refusals. The slides and the bed adjustments move
// bed and keep it (run under the window, every one of them leaves the
// sand where the water left it); they move each block's points by that
// block's grid lines, which stop at the window's rim, so the window's rim
// and the river's points there would part. The bed change of F 255 3 and
// a bed kept in place book the sand otherwise than the window weighs it.
constexpr const char* RimParts = "the levels of the window's rim would part from the river's";
constexpr const char* KeepsNoSand = "would not keep the sand the water left";
constexpr const char* TakesBanks = "takes a column for a bank";
constexpr const char* BooksElsewhere = "does not hold what the water left under the refined window";
// The inflow scaling moves no bed: it scales the river's cross-sections,
// which leave the window's columns out, to the whole discharge.
constexpr const char* ScalesPastTheWindow = "the bed would gain sand the water never brought";

// The run stops before its first time step with exit code 1, naming F 130
// and the option in "boogie" and on the error stream; the same control
// without the window starts (the refusal is the window's), and so does
// the window without the option.
TEST_P(RefusedUnderAWindow, RefusesAtTheStartNamingTheWindowAndTheOption) {
  const RefusedMove& row = GetParam();
  const SedimentRow shortRun{"short", 1, {{"K 1 60 5", "K 1 2 5"}}, row.line};
  const auto r = runSediment(shortRun, row.before + std::string("S"), true, true, row.flowGiven);
  EXPECT_EQ(r->code, 1) << r->log;
  const size_t at = r->log.find("Error for F 130");
  ASSERT_NE(at, std::string::npos) << r->log;
  const std::string message = r->log.substr(at, r->log.find('\n', at) - at);
  EXPECT_NE(message.find(row.option), std::string::npos) << message;
  EXPECT_NE(message.find(row.reason), std::string::npos) << message;
  if (std::string(row.reason) != KeepsNoSand) {
    EXPECT_EQ(message.find(KeepsNoSand), std::string::npos) << "the option keeps the sand: " << message;
  }
  EXPECT_EQ(r->log.find("Continuity: Bedchange"), std::string::npos) << "no time step is computed";

  const auto plain = runSediment(shortRun, row.before, false);
  ASSERT_EQ(plain->code, 0) << plain->log;
  EXPECT_EQ(sedimentStartFault(*plain->m).code, 0) << sedimentStartFault(*plain->m).message;
  const auto window = runSediment(SedimentRow{"short", 1, {}}, "YHU", true);
  ASSERT_EQ(window->code, 0) << window->log;
  EXPECT_EQ(sedimentStartFault(*window->m).code, 0) << sedimentStartFault(*window->m).message;
}

const std::vector<RefusedMove>& refusedMoves() {
  static const std::vector<RefusedMove> rows = {
      {"SandSlides", "F 270 1 0.05 0.05\n", "F 270", "F 270 1", RimParts},
      {"SandSlides5", "F 270 5 0.05 0.05\n", "F 270", "F 270 5", RimParts},
      {"PlaneTilt", "F 270 200 0.05 0.05\n", "F 270", "F 270 200", RimParts},
      {"PlaneTiltWithTheFlow", "F 270 201 0.05 0.05\n", "F 270", "F 270 201", RimParts},
      {"LayerSlide", "F 37 3\nF 134 3\nF 270 204 0.05 0.05\n", "F 270", "F 270 204", RimParts},
      {"LayerSlideOfF56", "F 37 3\nF 134 3\nF 56 204 0.05\n", "F 56", "F 56 204", RimParts},
      {"SandSlidesOfF56", "F 56 5 0.05\n", "F 56", "F 56 5", RimParts},
      {"BedAdjustment1", "F 144 1 0.5\n", "F 144", "F 144 1", RimParts},
      {"BedAdjustment3", "F 144 3 0.5\n", "F 144", "F 144 3", RimParts},
      {"BedAdjustment5", "F 144 5 0.5\n", "F 144", "F 144 5", RimParts},
      {"BedAdjustment6", "F 144 6 0\n", "F 144", "F 144 6", RimParts},
      {"BedAdjustment9", "F 144 9 0.5\n", "F 144", "F 144 9", RimParts},
      {"BedAdjustment10", "F 144 10 0.5\n", "F 144", "F 144 10", RimParts},
      {"BedAdjustment", "F 144 11 0.2\n", "F 144", "F 144 11", RimParts},
      {"BedAdjustment12", "F 144 12 0.0001\n", "F 144", "F 144 12", RimParts},
      {"BankStability", "F 266 1 0.05 0\n", "F 266", "F 266 1", TakesBanks},
      {"SimpleBedChange", "F 255 3\n", "F 255 3", "F 255 3 (grid moves)", KeepsNoSand},
      {"BedKeptInPlace", "F 255 2\n", "F 255 2", "F 255 2 (fixed grid)", BooksElsewhere},
      {"FlowGiven", "F 68 2\n", "F 68 2", "F 68 2 (fixed grid, flow given)", BooksElsewhere, "YHUR", true},
      {"SlideBlock", "F 236 2 0 0 0.8\n", "F 236", "F 236 2 (slide block)", WindowWithSlideBlock, "YHUY"},
      {"InflowScaledToTheDischarge", "F 413 1\n", "F 413", "", ScalesPastTheWindow},
  };
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RefusedUnderAWindow,
    ::testing::ValuesIn(refusedMoves()),
    [](const ::testing::TestParamInfo<RefusedMove>& info) { return std::string(info.param.name); });

// ---- what every sediment run refuses at its start, with the window too ----

// A move of the bed refused whether the reach has a window or not, with
// the line that asks for it and the words of its refusal.
struct RefusedEverywhere {
  const char* name;
  const char* line;
  const char* words;
  const char* value;  // the bed-moving value of the sediment options' table it asks for
  const char* windowWords = nullptr;  // under the window, where its refusal comes first; else `words`
};

void PrintTo(const RefusedEverywhere& row, std::ostream* os) { *os << row.name; }

class RefusedWithOrWithoutAWindow : public ::testing::TestWithParam<RefusedEverywhere> {};

// The run stops before its first time step with exit code 1 and its words,
// under the window and without it.
TEST_P(RefusedWithOrWithoutAWindow, RefusesAtTheStartUnderTheWindowAsWithout) {
  const RefusedEverywhere& row = GetParam();
  const SedimentRow shortRun{"short", 1, {{"K 1 60 5", "K 1 2 5"}}, row.line};
  for (const bool withWindow : {false, true}) {
    SCOPED_TRACE(withWindow ? "under the window" : "without the window");
    const auto r = runSediment(shortRun, "YHUS", withWindow);
    EXPECT_EQ(r->code, 1) << r->log;
    EXPECT_NE(r->log.find(withWindow && row.windowWords ? row.windowWords : row.words), std::string::npos) << r->log;
    EXPECT_EQ(r->log.find("Continuity: Bedchange"), std::string::npos) << "no time step is computed";
  }
}

const std::vector<RefusedEverywhere>& refusedEverywhereRows() {
  static const std::vector<RefusedEverywhere> rows = {
      {"Block1Slides", "F 236 1 0 0 0.8\n", "F 236 1 computes block 1 as a sliding block", "F 236 1 (block 1 slides)"},
      {"SlideBlockMovingTheSurface", "F 236 3 0 0 0.8\n", "F 236 3 moves the water surface", "F 236 3 (slide block)",
       WindowWithSlideBlock},
      {"OutflowCornersOnTheInitialBed", "F 222 3\n", "F 222 3 puts every corner of an outflow column", "F 222 3"},
  };
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RefusedWithOrWithoutAWindow,
    ::testing::ValuesIn(refusedEverywhereRows()),
    [](const ::testing::TestParamInfo<RefusedEverywhere>& info) { return std::string(info.param.name); });

// Every bed-moving value of the sediment options' table has a row here:
// computed under the window and held against the reach without it, or
// refused at its start. A value added to the table without one fails,
// named.
TEST(RefinedWindow, EveryBedMovingOptionOfTheTableHasARow) {
  std::vector<test::NamedRow> named;
  for (const SedimentRow& row : sedimentRows())
    if (*row.value) named.push_back({row.value, row.extra});
  for (const RefusedMove& row : refusedMoves())
    if (*row.value) named.push_back({row.value, row.line});
  for (const RefusedEverywhere& row : refusedEverywhereRows()) named.push_back({row.value, row.line});
  EXPECT_EQ(test::rowsMissing(named), "");
}

// A window's grid written by letter H and read back by letter U in a later
// run holds the window's cells but not the window: the sediment run is
// refused at its start, and the window's Compute > Sediments asks the same
// check after File > Read unstruc. Generated in the same run, it starts.
TEST(RefinedWindow, AGridReadBackFromUnstrucIsRefusedForSediment) {
  test::ReachRun r;
  test::copyExample("sediment", r.dir);
  test::runCase(r, sedimentControl({}, "YH", true));
  ASSERT_EQ(r.code, 0) << r.log;
  ASSERT_EQ(sedimentStartFault(*r.m).code, 0) << sedimentStartFault(*r.m).message;

  test::runCase(r, sedimentControl({}, "USX", true));
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_NE(r.log.find("Error for F 130 in control: the refined window is made by letter Y"), std::string::npos)
      << r.log;
  EXPECT_EQ(r.log.find("Continuity: Bedchange"), std::string::npos) << "no time step is computed";

  test::runCase(r, sedimentControl({}, "U", true));
  ASSERT_EQ(r.code, 0) << r.log;
  const StartFault read = sedimentStartFault(*r.m);
  EXPECT_EQ(read.code, 1);
  EXPECT_NE(std::string(read.message).find("made by letter Y"), std::string::npos) << read.message;
}

// The grid is read, not generated, so a user may take the F 130 line out:
// the window is found from the grid itself, the block of nesting level 2
// joined to the river's block, and the sediment run is refused at its
// start as with the line, writing nothing. The grid's join table holds the
// window as the generation made it.
TEST(RefinedWindow, AGridReadBackWithoutItsF130LineIsRefusedForSediment) {
  test::ReachRun r;
  test::copyExample("sediment", r.dir);
  test::runCase(r, sedimentControl({}, "YH", true));
  ASSERT_EQ(r.code, 0) << r.log;
  const WindowFrame made = r.m->joins.frame;
  ASSERT_NE(made.window, 0);
  const WindowAt at = SedimentWindow::OnTheAxis;
  EXPECT_EQ(made.i0, at.i1 - 2);
  EXPECT_EQ(made.i1, at.i2 + 1);
  EXPECT_EQ(made.j0, at.j1 - 2);
  EXPECT_EQ(made.j1, at.j2 + 1);

  test::runCase(r, sedimentControl({}, "USX", false));
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_NE(r.log.find("Error: the grid read from the unstruc file holds a refined window of F 130"),
            std::string::npos)
      << r.log;
  EXPECT_EQ(r.log.find("Continuity: Bedchange"), std::string::npos) << "no time step is computed";
  for (const char* written : {"alldata.0", "result", "bedres.t"})
    EXPECT_FALSE(r.dir.exists(written)) << written << " is written";
  const WindowFrame read = r.m->joins.frame;
  EXPECT_EQ(read.window, made.window);
  EXPECT_EQ(read.parent, made.parent);
  EXPECT_EQ(read.i0, made.i0);
  EXPECT_EQ(read.i1, made.i1);
  EXPECT_EQ(read.j0, made.j0);
  EXPECT_EQ(read.j1, made.j1);
}

}  // namespace
}  // namespace nivra
