// The small point files of the window's commands and of run letter K on box
// channels: roughness from bed points lying a known distance off a flat
// bed, read back by the roughness reader; "geodata.new" read back by the
// bed-point reader; "bedrough.t"; "VorkePkt.dat" as the dispatcher writes
// it; the records and limits of "verify".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/bed.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;

// Three columns of 2 m x 1 m along x over a flat bed at 0: column a = 1..3
// (grid line i = a + 1) spans x = 2 (a - 1) .. 2 a, y = 0 .. 1.
test::BoxChannelShape threeColumns() { return test::boxShape(3, 1, 2, 2.0, 1.0, 1.0); }

// Three bed points inside column a at `offset` above, below and above the bed.
std::string columnPoints(int a, double offset) {
  char b[200];
  const double x = 2.0 * (a - 1);
  // The points stand at a quarter, half and three quarters of the column's length, off its side
  // walls, so they belong to this column alone. The signs alternate: for an offset of 0.05 the
  // plain mean would be about 0.017, while the distance from the bed is 0.05 at each point, which
  // is the roughness the test expects.
  std::snprintf(b, sizeof b, "E %g 0.3 %g\nE %g 0.5 %g\nE %g 0.7 %g\n", x + 0.5, offset, x + 1.0, -offset, x + 1.5, offset);
  return b;
}

// Parses lines of the form "B i j value" and returns the values in file order. The checks are
// EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<double> roughnessRecords(const std::string& text) {
  std::vector<double> r;
  for (const std::string& line : test::lines(text)) {
    int i, j;
    double v;
    EXPECT_EQ(std::sscanf(line.c_str(), "B %d %d %lf", &i, &j, &v), 3) << line;
    // The count of values read so far gives the column due next, so the records must come as i =
    // 2, 3, 4 without a gap or a repeat.
    EXPECT_EQ(i, static_cast<int>(r.size()) + 2);
    EXPECT_EQ(j, 2);
    r.push_back(v);
  }
  return r;
}

// Each case goes the whole way round: bed points to "geodata", roughness to "bedrough.new", and
// that file back into the model through the roughness reader.
TEST(BedroughNew, RoughnessIsTheScatterOfTheBedPoints) {
  struct Case {
    const char* what;
    double offset[3];  // per column, negative: no points
    double factor;
    std::vector<double> expected;  // negative: between its neighbours
  } cases[] = {
      {"5 cm everywhere", {0.05, 0.05, 0.05}, 1.0, {0.05, 0.05, 0.05}},
      {"F 295 = 2 doubles it", {0.05, 0.05, 0.05}, 2.0, {0.1, 0.1, 0.1}},
      {"a column without points", {0.05, -1, 0.15}, 1.0, {0.05, -1, 0.15}},
  };
  for (const Case& k : cases) {
    BoxChannel r(threeColumns());
    Model& m = r.m;
    std::string geodata;
    for (int a = 1; a <= 3; ++a)
      if (k.offset[a - 1] >= 0) geodata += columnPoints(a, k.offset[a - 1]);
    r.dir.write("geodata", geodata + "Z 0 0 0\n");
    m.ctl.F295Value = k.factor;
    // The address is kept to show that the writer leaves the model's Cf pointing at the same array
    // as before the call.
    double* const Cf = m.Cf;
    EXPECT_EQ(writeBedroughNew(m), 1) << k.what;
    EXPECT_EQ(m.Cf, Cf) << k.what;
    const std::vector<double> got = roughnessRecords(r.dir.read("bedrough.new"));
    ASSERT_EQ(got.size(), 3u) << k.what;
    // A negative expectation may stand in the middle column only, because the check then reads
    // both neighbours: with 0.05 and 0.15 beside it, the value must lie between about 0.051 and
    // 0.149.
    for (size_t a = 0; a < 3; ++a) {
      if (k.expected[a] >= 0)
        EXPECT_NEAR(got[a], k.expected[a], 1e-6) << k.what << " column " << a + 1;
      else
        EXPECT_TRUE(got[a] > got[a - 1] + 1e-3 && got[a] < got[a + 1] - 1e-3) << k.what << ": " << got[a];
    }
    // read back under the name the roughness reader takes
    std::filesystem::rename(r.dir / "bedrough.new", r.dir / "bedrough");
    // Overwritten with an impossible roughness first, so that a match afterwards can come only
    // from the file and not from values left by the writer.
    m.RoughnessIJ(2, 2) = m.RoughnessIJ(3, 2) = m.RoughnessIJ(4, 2) = -1.0;
    readBedrough(m);
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(m.RoughnessIJ(i, 2), got[static_cast<size_t>(i - 2)], 1e-9) << k.what;
  }
}

