// Writing the grid file: its name (partition, debug and dry forms), the
// companion files with the plan grid and levels, what a file that cannot
// be written does, and the numbered snapshots of a sediment run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "grid/grid.h"
#include "grid_file_case.h"
#include "model/c_locale.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/comma_locale.h"

namespace nivra {
namespace {

TEST(UnstrucWriter, CompanionsCarryThePlanGridAndLevels) {
  test::BoxChannel box(test::gridFileChannel());
  Model& m = box.m;
  ASSERT_EQ(writeUnstruc(m), 0);
  EXPECT_EQ(m.WarningText.get(), " Have written unstruc file       ");
  const int MaxI = m.ctl.MaxI, MaxJ = m.ctl.MaxJ, MaxK = m.ctl.MaxK;
  // koomin.bed and koordina.t: every grid point i = 1..MaxI-1, j = 1..MaxJ-1.
  const auto koomin = test::lines(box.dir.read("koomin.bed"));
  const auto koordina = test::lines(box.dir.read("koordina.t"));
  ASSERT_EQ(koomin.size(), static_cast<size_t>((MaxI - 1) * (MaxJ - 1)));
  ASSERT_EQ(koordina.size(), koomin.size());
  // Grid point (3, 2): x = 5, y = 1, bed -0.2, water 1.5.
  const size_t at = (3 - 1) * (MaxJ - 1) + (2 - 1);
  EXPECT_EQ(koomin[at], "3 2 5.000000 1.000000 -0.200000");
  EXPECT_EQ(koordina[at], "3 2 5.000000 1.000000 -0.200000 1.500000");
  EXPECT_EQ(koordina[at],
            cformat("3 2 %lf %lf %lf %lf", m.Xgrid(3, 2), m.Ygrid(3, 2), m.Zgrid(3, 2, 1), m.Zgrid(3, 2, MaxK)));
  // koordina.si1: the grid points of block 1; no second block, no si2.
  const auto si1 = test::lines(box.dir.read("koordina.si1"));
  EXPECT_EQ(si1.size(), 5u * 4u);
  EXPECT_EQ(si1.front(), "1 1 0.000000 0.000000 0.000000");
  EXPECT_FALSE(box.dir.exists("koordina.si2"));
  EXPECT_FALSE(box.dir.exists("koordina.mpi1.m"));
}

TEST(UnstrucWriter, SecondBlockGoesToSi2WithItsJFromTheEndOfBlockOne) {
  test::BoxChannel box(test::gridFileChannel());
  Model& m = box.m;
  // A second block beside the first (grid points 1..5, 5..7): not generated, only written.
  ASSERT_EQ(appendBlock(m, 2, 5, 6, 7, 0), 2);
  ASSERT_EQ(writeUnstruc(m), 0);
  const auto si2 = test::lines(box.dir.read("koordina.si2"));
  ASSERT_EQ(si2.size(), 5u * 3u);
  EXPECT_EQ(si2.front().rfind("1 1 ", 0), 0u);  // j = 5 - jend of block 1 (4)
  EXPECT_EQ(si2.back().rfind("5 3 ", 0), 0u);
}

TEST(UnstrucWriter, NamesOfPartitionDebugAndDryFiles) {
  {
    SCOPED_TRACE("partition 3");
    test::BoxChannel box(test::gridFileChannel());
    box.m.ctl.MpiBlocks = 3;
    ASSERT_EQ(writeUnstruc(box.m), 0);
    for (const char* name : {"unstruc.mpi3", "koomin.mpi3.bed", "koordina.mpi3.t", "koordina.mpi4.m", "koordina.si1"})
      EXPECT_TRUE(box.dir.exists(name)) << name;
    EXPECT_FALSE(box.dir.exists("unstruc"));
    // The last two grid lines of block 1 for the next partition.
    const auto seam = test::lines(box.dir.read("koordina.mpi4.m"));
    ASSERT_EQ(seam.size(), static_cast<size_t>(2 * (box.m.ctl.MaxJ - 1)));
    EXPECT_EQ(seam.front().rfind("4 1 ", 0), 0u);
  }
  {
    SCOPED_TRACE("debug files");
    test::BoxChannel box(test::gridFileChannel());
    box.m.ctl.DebugFiles = 2;
    ASSERT_EQ(writeUnstruc(box.m), 0);
    EXPECT_TRUE(box.dir.exists("unstruc.dbg"));
    EXPECT_TRUE(box.dir.exists("koordina.t"));
    EXPECT_FALSE(box.dir.exists("unstruc"));
  }
  {
    SCOPED_TRACE("version 2 with two dry columns");
    test::BoxChannel box(test::gridFileChannel());
    box.m.ctl.F297Option = 2;
    box.m.Zgrid(3, 3, 0) = 0.0;
    box.m.Zgrid(5, 4, 0) = 0.0;
    EXPECT_EQ(writeUnstruc(box.m), 2);
    EXPECT_TRUE(box.dir.exists("unstruc.dry"));
    EXPECT_FALSE(box.dir.exists("unstruc"));
    EXPECT_NE(box.log().find("WARNING: You are writing an unstruc file which does not cover the whole domain\n"
                             "This unstruc file should not be used as a start for a wetting/drying computation\n"
                             "It should only be used for debugging purposes and display of graphics\n\n"),
              std::string::npos);
    // Version 3 does not count them.
    box.m.ctl.F297Option = 3;
    EXPECT_EQ(writeUnstruc(box.m), 0);
    EXPECT_TRUE(box.dir.exists("unstruc"));
  }
}

// The grid file or a companion that cannot be written ends the run with
// -3 and names the file; the files after it are not written.
TEST(UnstrucWriter, FilesThatCannotBeWrittenEndTheRun) {
  struct Case {
    const char* blocked;  // made a folder, so it cannot be written
    int debugFiles;
    const char* notWritten;
  } cases[] = {
      {"unstruc", 0, "koomin.bed"},
      {"unstruc.dbg", 2, "koomin.bed"},
      {"koordina.t", 0, "koordina.si1"},
      {"koordina.si1", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    test::BoxChannel box(test::gridFileChannel());
    box.m.ctl.DebugFiles = c.debugFiles;
    std::filesystem::create_directory(box.dir / c.blocked);
    const test::Outcome o = test::outcomeOf([&] { return writeUnstruc(box.m); });
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.code, -3);
    const std::string message = cformat("cannot write file '%s' ", c.blocked);
    EXPECT_EQ(box.m.WarningText.get(), message);
    EXPECT_NE(box.log().find(message + "\n"), std::string::npos) << box.log();
    if (c.notWritten) {
      EXPECT_FALSE(box.dir.exists(c.notWritten));
    }
  }
}

TEST(UnstrucWriter, SnapshotsAtEveryF101thIterationToTheNextFreeNumber) {
  test::BoxChannel box(test::gridFileChannel());
  Model& m = box.m;
  m.ctl.F101Option = 5;
  for (int iter : {0, 3, 5, 7, 10}) {
    m.flow.Iter = iter;
    writeUnstrucStep(m);
  }
  for (const char* name : {"unstruc.0", "unstruc.1", "unstruc.2"}) EXPECT_TRUE(box.dir.exists(name)) << name;
  EXPECT_FALSE(box.dir.exists("unstruc.3"));
  EXPECT_EQ(box.dir.read("unstruc.0"), box.dir.read("unstruc.2"));
  // A gap is filled first.
  std::filesystem::remove(box.dir / "unstruc.1");
  m.flow.Iter = 15;
  writeUnstrucStep(m);
  EXPECT_TRUE(box.dir.exists("unstruc.1"));
  EXPECT_FALSE(box.dir.exists("unstruc.3"));
  // The snapshot holds the live counts in version 1.
  EXPECT_EQ(test::lines(box.dir.read("unstruc.1"))[0],
            cformat("1 %d %d 1 0 0 0 %d", m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints));
}

TEST(UnstrucWriter, SnapshotThatCannotBeWrittenEndsTheRun) {
  test::BoxChannel box(test::gridFileChannel());
  // The model's files go below a plain file, where none can be made (the
  // log keeps its place).
  box.dir.write("plain", "");
  box.m.dir = box.dir / "plain" / "case";
  const test::Outcome o = test::outcomeOf([&] {
    writeUnstrucStep(box.m);
    return 0;
  });
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.code, -3);
  EXPECT_EQ(box.m.WarningText.get(), "cannot open file 'unstruc.0' ");
  EXPECT_NE(box.log().find("cannot open file 'unstruc.0' \n"), std::string::npos);
}

using test::CommaLocaleTest;

// A window toolkit's locale with a decimal comma changes no file.
TEST_F(CommaLocaleTest, GridFileAndCompanionsKeepTheirDecimalPoint) {
  test::BoxChannel plain(test::gridFileChannel());
  ASSERT_EQ(writeUnstruc(plain.m), 0);
  test::BoxChannel box(test::gridFileChannel());
  {
    test::ProcessCommaLocale held(comma);
    ASSERT_EQ(writeUnstruc(box.m), 0);
    for (const char* name : {"unstruc", "koomin.bed", "koordina.t", "koordina.si1"})
      EXPECT_EQ(box.dir.read(name), plain.dir.read(name)) << name;
    // and reads it back as it was written
    test::ReadingCase r(box.m.ctl);
    r.dir.write("unstruc", box.dir.read("unstruc"));
    ASSERT_EQ(r.read().code, 0) << r.m.log.contents();
    EXPECT_DOUBLE_EQ(r.m.Zgrid(3, 2, 1), box.m.Zgrid(3, 2, 1));
  }
}

}  // namespace
}  // namespace nivra
