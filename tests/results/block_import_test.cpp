// Surface-grid partitions of block 1 and the blocks the Blocks menu brings
// in from surface-grid files: where the partitions divide block 1 and that
// neighbours share their two seam lines; that an imported file gives back
// its grid points beside the last block; the nested header modes with the
// placement and the outblocked areas; the partition seam of Add block; and
// the files refused before anything changes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::exitCodeOf;

// G 1 of 30 x 20 grid lines and 4 levels.
constexpr int TestMaxI = 30, TestMaxJ = 20, TestMaxK = 4;

struct ImportCase : test::SizedModel {
  ImportCase() : SizedModel({.maxI = TestMaxI, .maxJ = TestMaxJ, .maxK = TestMaxK}, test::Arrays::Structured) {}
  // Every grid point, levels 1 and MaxK, flattened.
  std::vector<double> grid() const {
    std::vector<double> v;
    for (int i = 0; i <= TestMaxI + 1; ++i)
      for (int j = 0; j <= TestMaxJ + 1; ++j)
        for (double x : {m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1), m.Zgrid(i, j, TestMaxK)}) v.push_back(x);
    return v;
  }
};

// Values that tell grid points apart.
double xOf(int i, int j) { return 10.0 * i + 0.125 * j; }
double yOf(int i, int j) { return 5.0 * j - 0.25 * i; }
double bedOf(int i, int j) { return -0.5 * i - 0.0625 * j; }
double surfOf(int i, int j) { return 3.0 + 0.03125 * i * j; }

// A surface-grid file of grid points 1..ni by 1..nj (i outer).
std::string koosurfText(int ni, int nj) {
  std::string s;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) appendf(s, "%d %d %lf %lf %lf %lf\n", i, j, xOf(i, j), yOf(i, j), bedOf(i, j), surfOf(i, j));
  return s;
}

// Block 1 with columns i = 2..21, j = 2..4 and its grid points filled.
void blockOne(Model& m) {
  m.grid.NoBlocks = 1;
  Block& b = m.grid.blocks[1];
  b.istart = 2, b.iend = 21, b.jstart = 2, b.jend = 4;
  for (int i = 1; i <= 21; ++i)
    for (int j = 1; j <= 4; ++j) {
      m.Xgrid(i, j) = xOf(i, j);
      m.Ygrid(i, j) = yOf(i, j);
      m.Zgrid(i, j, 1) = bedOf(i, j);
      m.Zgrid(i, j, TestMaxK) = surfOf(i, j);
    }
}

// The records of a partition file by local i: the rest of each line.
std::map<int, std::vector<std::string>> recordsByI(const std::string& text) {
  std::map<int, std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    rows[std::stoi(line.substr(0, blank))].push_back(line.substr(blank + 1));
  }
  return rows;
}

// ---- partitions ----

TEST(KoosurfPartitions, TwoEqualPartsShareTheirTwoSeamLines) {
  ImportCase c;
  blockOne(c.m);
  c.m.ctl.MpiBlocks = 2;
  ASSERT_EQ(writeKoosurfMpi(c.m), 0) << c.log();
  // w = 19 / 2 = 9: bounds 2, 10, 21; grid lines 1..10 and 9..21.
  const auto first = recordsByI(c.dir.read("koosurf.mpi1"));
  const auto second = recordsByI(c.dir.read("koosurf.mpi2"));
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first.begin()->first, 1);
  EXPECT_EQ(first.rbegin()->first, 10);
  ASSERT_EQ(second.size(), 13u);
  EXPECT_EQ(second.begin()->first, 1);
  EXPECT_EQ(second.rbegin()->first, 13);
  for (const auto& [i, rows] : first) EXPECT_EQ(rows.size(), 4u) << i;  // j = 1..4
  // The last two lines of the first are the first two of the second.
  EXPECT_EQ(first.at(9), second.at(1));
  EXPECT_EQ(first.at(10), second.at(2));
  EXPECT_EQ(second.at(13).front(), cformat("1 %lf %lf %lf %lf", xOf(21, 1), yOf(21, 1), bedOf(21, 1), surfOf(21, 1)));
  EXPECT_FALSE(c.dir.exists("koosurf.mpi3"));
}

