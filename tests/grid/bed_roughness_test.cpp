// Bed roughness of the cell columns: the global roughness from F 16 or the
// Strickler coefficient, the "bedrough" records and which of them count,
// the partitioned file name, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// MaxI 5, MaxJ 4: the roughness array spans i = 0..6, j = 0..5; the global
// value goes to i = 2..5, j = 2..4 and the file may set the columns of the
// grid, those of its block: i = 2..4, j = 2..3.
struct RoughGrid : test::SizedModel {
  static constexpr int MaxI = 5, MaxJ = 4;

  explicit RoughGrid(bool withArrays = true)
      : SizedModel({.maxI = MaxI, .maxJ = MaxJ, .maxK = 3},
                   withArrays ? test::Arrays::Structured : test::Arrays::None) {
    m.grid.NoBlocks = 1;
    setCreationValues(m.grid.blocks[1], 2, MaxI - 1, 2, MaxJ - 1, 0, 3);
    EXPECT_TRUE(m.log.create());  // only what the roughness reader writes
    m.WarningText.set("");
  }
  std::optional<int> run() {
    try {
      readBedrough(m);
    } catch (const FatalExit& e) {
      return e.code;
    }
    return std::nullopt;
  }
  // The global value where it belongs and 0 on the first and last lines.
  void expectFilled(double value) {
    for (int i = 0; i <= MaxI + 1; ++i) {
      for (int j = 0; j <= MaxJ + 1; ++j) {
        const bool inside = i >= 2 && i <= MaxI && j >= 2 && j <= MaxJ;
        EXPECT_EQ(m.RoughnessIJ(i, j), inside ? value : 0.0) << "i=" << i << " j=" << j;
      }
    }
  }
};