TEST(BedroughNew, WithoutBedPointsOrWithoutItsFile) {
  BoxChannel r(threeColumns());
  double* const Cf = r.m.Cf;
  EXPECT_EQ(writeBedroughNew(r.m), 0);  // no "geodata" at all
  EXPECT_FALSE(r.dir.exists("bedrough.new"));
  r.dir.write("geodata", columnPoints(1, 0.05) + "Z 0 0 0\n");
  // A directory under the output's name makes opening the file for writing fail. The same device
  // serves the other failure tests below.
  std::filesystem::create_directory(r.dir / "bedrough.new");
  EXPECT_EQ(test::exitCode([&] { writeBedroughNew(r.m); }), -3);
  EXPECT_EQ(r.m.WarningText.get(), "cannot write file 'bedrough.new' ");
  // Cf must be back at its own array on the failing path too.
  EXPECT_EQ(r.m.Cf, Cf);
  EXPECT_NEAR(r.m.Croughness[bottomCell(r.m, 2, 2)], 0.05, 1e-9);  // computed and kept
}

// Eight bed points, the fourth deleted, with the S window.
struct LoadedPoints : BoxChannel {
  // Point p lies at (p + 0.5, 2p, -p), so a mixed-up index or coordinate shows. These values
  // survive the six decimals of std::to_string exactly, which lets the tests compare them as
  // doubles.
  LoadedPoints() : BoxChannel(threeColumns()) {
    std::string text = "S 0 0 10 10\n";
    for (int p = 0; p < 8; ++p) text += "E " + std::to_string(p + 0.5) + " " + std::to_string(2.0 * p) + " " + std::to_string(-p) + "\n";
    dir.write("geodata", text + "Z 0 0 0\n");
    EXPECT_EQ(readGeodata(m), 0.0);
    m.geo.GeodataFlag[3] = 1;
    m.geo.ShowGeodata = 1;
  }
};