// Run letter A after Y: the koosurf of 21 x 4 grid points read as block 1
// (columns i = 2..21) comes out as the two partition files.
TEST(KoosurfPartitions, RunLetterAWritesThePartitionsOfTheBlockRead) {
  test::CaseDir dir;
  auto model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  wireServices(m);
  dir.write("control", "G 1 30 20 4 1\nF 308 2\nF 2 YA\n");
  dir.write("koosurf", koosurfText(21, 4));
  EXPECT_EQ(exitCodeOf([&] { initialRun(m); }), 0) << m.log.contents();
  ASSERT_EQ(m.grid.blocks[1].iend, 21);
  const auto first = recordsByI(dir.read("koosurf.mpi1"));
  const auto second = recordsByI(dir.read("koosurf.mpi2"));
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(second.size(), 13u);
  EXPECT_EQ(first.at(10), second.at(2));
  EXPECT_EQ(second.at(1).front(), cformat("1 %lf %lf %lf %lf", xOf(9, 1), yOf(9, 1), bedOf(9, 1), surfOf(9, 1)));
}

// Each partition file imported as a block gives back the grid points it holds.
TEST(KoosurfPartitions, EachFileImportsBackItsGridPoints) {
  ImportCase source;
  blockOne(source.m);
  source.m.ctl.MpiBlocks = 2;
  ASSERT_EQ(writeKoosurfMpi(source.m), 0);
  const struct {
    int p, firstI, lines;
  } parts[] = {{1, 1, 10}, {2, 9, 13}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.p);
    ImportCase c;
    c.m.ctl.MpiBlocks = part.p;  // reads "koosurf.mpiP"
    const std::string name = "koosurf.mpi" + std::to_string(part.p);
    c.dir.write(name, source.dir.read(name));
    ASSERT_EQ(addBlockFromKoosurf(c.m), 1) << c.log();
    const Block& b = c.m.grid.blocks[1];
    EXPECT_EQ(b.iend, part.lines);
    EXPECT_EQ(b.jend, 4);
    EXPECT_EQ(c.m.view.SelectedBlock, 1);
    for (int l = 1; l <= part.lines; ++l)
      for (int j = 1; j <= 4; ++j) {
        const int i = part.firstI + l - 1;
        EXPECT_EQ(c.m.Xgrid(l, j), xOf(i, j));
        EXPECT_EQ(c.m.Ygrid(l, j), yOf(i, j));
        EXPECT_EQ(c.m.Zgrid(l, j, 1), bedOf(i, j));
        EXPECT_EQ(c.m.Zgrid(l, j, TestMaxK), surfOf(i, j));
      }
  }
}

TEST(KoosurfPartitions, G27BoundsAndRefusedDivisions) {
  struct Division {
    const char* name;
    int parts;
    std::vector<int> g27;  // empty: no G 27
    int code;              // exit code, 0 when written
    std::vector<int> lines;  // grid lines per partition file
  } cases[] = {
      {"G 27 of three", 3, {8, 15, 21}, 0, {8, 9, 8}},
      {"G 27 with an empty middle part", 3, {8, 8, 21}, 0, {8, 2, 15}},
      {"one partition", 1, {}, 0, {21}},
      {"G 27 falling", 3, {15, 8, 21}, 1, {}},
      {"G 27 beyond block 1", 2, {25, 21}, 1, {}},
      {"more parts than columns", 25, {}, 1, {}},
      {"no partitions", 0, {}, -123, {}},
  };
  for (const Division& d : cases) {
    SCOPED_TRACE(d.name);
    ImportCase c;
    blockOne(c.m);
    c.m.ctl.MpiBlocks = d.parts;
    for (size_t p = 0; p < d.g27.size(); ++p) c.m.ctl.divisionMPI[p + 1] = d.g27[p];
    EXPECT_EQ(exitCodeOf([&] { EXPECT_EQ(writeKoosurfMpi(c.m), 0); }), d.code) << c.log();
    for (size_t p = 0; p < d.lines.size(); ++p)
      EXPECT_EQ(recordsByI(c.dir.read("koosurf.mpi" + std::to_string(p + 1))).size(), static_cast<size_t>(d.lines[p]));
    if (d.code != 0) { EXPECT_FALSE(c.dir.exists("koosurf.mpi1")); }
  }
  ImportCase c;
  c.m.ctl.MpiBlocks = 0;
  EXPECT_EQ(exitCodeOf([&] { writeKoosurfMpi(c.m); }), -123);
  EXPECT_NE(c.log().find("Error writing MPI koosurf files, 0 MPI blocks specified\n\n"), std::string::npos);
}

