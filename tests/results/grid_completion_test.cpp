// The completion of the model after a grid file was read: the discharge
// groups as the control file gives them (F 237, F 263, F 340, F 314), the
// non-erodible level from "koomin", "koomink" or F 41, F 42, F 375, the
// levels of "koordina", the bed angles, the partition seam, the blocked
// areas of an old-format file and the time-series cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "grid/grid.h"
#include "grid_file_case.h"
#include "model/c_locale.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "support/box_channel.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// ---- a koosurf channel through the initial run ----

// A flat reach of 4 x 5 grid points, 10 m by 5 m apart, 2 m deep: letter Y
// makes block 1 with cells i = 2..4, j = 2..5 from it.
std::string flatKoosurf() {
  std::string text;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) appendf(text, "%d %d %lf %lf %lf %lf\n", i, j, 10.0 * i, 5.0 * j, 8.0, 10.0);
  return text;
}

struct LetterRun {
  explicit LetterRun(const std::string& control) : model(std::make_unique<Model>(dir.path())), m(*model) {
    wireServices(m);
    dir.write("control", control);
    dir.write("koosurf", flatKoosurf());
    outcome = test::outcomeOf([&] { return static_cast<int>(initialRun(m)); });
  }
  test::CaseDir dir;
  std::unique_ptr<Model> model;
  Model& m;
  test::Outcome outcome;
};

const char* const GroupControl = "G 1 10 20 11 1\nF 2 YHU\nF 314 1 1\nF 237 1 1.5\nF 237 2 2.5\nF 263 2 1\nF 340 3\n";