// The interval counts positions in the loaded list, deleted points included: interval 3 picks 0, 3
// and 6, and 3 drops out as deleted. Counting only the remaining points would give 0, 4 and 7.
// With scaling on, both the interval and the deletion mark are ignored.
TEST(GeodataNew, EveryNthPointKeptOrEveryPointScaled) {
  struct Case {
    const char* what;
    int interval;
    bool scaled;
    std::vector<int> points;  // written, from 0
  } cases[] = {
      {"F 356 = 3", 3, false, {0, 6}},  // the fourth is deleted
      {"F 356 = 1", 1, false, {0, 1, 2, 4, 5, 6, 7}},
      {"F 356 = 0 taken as 1", 0, false, {0, 1, 2, 4, 5, 6, 7}},
      {"F 363 scales every point", 3, true, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& k : cases) {
    LoadedPoints r;
    Model& m = r.m;
    m.ctl.GeodataWriteInterval = k.interval;
    // The first factor applies to x and the second to y, while z stays: point 1 goes from (1.5, 2,
    // -1) to (1500, 20, -1).
    if (k.scaled) m.ctl.F363Given = 1, m.ctl.F363Value1 = 1000.0, m.ctl.F363Value2 = 10.0;
    writeGeodataNew(m);
    const std::vector<std::string> l = test::lines(r.dir.read("geodata.new"));
    // Two lines more than the points: the S window in front and the closing Z.
    ASSERT_EQ(l.size(), k.points.size() + 2) << k.what;
    EXPECT_EQ(l.front(), "S 0.000000 0.000000 10.000000 10.000000") << k.what;
    EXPECT_EQ(l.back(), "Z 0.0 0.0 0.0 ") << k.what;
    // Replaces the eight-point input, so the reload below must bring the point count down to what
    // was written.
    std::filesystem::rename(r.dir / "geodata.new", r.dir / "geodata");
    ASSERT_EQ(readGeodata(m), 0.0);
    ASSERT_EQ(m.geo.NoGeodataPoints, static_cast<int>(k.points.size())) << k.what;
    for (size_t n = 0; n < k.points.size(); ++n) {
      const int p = k.points[n];
      EXPECT_DOUBLE_EQ(m.geo.GeodataX[n], (p + 0.5) * (k.scaled ? 1000.0 : 1.0)) << k.what;
      EXPECT_DOUBLE_EQ(m.geo.GeodataY[n], 2.0 * p * (k.scaled ? 10.0 : 1.0)) << k.what;
      EXPECT_DOUBLE_EQ(m.geo.GeodataZ[n], -p) << k.what;
    }
    EXPECT_EQ(m.geo.GeodataSFlag, 1);
  }
}

TEST(GeodataNew, NotLoadedOrUnwritableSaysSoAndGoesOn) {
  BoxChannel r(threeColumns());
  writeGeodataNew(r.m);
  EXPECT_EQ(r.m.WarningText.get(), "Have not read 'geodata' file");
  EXPECT_FALSE(r.dir.exists("geodata.new"));
  // Here the points are loaded, so the writer gets as far as opening its file. Neither call is
  // wrapped in an exit check, since both are expected to return after the warning.
  LoadedPoints l;
  std::filesystem::create_directory(l.dir / "geodata.new");
  writeGeodataNew(l.m);
  EXPECT_EQ(l.m.WarningText.get(), "Could not open 'geodata.new' file");
}

TEST(BedroughT, ColumnsWithRoughnessOnly) {
  BoxChannel r(threeColumns());
  Model& m = r.m;
  // Where the roughness array is not allocated, the writer must leave no file. The array is then
  // allocated here for the rest of the test.
  if (m.Broughness.null()) {
    writeBedroughT(m);
    EXPECT_FALSE(r.dir.exists("bedrough.t"));
    ASSERT_TRUE(m.Broughness.allocate(static_cast<long long>(m.Cbedcell.size())));
  }
  const double values[3] = {0.02, 0.0, 0.3};
  // The array is indexed by bed cell, reached from the column through its bottom cell.
  for (int i = 2; i <= 4; ++i) m.Broughness[static_cast<size_t>(m.Cbedcell[bottomCell(m, i, 2)])] = values[i - 2];
  writeBedroughT(m);
  // The middle column has roughness zero and gets no line.
  EXPECT_EQ(r.dir.read("bedrough.t"), "B 2 2 0.020000\nB 4 2 0.300000\n");
  std::filesystem::remove(r.dir / "bedrough.t");
  std::filesystem::create_directory(r.dir / "bedrough.t");
  EXPECT_EQ(test::exitCode([&] { writeBedroughT(m); }), -4);
  EXPECT_EQ(m.WarningText.get(), "cannot write file 'bedrough.t' ");
}

TEST(VorkePkt, TheDispatchersCellPointLinesUnderAFixedName) {
  BoxChannel r(threeColumns());
  test::fillDistinctValues(r.m);
  ASSERT_EQ(writeCellPoints(r.m), 0);
  const std::string dispatched = r.dir.read("VorkePkt.dat");
  EXPECT_EQ(test::lines(dispatched).size(), static_cast<size_t>(r.m.grid.NoCells));
  // Removed so that the next read cannot pick up the dispatcher's own file.
  std::filesystem::remove(r.dir / "VorkePkt.dat");
  r.m.ctl.ResultInterval = 5;  // numbers the dispatcher's file, not this one
  writeVorkePkt(r.m);
  EXPECT_EQ(r.dir.read("VorkePkt.dat"), dispatched);
  std::filesystem::remove(r.dir / "VorkePkt.dat");
  std::filesystem::create_directory(r.dir / "VorkePkt.dat");
  EXPECT_EQ(test::exitCode([&] { writeVorkePkt(r.m); }), -4);
  EXPECT_EQ(r.m.WarningText.get(), "cannot write file 'VorkePkt.dat' ");
}

// The returned table lives inside the channel's model: it is valid only as long as r, and a later
// read changes it.
const VerifyTable& verifyOf(BoxChannel& r, const std::string& text) {
  auto file = TextFile::fromText(text);
  readVerifyText(r.m, *file);
  return r.m.pointFiles.verify;
}

// Each profile line gives way with its third value to the next line's
// first; values past position 39 are dropped.
TEST(ReadVerify, ProfilesAndPairs) {
  BoxChannel r(threeColumns());
  std::string longProfile = "P 5 6 25\n";
  for (int k = 0; k < 25; ++k) longProfile += std::to_string(k) + " " + std::to_string(100 + k) + " " + std::to_string(200 + k) + "\n";
  // The leading word "profiles" is passed over and makes no record.
  const VerifyTable& t = verifyOf(r, "profiles\nP 1 2 2\n10 11 12\n20 21 22\nQ 3 4 0.5 0.7\n" + longProfile);
  ASSERT_EQ(t.NoVerify(), 3);
  EXPECT_EQ(t.VerifyLoaded, 1);
  const auto& p = t.records[0];
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_EQ(p.lines, 2);
  // Line n starts at position 2n: 10 11 12 fill 0 to 2, then 20 21 22 fill 2 to 4, and 20 replaces
  // 12.
  EXPECT_EQ(std::vector<double>(p.VerifyProfile.begin(), p.VerifyProfile.begin() + 6), (std::vector<double>{10, 11, 20, 21, 22, 0}));
  EXPECT_EQ(t.records[1].x, 3.0);
  EXPECT_EQ(t.records[1].VerifyProfile[0], 0.5);
  EXPECT_EQ(t.records[1].VerifyProfile[1], 0.7);
  const auto& l = t.records[2];
  EXPECT_EQ(l.VerifyProfile[38], 19.0);   // line 19: 19 at 38, 119 at 39
  EXPECT_EQ(l.VerifyProfile[39], 119.0);
}

// The good Q record after each fault must not appear in the count, which shows that reading stops
// there instead of skipping ahead. A profile that breaks off halfway is dropped whole.
TEST(ReadVerify, AFaultyRecordEndsTheReadingAndKeepsTheRecordsBefore) {
  struct Case {
    const char* what;
    std::string text;
    int kept;
  } cases[] = {
      {"40 profile lines", "Q 1 1 1 1\nP 2 2 1\n1 2 3\nP 3 3 40\n1 2 3\nQ 4 4 4 4\n", 2},
      {"no profile lines", "Q 1 1 1 1\nP 3 3 0\nQ 4 4 4 4\n", 1},
      {"a missing number", "Q 1 1 1 1\nP 3 3 2\n1 2 3\n4 5\nQ 4 4 4 4\n", 1},
      {"a Q without its values", "Q 1 1 1 1\nQ 1 x\nQ 4 4 4 4\n", 1},
      {"at most 2000 records", [] {
         std::string s;
         // The records follow each other on one line, so the reader must go by values and not by
         // lines.
         for (int k = 0; k < 2100; ++k) s += "Q 1 2 3 4 ";
         return s;
       }(), 2000},
  };
  for (const Case& k : cases) {
    BoxChannel r(threeColumns());
    EXPECT_EQ(verifyOf(r, k.text).NoVerify(), k.kept) << k.what;
  }
  BoxChannel r(threeColumns());
  // One record is loaded first, so the zeros below show that a missing file clears the earlier
  // table.
  verifyOf(r, "Q 1 1 1 1\n");
  readVerifyFile(r.m);  // there is no "verify"
  EXPECT_EQ(r.m.pointFiles.verify.NoVerify(), 0);
  EXPECT_EQ(r.m.pointFiles.verify.VerifyLoaded, 0);
}

}  // namespace
}  // namespace nivra