// The partitions are one writing: a file that cannot be put in place
// leaves every partition file as it was, the first of an earlier division
// too, and none is made.
TEST(KoosurfPartitions, PartitionFileThatCannotBeWrittenEndsTheRun) {
  ImportCase c;
  blockOne(c.m);
  c.m.ctl.MpiBlocks = 3;
  c.dir.write("koosurf.mpi1", "of an earlier division\n");
  fs::create_directories(c.m.path("koosurf.mpi2") / "in-the-way");
  EXPECT_EQ(exitCodeOf([&] { writeKoosurfMpi(c.m); }), -3);
  EXPECT_EQ(c.m.WarningText.get(), "cannot write file 'koosurf.mpi2' ");
  EXPECT_NE(c.log().find("cannot write file 'koosurf.mpi2' \n"), std::string::npos);
  EXPECT_EQ(c.dir.read("koosurf.mpi1"), "of an earlier division\n");
  EXPECT_FALSE(c.dir.exists("koosurf.mpi3"));
}

// ---- ordinary blocks from koosurf ----

TEST(BlockImport, SecondBlockLandsBesideTheFirst) {
  ImportCase c;
  c.dir.write("koosurf", koosurfText(4, 3));
  ASSERT_EQ(addBlockFromKoosurf(c.m), 1) << c.log();
  c.dir.write("koosurf", koosurfText(3, 5));
  ASSERT_EQ(addBlockFromKoosurf(c.m), 2) << c.log();
  const Block& b = c.m.grid.blocks[2];
  EXPECT_EQ(b.istart, 2);
  EXPECT_EQ(b.iend, 3);
  EXPECT_EQ(b.jstart, 2 + 3);
  EXPECT_EQ(b.jend, 5 + 3);
  EXPECT_EQ(b.level, 0);
  EXPECT_EQ(c.m.view.SelectedBlock, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(c.m.Xgrid(i, j + 3), xOf(i, j));
      EXPECT_EQ(c.m.Zgrid(i, j + 3, TestMaxK), surfOf(i, j));
    }
  EXPECT_EQ(c.m.Xgrid(4, 3), xOf(4, 3));  // the first block's points stay
  EXPECT_EQ(c.m.Xgrid(4, 4), 0.0);
}

TEST(BlockImport, MissingFileChangesNothing) {
  ImportCase c;
  const auto before = c.grid();
  const std::string log = c.log();
  EXPECT_EQ(addBlockFromKoosurf(c.m), 0);
  EXPECT_EQ(addNestedBlockFromKoosurf(c.m), 0);
  EXPECT_EQ(addNestedBlock2FromKoosurf(c.m), 0);
  EXPECT_EQ(c.m.grid.NoBlocks, 0);
  EXPECT_EQ(c.grid(), before);
  EXPECT_EQ(c.log(), log);
}