TEST(GridCompletion, F314GroupsRunAlongTheFirstAndLastGridLinesOfBlockOne) {
  LetterRun run(GroupControl);
  ASSERT_FALSE(run.outcome.exited) << run.m.log.contents();
  ASSERT_EQ(run.outcome.code, static_cast<int>(InitialRunEnd::Finished)) << run.m.log.contents();
  const Block& b = run.m.grid.blocks[1];
  ASSERT_EQ(b.jend - b.jstart + 1, 4);
  struct Expected {
    int group, inflow, zeroGradient;
    double discharge, x;
  } expected[] = {{1, 1, 0, 1500.0, 10.0}, {2, 0, 1, 2500.0, 40.0}};
  for (const Expected& e : expected) {
    SCOPED_TRACE("group " + std::to_string(e.group));
    const DischargeGroup& g = run.m.flow.groups[e.group];
    EXPECT_EQ(g.inflow, e.inflow);
    EXPECT_EQ(g.zeroGradient, e.zeroGradient);   // F 263 wins over the F 314 default
    EXPECT_DOUBLE_EQ(g.discharge, e.discharge);  // F 237 in m3/s, held in l/s
    EXPECT_EQ(g.levelFrom, 1);
    EXPECT_EQ(g.levelTo, 170);
    ASSERT_EQ(g.xyno, 4);
    // One point in the middle of every cell edge of the grid line.
    for (int k = 1; k <= 4; ++k) {
      EXPECT_DOUBLE_EQ(g.xPoint[k], e.x);
      EXPECT_DOUBLE_EQ(g.yPoint[k], 5.0 * k + 2.5);
    }
  }
  EXPECT_EQ(run.m.flow.groups[3].inflow, 1);  // F 340
  const std::string log = run.m.log.contents();
  for (const char* line :
       {"In ReadUnstructure:\nGroup 1, surfaces ", "discharge 1500.000000 l/s Dirichlet boundary condition\n",
        "discharge 2500.000000 l/s zero gradient boundary condition\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// G 6 naming the outflow group of F 314 (the reference cell found from the
// group's polyline, then checked against its surfaces) works with the
// groups made by the same read.
TEST(GridCompletion, G6FindsItsReferenceColumnInAnF314Group) {
  LetterRun run(std::string(GroupControl) + "F 36 2\nG 6 0 0 2 0.5 1\n");
  ASSERT_FALSE(run.outcome.exited) << run.m.log.contents();
  ASSERT_EQ(run.outcome.code, static_cast<int>(InitialRunEnd::Finished)) << run.m.log.contents();
  const Block& b = run.m.grid.blocks[1];
  EXPECT_EQ(run.m.ctl.iPres, b.iend);  // the last column, at the outflow edge
  EXPECT_GE(run.m.ctl.jPres, b.jstart);
  EXPECT_LE(run.m.ctl.jPres, b.jend);
  EXPECT_GT(run.m.ctl.RefCellGroup, 0);
  EXPECT_EQ(run.m.log.contents().find("is not in discharge group"), std::string::npos);
}

TEST(GridCompletion, F314GroupsHoldTheFirstAndLastCrossSections) {
  LetterRun run(GroupControl);
  ASSERT_FALSE(run.outcome.exited) << run.m.log.contents();
  const Model& m = run.m;
  const Block& b = m.grid.blocks[1];
  // The west faces of every cell of the columns i = istart, the east faces
  // of the columns i = iend.
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    std::set<int> expected;
    const int i = g == 1 ? b.istart : b.iend;
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) expected.insert(g == 1 ? m.Csurfw[c] : m.Csurfe[c]);
    const DischargeGroup& grp = m.flow.groups[g];
    ASSERT_EQ(grp.surfaces, static_cast<int>(expected.size()));
    EXPECT_EQ(std::set<int>(grp.surfaceList.begin() + 1, grp.surfaceList.begin() + 1 + grp.surfaces), expected);
  }
}

// ---- completion steps on a read box channel ----

using Files = std::vector<std::pair<std::string, std::string>>;

// A box channel whose grid file a second model reads, after `prepare` has
// set the reader's control values and given the companion files to read.
struct ReadBack {
  template <class Prepare>
  explicit ReadBack(Prepare prepare, test::BoxChannelShape shape = test::gridFileChannel()) : box(shape) {
    ControlVars ctl = box.m.ctl;
    Files files;
    prepare(ctl, box.m, files);
    box.m.ctl.F297Option = ctl.F297Option;
    EXPECT_EQ(writeUnstruc(box.m), 0);
    reader = std::make_unique<test::ReadingCase>(ctl);
    reader->dir.write("unstruc", box.dir.read("unstruc"));
    for (const auto& [name, text] : files) reader->dir.write(name, text);
    outcome = reader->read();
  }
  test::BoxChannel box;
  std::unique_ptr<test::ReadingCase> reader;
  test::Outcome outcome;
  Model& m() { return reader->m; }
  std::string log() { return reader->m.log.contents(); }
};

const test::BoxChannelShape Channel = test::gridFileChannel();

// The grid points of the channel: i = 1..columnsX + 1, j = 1..columnsY + 1.
template <class Visit>
void forGridPoints(Visit visit) {
  for (int i = 1; i <= Channel.columnsX + 1; ++i)
    for (int j = 1; j <= Channel.columnsY + 1; ++j) visit(i, j);
}

TEST(GridCompletion, WithoutALevelFileTheNonErodibleLevelFollowsTheControlFile) {
  struct Case {
    const char* name;
    int source;  // the data set that gave the value last (0 none)
    double value;
  } cases[] = {
      {"none: 10 m below the bed", 0, 0.0}, {"F 41: 2.5 m below the bed", 41, 2.5}, {"F 42: the level -4", 42, -4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadBack r([&](ControlVars& ctl, Model&, Files&) {
      ctl.WaterLevelSource = c.source;
      (c.source == 42 ? ctl.WaterLevelF42 : ctl.WaterLevelF41) = c.value;
    });
    ASSERT_EQ(r.outcome.code, 0) << r.log();
    for (int i = 1; i <= r.m().ctl.MaxI; ++i)
      for (int j = 1; j <= r.m().ctl.MaxJ; ++j) {
        const double bed = r.m().Zgrid(i, j, 1);
        const double expected = c.source == 42 ? c.value : bed - (c.source == 41 ? c.value : 10.0);
        ASSERT_DOUBLE_EQ(r.m().BedIJ(3, i, j), expected) << i << " " << j;
      }
  }
}

TEST(GridCompletion, F375ThinsTheErodibleLayerTowardsTheBanksOfBlockOne) {
  // The grid lines i of the channel, leaning in x ("koordina" gives them),
  // set the width of the thinning: the x distance of two points along j.
  ReadBack r([](ControlVars& ctl, Model& box, Files& files) {
    ctl.WaterLevelSource = 375;
    ctl.WaterLevelF41 = 1.0;
    std::string text;
    forGridPoints([&](int i, int j) {
      appendf(text, "%d %d %lf %lf %lf %lf\n", i, j, (i - 1) + 0.5 * (j - 1), box.Ygrid(i, j), box.Zgrid(i, j, 1), 1.0);
    });
    files = {{"koordina", text}};
  });
  ASSERT_EQ(r.outcome.code, 0) << r.log();
  const Model& m = r.m();
  const Block& b = m.grid.blocks[1];
  const double dx = std::abs(m.Xgrid(1, m.ctl.MaxJ / 2 - 1) - m.Xgrid(1, m.ctl.MaxJ / 2));
  ASSERT_GT(dx, 0.0);
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) {
      const int fromBank = std::min(b.jend - j, j + 1 - b.jstart);
      const double depth = std::min(1.0, 0.2 * std::sqrt(2.0) * dx * fromBank);
      EXPECT_DOUBLE_EQ(m.BedIJ(3, i, j), m.Zgrid(i, j, 1) - depth) << i << " " << j;
    }
}

// "koomin" records of every grid point, a level 1.5 m under the bed; the
// point (3, 2) gets the level `at32`, and the point (4, 3) is moved by dx.
std::string koomin(const Model& m, double at32, double dx = 0.0) {
  std::string text;
  forGridPoints([&](int i, int j) {
    const double level = i == 3 && j == 2 ? at32 : m.Zgrid(i, j, 1) - 1.5;
    appendf(text, "%d %d %lf %lf %lf\n", i, j, m.Xgrid(i, j) + (i == 4 && j == 3 ? dx : 0.0), m.Ygrid(i, j), level);
  });
  return text;
}

TEST(GridCompletion, KoominLevelsAboveTheBedAreLoweredUnlessF249) {
  for (int f249 : {0, 1}) {
    SCOPED_TRACE("F 249 " + std::to_string(f249));
    ReadBack r([&](ControlVars& ctl, Model& box, Files& files) {
      ctl.F249Option = f249;
      files = {{"koomin", koomin(box, 99.0)}};
    });
    ASSERT_EQ(r.outcome.code, 0) << r.log();
    const Model& m = r.m();
    forGridPoints([&](int i, int j) {
      const double bed = m.Zgrid(i, j, 1);
      const double expected = i == 3 && j == 2 ? (f249 == 0 ? bed : 99.0) : bed - 1.5;
      EXPECT_NEAR(m.BedIJ(3, i, j), expected, 1e-6) << i << " " << j;
    });
    const std::string log = r.log();
    EXPECT_NE(log.find("Warning, koomin levels above koordina levels at grid line intersection (3,2).\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Lowering koomin level from 99.000000 m. to ") != std::string::npos, f249 == 0) << log;
  }
}

TEST(GridCompletion, KoominPointOffTheGridStoresNothing) {
  ReadBack r([](ControlVars&, Model& box, Files& files) { files = {{"koomin", koomin(box, 0.0, 0.02)}}; });
  EXPECT_FALSE(r.outcome.exited);
  EXPECT_EQ(r.outcome.code, -58);
  const Model& m = r.m();
  char expected[300];
  std::snprintf(
      expected, sizeof expected,
      "Error in koomin file for point (4,3)\nX-values: grid: %lf, koomin: %lf\nY-values: grid: %lf, koomin: %lf\n",
      m.Xgrid(4, 3), m.Xgrid(4, 3) + 0.02, m.Ygrid(4, 3), m.Ygrid(4, 3));
  EXPECT_NE(r.log().find(expected), std::string::npos) << r.log();
  forGridPoints([&](int i, int j) { EXPECT_EQ(m.BedIJ(3, i, j), 0.0) << i << " " << j; });
}

TEST(GridCompletion, KoominIndexBeyondG1EndsTheRun) {
  // A koomin written by the program ("koomin.bed") reaches i = MaxI - 1.
  ReadBack r([](ControlVars& ctl, Model& box, Files& files) {
    files = {{"koomin", koomin(box, 0.0) + cformat("%d 2 0.0 0.0 0.0\n", ctl.MaxI - 1)}};
  });
  EXPECT_TRUE(r.outcome.exited);
  EXPECT_EQ(r.outcome.code, -1);
  EXPECT_NE(r.log().find(cformat("Error reading koomin file.\nOne of the indexes (%d,2) in the koomin file is larger\n"
                                 "than the G 1 data set values in the control file\n\n",
                                 r.m().ctl.MaxI - 1)),
            std::string::npos)
      << r.log();
}

// A level file that gives no level (0 bytes, or blank lines only) would
// leave the non-erodible bed as it was: the run stops with 1, naming it.
TEST(GridCompletion, AnEmptyKoominOrKoominkEndsTheRun) {
  for (const char* name : {"koomin", "koomink"})
    for (const char* text : {"", "\n  \n"}) {
      SCOPED_TRACE(std::string(name) + " of " + std::to_string(std::string(text).size()) + " bytes");
      ReadBack r([&](ControlVars&, Model&, Files& files) { files = {{name, text}}; });
      EXPECT_TRUE(r.outcome.exited);
      EXPECT_EQ(r.outcome.code, 1);
      EXPECT_NE(r.log().find(cformat("Error: no record can be read from %s; the file holds no record\n", name)),
                std::string::npos)
          << r.log();
    }
}

TEST(GridCompletion, KoominkIsCheckedAgainstTheExtentOfTheGrid) {
  // The channel is 10 m long: the tolerance is 1e-5 of that.
  for (double dx : {5e-5, 1.5e-4}) {
    SCOPED_TRACE("moved by " + std::to_string(dx));
    ReadBack r([&](ControlVars&, Model& box, Files& files) {
      std::string text;
      forGridPoints([&](int i, int j) {
        appendf(text, "%d %d %lf %lf %lf 0\n", i, j, box.Xgrid(i, j) + (i == 2 && j == 2 ? dx : 0.0), box.Ygrid(i, j),
                box.Zgrid(i, j, 1) - 0.5);
      });
      text += "-1 3 0 0 0 0\n40 3 0 0 0 0\n";  // skipped: outside the grid
      files = {{"koomink", text}, {"koomin", "1 1 0 0 0\n"}};
    });
    if (dx < 1e-4) {
      ASSERT_EQ(r.outcome.code, 0) << r.log();
      EXPECT_NEAR(r.m().BedIJ(3, 2, 2), r.m().Zgrid(2, 2, 1) - 0.5, 1e-6);
    } else {
      EXPECT_EQ(r.outcome.code, -58);
      EXPECT_NE(r.log().find("Error in koomink file for point (2,2)\n"), std::string::npos) << r.log();
    }
  }
}

TEST(GridCompletion, KoordinaGivesNewLevelsAndAdvice) {
  ReadBack r([](ControlVars&, Model& box, Files& files) {
    std::string text;
    forGridPoints([&](int i, int j) {
      appendf(text, "%d %d %lf %lf %lf %lf\n", i, j, box.Xgrid(i, j), box.Ygrid(i, j), box.Zgrid(i, j, 1), 1.75);
    });
    text += "99 2 0 0 0 0\n";   // beyond the grid: skipped
    text += "2 2 1 1 nan 1\n";  // no number: the file ends here
    text += "3 3 0 0 0 0\n";
    files = {{"koordina", text}};
  });
  ASSERT_EQ(r.outcome.code, 0) << r.log();
  const Model& m = r.m();
  forGridPoints([&](int i, int j) {
    EXPECT_DOUBLE_EQ(m.Zgrid(i, j, m.ctl.MaxK), 1.75);
    EXPECT_DOUBLE_EQ(m.Zgrid(i, j, m.ctl.MaxK + 1), 1.75);
    EXPECT_DOUBLE_EQ(m.BedIJ(0, i, j), m.Zgrid(i, j, 1));
  });
  EXPECT_NE(m.Xgrid(3, 3), 0.0);
  const std::string log = r.log();
  EXPECT_NE(log.find("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n"
                     "you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n"
                     "correct initially.\n\n\n"),
            std::string::npos);
  EXPECT_NE(log.find("record 22 of the 'koordina' file holds a value that is not a number"), std::string::npos) << log;
}

TEST(GridCompletion, BedAnglesFromTheBedangleFile) {
  ReadBack r([](ControlVars& ctl, Model&, Files& files) {
    ctl.BedAngleMode = 1;
    ctl.ReposeAngle = 0.65;
    files = {{"bedangle", "3 2 45 30 0.5 20\n0 2 10 10 10 10\n7 3 10 10 10 10\n2 4 10 10 10 10\n"}};
  });
  ASSERT_EQ(r.outcome.code, 0) << r.log();
  const Model& m = r.m();
  auto column = [&](int i, int j) { return m.Cbedcell[bottomCell(m, i, j)]; };
  const int b = column(3, 2);
  ASSERT_GT(b, 0);
  const double c = 0.01745277777777778;
  EXPECT_DOUBLE_EQ(m.BShieldsUp[b], 1.0 / std::tan(45 * c));
  EXPECT_DOUBLE_EQ(m.BSandslide[b], 1.0 / std::tan(30 * c));
  EXPECT_DOUBLE_EQ(m.BLimiter[b], 0.5);
  EXPECT_DOUBLE_EQ(m.BShieldsDown[b], std::tan(20 * c));
  // The others keep the F 109 values and the angle of repose.
  const int other = column(4, 3);
  EXPECT_DOUBLE_EQ(m.BShieldsUp[other], m.ctl.BedSlopeParams[0]);
  EXPECT_DOUBLE_EQ(m.BShieldsDown[other], 0.65);
  // i = 0 and i = MaxI are not applied and not counted (MaxI is 7 here).
  ASSERT_EQ(m.ctl.MaxI, 7);
  EXPECT_NE(r.log().find("Have read 2 bed angle data sets bedangle file\n"), std::string::npos) << r.log();
  EXPECT_EQ(m.ctl.BedAngleMode, 2);
}

TEST(GridCompletion, PartitionSeamPointsAreFixedOnce) {
  ReadBack r([](ControlVars& ctl, Model& box, Files&) {
    ctl.MpiBlocks = 2;
    box.ctl.MpiBlocks = 2;  // the writer names the file "unstruc.mpi2"
    ctl.NoMovePoints = 1;
    ctl.NoMovePointI[1] = 1;
    ctl.NoMovePointJ[1] = 3;
  });
  // The reader reads the partition's own file.
  r.reader->dir.write("unstruc.mpi2", r.box.dir.read("unstruc.mpi2"));
  ASSERT_EQ(r.reader->read().code, 0) << r.log();
  const ControlVars& c = r.m().ctl;
  const Block& b = r.m().grid.blocks[1];
  const int lines = b.jend - b.jstart + 1;
  ASSERT_EQ(c.NoMovePoints, 2 * lines);  // the point given before is not added again
  std::set<std::pair<int, int>> points;
  for (int n = 1; n <= c.NoMovePoints; ++n) points.insert({c.NoMovePointI[n], c.NoMovePointJ[n]});
  for (int i : {b.istart - 1, b.istart})
    for (int j = b.jstart; j <= b.jend; ++j) EXPECT_TRUE(points.count({i, j})) << i << " " << j;
}

TEST(GridCompletion, TimeSeriesEntriesKeepTheirColumnAndHeight) {
  ReadBack r([](ControlVars& ctl, Model& box, Files&) {
    // The top cell of column (3, 4) and a cell that is none.
    int top = bottomCell(box, 3, 4);
    while (box.Ccellt[top] > 0) top = box.Ccellt[top];
    ctl.NoTimeoRequests = 1;
    ctl.TimeoRequest[0].count = 2;
    ctl.TimeoRequest[0].col1[0] = top;
    ctl.TimeoRequest[0].col1[1] = 100000;
  });
  ASSERT_EQ(r.outcome.code, 0) << r.log();
  const TimeoOutputRequest& q = r.m().ctl.TimeoRequest[0];
  EXPECT_EQ(q.col2[0], 3);
  EXPECT_EQ(q.col3[0], 4);
  EXPECT_EQ(q.col4[0], Channel.cellsPerColumn - 1);
  EXPECT_EQ(q.col2[1], 0);
  EXPECT_EQ(q.col4[1], 0);
}

// An old-format file (version 2): grid points with no cells around them
// take the mean of their four neighbours when G 13 blocks an area; the
// plain grid points keep their place.
TEST(GridCompletion, EmptyGridPointsOfAnOldFileAreSmoothedWithOutblocking) {
  test::BoxChannelShape shape;
  shape.columnsX = 6;
  shape.columnsY = 4;
  shape.cellsPerColumn = 1;
  for (int g13 : {0, 1}) {
    SCOPED_TRACE("G 13 records: " + std::to_string(g13));
    test::BoxChannel box(shape);
    box.m.ctl.F297Option = 2;
    ASSERT_EQ(writeUnstruc(box.m), 0);
    // Columns (4..5, 3..4) lose their cells in the column rows of the file.
    std::vector<std::string> l = test::lines(box.dir.read("unstruc"));
    const int MaxI = box.m.ctl.MaxI;
    const size_t firstRow = l.size() - (MaxI + 1);
    for (int i : {4, 5}) {
      std::istringstream in(l[firstRow + i - 1]);
      std::vector<int> v;
      for (int x; in >> x;) v.push_back(x);
      v[3 - 1] = v[4 - 1] = 0;
      std::string row;
      for (int x : v) appendf(row, " %d", x);
      l[firstRow + i - 1] = row;
    }
    ControlVars ctl = box.m.ctl;
    ctl.NoOutblocked = g13;
    ctl.Outblocked[1] =
        OutblockedRec{.type = 0, .istart = 4, .iend = 5, .jstart = 3, .jend = 4, .kstart = 2, .kend = 2};
    test::ReadingCase r(ctl);
    r.dir.write("unstruc", test::joinLines(l));
    ASSERT_EQ(r.read().code, 0) << r.m.log.contents();
    // Grid point (4, 3) is a corner of those four columns only.
    EXPECT_DOUBLE_EQ(r.m.Xgrid(4, 3), g13 ? box.m.Xgrid(4, 3) : 0.0);
    EXPECT_DOUBLE_EQ(r.m.Ygrid(4, 3), g13 ? box.m.Ygrid(4, 3) : 0.0);
    EXPECT_EQ(r.m.OutblockedIJ(5, 4), g13);
    EXPECT_DOUBLE_EQ(r.m.Xgrid(3, 3), box.m.Xgrid(3, 3));
  }
}

}  // namespace
}  // namespace nivra