TEST(BedRoughness, GlobalRoughnessFromF16OrStrickler) {
  struct Case {
    const char* name;
    double roughness, strickler;
    double expected;
  };
  const Case cases[] = {
      {"Strickler 26 gives 1 m", -1.0, 26.0, 1.0},
      {"Strickler 100", -1.0, 100.0, 0.26 * 0.26 * 0.26 * 0.26 * 0.26 * 0.26},
      {"defaults: F 16 -2, Strickler 50", -2.0, 50.0, 0.52 * 0.52 * 0.52 * 0.52 * 0.52 * 0.52},
      {"F 16 given", 0.05, 50.0, 0.05},
      {"zero raised to the floor", 0.0, 50.0, 1e-5},
      {"small value raised to the floor", 1e-7, 50.0, 1e-5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RoughGrid g;
    g.m.ctl.Roughness = k.roughness;
    g.m.ctl.StricklerCoefficient = k.strickler;
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_NEAR(g.m.ctl.Roughness, k.expected, 1e-12 * k.expected);
    g.expectFilled(g.m.ctl.Roughness);
    EXPECT_EQ(g.m.WarningText.get(), "have not used bedrough file ");
    EXPECT_EQ(g.log(), "");  // no file: nothing logged
  }
}

// A Strickler coefficient 0 gives no roughness: the roughness stays as it
// is (raised to the floor) and the log says why.
TEST(BedRoughness, StricklerZeroKeepsRoughness) {
  RoughGrid g;
  g.m.ctl.Roughness = -1.0;
  g.m.ctl.StricklerCoefficient = 0.0;
  g.dir.write("bedrough", "B 2 2 0.3\n");
  EXPECT_EQ(g.run(), std::nullopt);
  EXPECT_EQ(g.m.ctl.Roughness, 1e-5);
  EXPECT_TRUE(std::isfinite(g.m.RoughnessIJ(3, 3)));
  EXPECT_EQ(g.m.RoughnessIJ(3, 3), 1e-5);
  EXPECT_EQ(g.m.RoughnessIJ(2, 2), 0.3);
  EXPECT_EQ(g.log(),
            "Strickler coefficient 0.000000 gives no roughness: roughness kept at 1.000000e-05 m\n"
            "Have read 1 roughness points from bedrough file\n");
}

TEST(BedRoughness, MissingFile) {
  struct Case {
    const char* name;
    int mpiBlocks, partitionRun, mode;
    const char* fileName;
    std::optional<int> code;
  };
  const Case cases[] = {
      {"plain, F 90 0", 0, 0, 0, "bedrough", std::nullopt},
      {"plain, F 90 2", 0, 0, 2, "bedrough", std::nullopt},
      {"plain, F 90 1", 0, 0, 1, "bedrough", -5},
      {"partitioned", 3, 0, 0, "bedrough.mpi3", std::nullopt},
      {"partitioned, F 90 1", 12, 0, 1, "bedrough.mpi12", -5},
      {"partitioning run uses the plain name", 3, 1, 1, "bedrough", -5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RoughGrid g;
    g.m.ctl.Roughness = 0.02;
    g.m.ctl.MpiBlocks = k.mpiBlocks;
    g.m.flags.MpiPartitionRun = k.partitionRun;
    g.m.ctl.BedroughMode = k.mode;
    EXPECT_EQ(g.run(), k.code);
    EXPECT_EQ(g.m.WarningText.get(), std::string("have not used ") + k.fileName + " file ");
    EXPECT_EQ(g.log(), k.code ? "Error: bedrough file not found when using F 90 1\n\n" : "");
    g.expectFilled(0.02);  // the global value is in place before the file is looked for
  }
}

// Only the columns of the grid count, those a block holds: column (1, 1)
// inside the grid lines but beyond the block takes nothing, and (5, 2) and
// (2, 4) keep the global value although it was laid there.
TEST(BedRoughness, RecordsOfTheGridsColumnsAreStoredAndCounted) {
  RoughGrid g;
  g.m.ctl.Roughness = 0.02;
  g.dir.write("bedrough",
              "B 2 2 0.1\n"
              "B 4 3 0.2\n"
              "B 1 1 0.3\n"
              "B 0 2 9\n"
              "B 5 2 9\n"
              "B 2 4 9\n"
              "B 2 0 9\n"
              "B -1 2 9\n"
              "B 100000 2 9\n"
              "B 3 -100000 9\n"
              "B 3 2 0.4\r\n"
              "B 3 2 0.45\n");
  EXPECT_EQ(g.run(), std::nullopt);
  EXPECT_EQ(g.log(),
            "Warning: 8 of 12 records of bedrough name no column of the grid and give it nothing; the first at line 3, "
            "at 'B 1 1 0.3'\n"
            "Have read 4 roughness points from bedrough file\n");
  EXPECT_EQ(g.m.RoughnessIJ(2, 2), 0.1);
  EXPECT_EQ(g.m.RoughnessIJ(4, 3), 0.2);
  EXPECT_EQ(g.m.RoughnessIJ(1, 1), 0.0);
  EXPECT_EQ(g.m.RoughnessIJ(3, 2), 0.45);  // the later record wins
  EXPECT_EQ(g.m.RoughnessIJ(5, 2), 0.02);
  EXPECT_EQ(g.m.RoughnessIJ(2, 4), 0.02);
  EXPECT_EQ(g.m.RoughnessIJ(0, 2), 0.0);
  EXPECT_EQ(g.m.RoughnessIJ(2, 0), 0.0);
  EXPECT_EQ(g.m.WarningText.get(), "");
}

// Reading ends at the first record that does not give three values or
// whose roughness is no finite positive height (nan, inf, -9999, 0), and
// after MaxI x 5 x MaxJ = 100 records. Text left after the last record is
// named with its line or record. With F 90 1 a file of which not one record
// reads stops the run; without it the file is not used and the run goes on
// with a warning.
TEST(BedRoughness, ReadingStops) {
  struct Case {
    const char* name;
    std::string text;
    int count;
    double at33;  // RoughnessIJ(3, 3) afterwards
    std::string stop;  // the log's line before the count; with `count` -1: the run's end with 1
    int F90 = 0;
  };
  std::string before99, before100;
  for (int n = 0; n < 99; ++n) before99 += "B 2 2 1\n";
  before100 = before99 + "B 2 2 1\n";
  const Case cases[] = {
      {"incomplete record", "B 2 2 0.1\nB 3 3\nB 3 3 0.2\n", 1, 0.02,
       "Warning: bedrough after 1 records, reading stopped at line 2, at 'B 3 3'\n"},
      {"other letter", "X 3 3 0.2\nB 3 3 0.2\n", -1, 0.02,
       "Error: no record can be read from bedrough; reading stopped at line 1, at 'X 3 3 0.2'\n", 1},
      {"value that is no number", "B 3 3 rough\nB 3 3 0.2\n", -1, 0.02,
       "Error: no record can be read from bedrough; reading stopped at line 1, at 'B 3 3 rough'\n", 1},
      {"a header line, not used", "i j ks\nB 3 3 0.2\n", 0, 0.02,
       "Warning: no record 'B i j ks' can be read from bedrough (line 1); without F 90 1 it is not used\n"},
      {"nan after a record", "B 2 2 0.1\nB 3 3 nan\nB 3 3 0.2\n", 1, 0.02,
       "Warning: bedrough after 1 records, reading stopped: record 2 holds the roughness nan, which is no finite "
       "positive height\n",
       1},
      {"-9999 first", "B 3 3 -9999\n", -1, 0.02,
       "Error: no record can be read from bedrough; record 1 holds the roughness -9999, which is no finite positive "
       "height\n",
       1},
      {"0 first", "B 3 3 0\nB 2 2 0.1\n", -1, 0.02,
       "Error: no record can be read from bedrough; record 1 holds the roughness 0, which is no finite positive "
       "height\n",
       1},
      {"inf first, not used", "B 3 3 inf\n", 0, 0.02,
       "Warning: bedrough after 0 records, reading stopped: record 1 holds the roughness inf, which is no finite "
       "positive height\n"},
      {"empty file", "", 0, 0.02, ""},
      // Asked for by F 90 1, an empty file is a file of no record read.
      {"empty file, F 90 1", "", -1, 0.02, "Error: no record can be read from bedrough; the file holds no record\n", 1},
      {"record 100 is read", before99 + "B 3 3 0.5\n", 100, 0.5, ""},
      {"record 101 is not", before100 + "B 3 3 0.5\n", 100, 0.02,
       "Warning: bedrough after 100 records, reading stopped at line 101, at 'B 3 3 0.5'\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RoughGrid g;
    g.m.ctl.Roughness = 0.02;
    g.m.ctl.BedroughMode = k.F90;
    g.dir.write("bedrough", k.text);
    if (k.count < 0) {
      EXPECT_EQ(g.run(), 1);
      EXPECT_EQ(g.log(), k.stop);
      continue;
    }
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.log(), k.stop + "Have read " + std::to_string(k.count) + " roughness points from bedrough file\n");
    EXPECT_EQ(g.m.RoughnessIJ(3, 3), k.at33);
  }
}

TEST(BedRoughness, PartitionedRunReadsItsOwnFile) {
  struct Case {
    int mpiBlocks, partitionRun;
    double expected;
  };
  for (const Case& k : {Case{2, 0, 0.7}, Case{2, 1, 0.9}, Case{0, 0, 0.9}}) {
    SCOPED_TRACE(k.mpiBlocks * 10 + k.partitionRun);
    RoughGrid g;
    g.dir.write("bedrough", "B 2 2 0.9\n");
    g.dir.write("bedrough.mpi2", "B 2 2 0.7\n");
    g.m.ctl.MpiBlocks = k.mpiBlocks;
    g.m.flags.MpiPartitionRun = k.partitionRun;
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.m.RoughnessIJ(2, 2), k.expected);
  }
}

// Without the structured arrays there is nowhere to store a record: none is
// counted, nothing is written.
TEST(BedRoughness, NoArraysStoresNothing) {
  RoughGrid g(false);
  g.dir.write("bedrough", "B 2 2 0.1\n");
  EXPECT_EQ(g.run(), std::nullopt);
  EXPECT_EQ(g.log(), "Have read 0 roughness points from bedrough file\n");
}

TEST(BedRoughness, LogThatCannotBeOpenedEndsRun) {
  RoughGrid g;
  std::filesystem::remove(g.m.log.path());
  ASSERT_TRUE(std::filesystem::create_directory(g.m.log.path()));
  g.dir.write("bedrough", "B 2 2 0.1\n");
  EXPECT_EQ(g.run(), -3);
  EXPECT_EQ(g.m.WarningText.get(), "cannot open file 'boogie' ");
}

}  // namespace
}  // namespace nivra