// A file that would reach past G 1 once shifted, a point outside the block
// or a full block table: refused, nothing stored.
TEST(BlockImport, RefusedFilesStoreNothing) {
  const struct {
    const char* name;
    std::string file;
    std::function<void(Model&)> before;
    const char* line;
  } cases[] = {
      {"shifted j beyond G 1", koosurfText(3, 12), [](Model& m) { m.grid.NoBlocks = 1, m.grid.blocks[1].jend = 8; },
       "Error, increase the G 1 values in control file and try again\n"
       "The two first integers on G 1 data set should be at least 5 22\n"},
      {"i of 0", koosurfText(3, 3) + "0 2 1 1 1 1\n", nullptr,
       "Error in koosurf file: record 10 is grid point 0 2, outside the block\n"},
      {"point missing", koosurfText(3, 3).substr(koosurfText(3, 3).find('\n') + 1), nullptr, "Error in koosurf file: grid point 1 1 is missing\n"},
      {"block table full", koosurfText(3, 3), [](Model& m) { m.grid.NoBlocks = BlockTable::MaxBlockNumber; },
       "Error, no room for a new block for the koosurf file\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ImportCase c;
    if (k.before) k.before(c.m);
    c.dir.write("koosurf", k.file);
    const auto before = c.grid();
    const int blocks = c.m.grid.NoBlocks;
    EXPECT_EQ(exitCodeOf([&] { addBlockFromKoosurf(c.m); }), -4);
    EXPECT_NE(c.log().find(k.line), std::string::npos) << c.log();
    EXPECT_EQ(c.m.grid.NoBlocks, blocks);
    EXPECT_EQ(c.grid(), before);
  }
}

// ---- nested blocks ----

// A header record: area i 2..3, j 2..3; reference point (1, 1) moved to
// (x0, y0); scale, angle and the common water level.
std::string header(int code, double x0, double y0, double scale, double angle, double level) {
  return cformat("%d 2 3 2 3 1 1 %lf %lf %lf %lf %lf\n", code, x0, y0, scale, angle, level);
}

// Point records "i j x y bed fifth" of a 3 x 3 nested grid 2 m apart, the
// fifth value the point's own water level.
std::string nestedPoints(bool mode7 = false) {
  std::string s;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      appendf(s, mode7 ? "%d %d %lf %lf %lf %lf 0.0\n" : "%d %d %lf %lf %lf %lf\n", i, j, 100.0 + 2.0 * i,
              50.0 + 2.0 * j, -1.0 - 0.1 * i, 1.0 + 0.01 * j);
  return s;
}

TEST(BlockImport, NestedHeaderModes) {
  const struct Mode {
    const char* name;
    std::string file;
    bool stored;       // points stored
    int outblocked;    // G 13 records added
    // Expected plan position and water level of nested point (i, j).
    std::function<void(int, int, double&, double&, double&)> expect;
  } modes[] = {
      {"mode 0: no header", nestedPoints(), true, 0,
       [](int i, int j, double& x, double& y, double& s) { x = 100.0 + 2 * i, y = 50.0 + 2 * j, s = 1.0 + 0.01 * j; }},
      {"mode 7: an empty block", header(999997, 0, 0, 1, 0, 0) + nestedPoints(true), false, 0, nullptr},
      // Reference point (1, 1) at (102, 52) moves to (500, 600): a translation.
      {"mode 8: translation, own levels", header(999998, 500.0, 600.0, 1.0, 0.0, 7.0) + nestedPoints(), true, 1,
       [](int i, int j, double& x, double& y, double& s) {
         x = 500.0 + 2 * (i - 1), y = 600.0 + 2 * (j - 1), s = 1.0 + 0.01 * j;
       }},
      // Turned 90 degrees clockwise and doubled: north of the reference
      // point becomes east of it, east becomes south.
      {"mode 9: turned and scaled, one level", header(999999, 500.0, 600.0, 2.0, 90.0, 7.0) + nestedPoints(), true, 1,
       [](int i, int j, double& x, double& y, double& s) {
         x = 500.0 + 4 * (j - 1), y = 600.0 - 4 * (i - 1), s = 7.0;
       }},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    ImportCase c;
    c.dir.write("koosurf", koosurfText(4, 3));
    ASSERT_EQ(addBlockFromKoosurf(c.m), 1);  // block 1: j shift 3 for the nested one
    c.dir.write("koosurf.nes", mode.file);
    const auto before = c.grid();
    ASSERT_EQ(addNestedBlockFromKoosurf(c.m), 2) << c.log();
    const Block& b = c.m.grid.blocks[2];
    EXPECT_EQ(b.level, 1);
    EXPECT_EQ(b.option1, 0);
    EXPECT_EQ(b.istart, 2);
    EXPECT_EQ(b.iend, 3);
    EXPECT_EQ(b.jstart, 5);
    EXPECT_EQ(b.jend, 6);
    EXPECT_EQ(c.m.view.SelectedBlock, 0);
    if (!mode.stored) { EXPECT_EQ(c.grid(), before); }
    for (int i = 1; mode.stored && i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double x, y, s;
        mode.expect(i, j, x, y, s);
        EXPECT_NEAR(c.m.Xgrid(i, j + 3), x, 1e-9) << i << " " << j;
        EXPECT_NEAR(c.m.Ygrid(i, j + 3), y, 1e-9) << i << " " << j;
        EXPECT_EQ(c.m.Zgrid(i, j + 3, 1), -1.0 - 0.1 * i);
        EXPECT_EQ(c.m.Zgrid(i, j + 3, TestMaxK), s);
      }
    EXPECT_EQ(c.m.ctl.NoOutblocked, mode.outblocked);
    if (mode.outblocked) {
      const OutblockedRec& r = c.m.ctl.Outblocked[1];
      EXPECT_EQ(r.type, 1);
      EXPECT_EQ(r.istart, 2);
      EXPECT_EQ(r.iend, 3);
      EXPECT_EQ(r.jstart, 5);
      EXPECT_EQ(r.jend, 6);
      EXPECT_EQ(r.kstart, 2);
      EXPECT_EQ(r.kend, TestMaxK);
      EXPECT_EQ(c.dir.read("control.nes"), "Add new data set for outblocking to control file: G 13 1 2 3 5 6 2 4\n");
    } else {
      EXPECT_FALSE(c.dir.exists("control.nes"));
    }
  }
}

// The second-level command reads its own file and writes its own control lines.
TEST(BlockImport, SecondLevelNestedBlock) {
  ImportCase c;
  c.dir.write("koosurf.ne2", header(999998, 500.0, 600.0, 1.0, 0.0, 7.0) + nestedPoints());
  ASSERT_EQ(addNestedBlock2FromKoosurf(c.m), 1) << c.log();
  EXPECT_EQ(c.m.grid.blocks[1].level, 2);
  EXPECT_EQ(c.m.Xgrid(1, 1), 500.0);
  EXPECT_EQ(c.dir.read("control.ne2"), "Add new data set for outblocking to control file: G 13 1 2 3 2 3 2 4\n");
  EXPECT_FALSE(c.dir.exists("control.nes"));
}

TEST(BlockImport, RefusedNestedFilesStoreNothing) {
  const struct {
    const char* name;
    std::string file;
    int outblocked;  // G 13 records before
    int code;
    const char* line;
  } cases[] = {
      {"last i of the area below the first", "999998 3 2 2 3 1 1 0 0 1 0 0\n" + nestedPoints(), 0, -9999999,
       "Error in koosurf.nes file: header record 1 (999998) is incomplete or inconsistent\n"},
      {"negative scale", nestedPoints() + header(999999, 0, 0, -1.0, 0, 0), 0, -9999999,
       "Error in koosurf.nes file: header record 10 (999999) is incomplete or inconsistent\n"},
      {"incomplete header", nestedPoints() + "999999 2 3 2 3 1 1 0 0\n", 0, -9999999,
       "header record 10 (999999) is incomplete or inconsistent\n"},
      {"the 500th G 13 record", header(999998, 0, 0, 1, 0, 0) + nestedPoints(), 499, 1,
       "Input error for outblocked areas (G 13 in control)\nData sets must not exceed 499\n"},
      {"beyond G 1", header(999998, 0, 0, 1, 0, 0) + nestedPoints() + "2 19 0 0 0 0\n", 0, -5,
       "Error, increase G 1 values in control file and try again\n"
       "The two first integers on G 1 data set should be at least 5 21\n"},
      {"reference point outside the grid", "999998 2 3 2 3 40 1 0 0 1 0 0\n" + nestedPoints(), 0, -5,
       "Error in koosurf.nes file: the reference grid point 40 1 lies outside the grid\n"},
      {"negative j", nestedPoints() + "2 -1 0 0 0 0\n", 0, -5,
       "Error in koosurf.nes file: record 10 is grid point 2 -1, outside the block\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ImportCase c;
    c.m.ctl.NoOutblocked = k.outblocked;
    c.dir.write("koosurf.nes", k.file);
    const auto before = c.grid();
    EXPECT_EQ(exitCodeOf([&] { addNestedBlockFromKoosurf(c.m); }), k.code);
    EXPECT_NE(c.log().find(k.line), std::string::npos) << c.log();
    EXPECT_EQ(c.m.grid.NoBlocks, 0);
    EXPECT_EQ(c.m.ctl.NoOutblocked, k.outblocked);
    EXPECT_EQ(c.grid(), before);
    EXPECT_FALSE(c.dir.exists("control.nes"));
  }
}

// ---- the partition seam of Add block ----

TEST(PartitionSeam, WithoutPartitionsTheUserDrawsTheBlock) {
  ImportCase c;
  c.m.ctl.MpiBlocks = 1;
  const SeamStart s = readKoordinaMpiM(c.m);
  EXPECT_EQ(s.EditorMode, 10);
  EXPECT_FALSE(s.cornersSet);
}

TEST(PartitionSeam, MissingSeamFileAsksForIt) {
  ImportCase c;
  c.m.ctl.MpiBlocks = 3;
  const SeamStart s = readKoordinaMpiM(c.m);
  EXPECT_EQ(s.EditorMode, 12);
  EXPECT_FALSE(s.cornersSet);
  EXPECT_EQ(c.m.WarningText.get(), "You need to use a koordina.mpi3.m file");
}

// The seam points are stored and fixed for the editor, each once; the
// new block starts from the seam's first grid line.
TEST(PartitionSeam, SeamPointsAreStoredFixedAndStartTheBlock) {
  ImportCase c;
  c.m.ctl.MpiBlocks = 2;
  c.m.ctl.NoMovePoints = 1;
  c.m.ctl.NoMovePointI[1] = 1, c.m.ctl.NoMovePointJ[1] = 2;  // already fixed
  std::string seam;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 4; ++j) appendf(seam, "%d %d %lf %lf %lf %lf\n", i, j, xOf(i, j), yOf(i, j), bedOf(i, j), surfOf(i, j));
  c.dir.write("koordina.mpi2.m", seam + seam.substr(0, 30) + "\n");  // a point given twice, then a cut record
  const SeamStart s = readKoordinaMpiM(c.m);
  EXPECT_EQ(s.EditorMode, 12);
  ASSERT_TRUE(s.cornersSet);
  EXPECT_EQ(s.BlockCorners[0][0], xOf(1, 1));
  EXPECT_EQ(s.BlockCorners[0][1], yOf(1, 1));
  EXPECT_EQ(s.BlockCorners[1][0], xOf(1, 4));
  EXPECT_EQ(s.BlockCorners[1][1], yOf(1, 4));
  EXPECT_EQ(c.m.Zgrid(2, 3, 1), bedOf(2, 3));
  EXPECT_EQ(c.m.Zgrid(2, 3, TestMaxK), surfOf(2, 3));
  ASSERT_EQ(c.m.ctl.NoMovePoints, 8);
  EXPECT_EQ(c.m.ctl.NoMovePointI[2], 1);
  EXPECT_EQ(c.m.ctl.NoMovePointJ[2], 1);
  EXPECT_EQ(c.m.ctl.NoMovePointI[8], 2);
  EXPECT_EQ(c.m.ctl.NoMovePointJ[8], 4);
}

TEST(PartitionSeam, FixedPointListStopsAtItsCapacity) {
  ImportCase c;
  c.m.ctl.MpiBlocks = 2;
  c.m.ctl.NoMovePoints = ControlsLetters::MovePointsMax - 1;
  c.dir.write("koordina.mpi2.m", "1 1 0 0 0 0\n1 2 0 0 0 0\n1 3 0 0 0 0\n");
  EXPECT_TRUE(readKoordinaMpiM(c.m).cornersSet);
  EXPECT_EQ(c.m.ctl.NoMovePoints, ControlsLetters::MovePointsMax);
  EXPECT_EQ(c.m.ctl.NoMovePointJ[ControlsLetters::MovePointsMax], 1);
  const std::string log = c.log();
  EXPECT_NE(log.find("Warning: the fixed-point list is full"), std::string::npos) << log;
  EXPECT_EQ(log.find("Warning", log.find("Warning") + 1), std::string::npos);  // one line
}

TEST(PartitionSeam, SeamRecordOutsideTheGridRefusesTheFile) {
  for (const char* bad : {"1 22 0 0 0 0\n", "-1 2 0 0 0 0\n", "32 2 0 0 0 0\n", "1 2 nan 0 0 0\n"}) {
    SCOPED_TRACE(bad);
    ImportCase c;
    c.m.ctl.MpiBlocks = 2;
    c.dir.write("koordina.mpi2.m", std::string("1 1 5 5 5 5\n") + bad);
    const auto before = c.grid();
    const SeamStart s = readKoordinaMpiM(c.m);
    EXPECT_EQ(s.EditorMode, 12);
    EXPECT_FALSE(s.cornersSet);
    EXPECT_EQ(c.grid(), before);
    EXPECT_EQ(c.m.ctl.NoMovePoints, 0);
    EXPECT_NE(c.m.WarningText.get().find("Error in koordina.mpi2.m file: record 2"), std::string::npos);
    EXPECT_NE(c.log().find("Error in koordina.mpi2.m file: record 2"), std::string::npos);
  }
}

}  // namespace
}  // namespace nivra
