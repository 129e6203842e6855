// The result file and the bed-result file written and read back on a box
// channel with a flow field: a second write after the read is the same file
// (text) or the same bytes (binary), the fields come back to the digits the
// text keeps or bit for bit, the names and forms follow F 48, F 257, P 10
// and F 308, and a file that cannot be written (a full disk, an immutable
// file, a directory in the way) ends the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/full_disk.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::BoxChannel;

struct ResultCase : BoxChannel {
  explicit ResultCase(const test::BoxChannelShape& shape = {}) : BoxChannel(shape) {
    test::fillSyntheticFlow(m);
    m.flow.Iter = 417;
    m.flow.stime = 12.5;
    m.eq.MaxResidual = {0.0, 1e-4, 2e-4, 3e-5, 4e-3, 5e-5, 6e-6};
    m.ctl.Roughness = 0.05;
  }
};

// Relative difference within the 9 significant digits of "%14.8e".
::testing::AssertionResult sameToNineDigits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 5e-9 * std::fabs(a[i]) + 1e-300)
      return ::testing::AssertionFailure() << "value " << i << ": " << a[i] << " and " << b[i];
  return ::testing::AssertionSuccess();
}

TEST(ResultFiles, TextWriteReadWriteGivesTheSameFile) {
  ResultCase r;
  const std::vector<double> before = test::flowFields(r.m);
  ASSERT_EQ(writeResult(r.m, 0), 0);
  const std::string first = r.dir.read("result");
  test::scrambleFlow(r.m);
  ASSERT_EQ(readres(r.m), 0) << r.log();
  EXPECT_TRUE(sameToNineDigits(before, test::flowFields(r.m)));
  ASSERT_EQ(writeResult(r.m, 0), 0);
  EXPECT_EQ(r.dir.read("result"), first);
  EXPECT_EQ(r.m.flow.HaveFlowField, 1);
  EXPECT_EQ(r.m.flow.ResultFileRead, 1);
  EXPECT_EQ(r.m.WarningText.get(), " Have finished reading 'result'");
  EXPECT_NE(r.log().find(cformat("Have read %d cell values from result file\n", r.m.grid.NoCells)),
            std::string::npos);
}

// A fresh run on the same grid that reads the file writes it again as it was.
TEST(ResultFiles, AFreshModelOnTheSameGridWritesTheSameFile) {
  ResultCase first;
  ASSERT_EQ(writeResult(first.m, 0), 0);
  const std::string text = first.dir.read("result");

  BoxChannel second;
  second.dir.write("result", text);
  second.m.flow.Iter = first.m.flow.Iter;
  second.m.flow.stime = first.m.flow.stime;
  second.m.eq.MaxResidual = first.m.eq.MaxResidual;
  second.m.ctl.Roughness = first.m.ctl.Roughness;
  ASSERT_EQ(readres(second.m), 0) << second.log();
  ASSERT_EQ(writeResult(second.m, 0), 0);
  EXPECT_EQ(second.dir.read("result"), text);
  EXPECT_TRUE(sameToNineDigits(test::flowFields(first.m), test::flowFields(second.m)));
}

TEST(ResultFiles, TextFormOfTheHeaderAndRecords) {
  ResultCase r;
  r.m.ctl.Title[1] = 'R';
  r.m.ctl.Title[2] = 'u';
  r.m.ctl.Title[3] = 'n';
  r.m.ctl.Title[4] = ' ';
  ASSERT_EQ(writeResult(r.m, 0), 0);
  const std::vector<std::string> l = test::lines(r.dir.read("result"));
  const GridState& g = r.m.grid;
  ASSERT_EQ(l.size(), 6u + g.NoCells + g.NoSurfaces);
  EXPECT_EQ(l[0], "Run  12.500000 seconds");
  EXPECT_EQ(l[1], "Results, iter = 417");
  EXPECT_EQ(l[2], "Residuals: 0.000100 0.000200 0.000030 0.004000 0.000050 0.000006");
  EXPECT_EQ(l[3], "Roughness : 0.050000");
  EXPECT_EQ(l[4], cformat("U %d %d %d %d %d %d", g.NoPoints, g.NoCells, g.NoSurfaces, g.NoBlocks, g.NoConnections,
                          g.NoExtraSurfaces));
  EXPECT_EQ(l[5], " i     u     v     w     k    e     p");
  const Model& m = r.m;
  EXPECT_EQ(l[6], cformat("C 1 %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e", m.Cxvel[1], m.Cyvel[1], m.Czvel[1],
                          m.Ckinen[1], m.Cepsilon[1], m.Pres[1]));
  EXPECT_EQ(l.back(), cformat("F %d %14.8e", g.NoSurfaces, m.Fflux[g.NoSurfaces]));
}

// The eddy viscosity of every read cell follows from its k and epsilon,
// bounded by F 88.
TEST(ResultFiles, ReadingSetsTheEddyViscosityFromKAndEpsilon) {
  ResultCase r;
  r.m.ctl.MinGamma = 0.002;
  r.m.ctl.ArtEddyVisc = 0.0005;
  r.m.ctl.MaxEddyViscosity = 0.01;
  r.m.Ckinen[5] = 1.0;  // gives an eddy viscosity far above F 88
  ASSERT_EQ(writeResult(r.m, 0), 0);
  test::scrambleFlow(r.m);
  ASSERT_EQ(readres(r.m), 0) << r.log();
  for (int c = 1; c <= r.m.grid.NoCells; ++c) {
    const double k = r.m.Ckinen[c], e = r.m.Cepsilon[c];
    const double expected = std::min(0.01, 0.002 + 0.0005 + 90.0 * k * k / (e + 1e-20));
    EXPECT_DOUBLE_EQ(r.m.Cgamma[c], expected) << c;
    EXPECT_DOUBLE_EQ(r.m.Cgammaz[c], expected) << c;
  }
  EXPECT_EQ(r.m.Cgamma[5], 0.01);
}

TEST(ResultFiles, BinaryWriteReadWriteGivesTheSameBytes) {
  ResultCase r;
  r.m.ctl.ResultFormat = 15;
  const std::vector<double> before = test::flowFields(r.m);
  ASSERT_EQ(writeResult(r.m, 0), 0);
  EXPECT_FALSE(r.dir.exists("result"));
  const std::string first = r.dir.read("resultb");
  const GridState& g = r.m.grid;
  EXPECT_EQ(first.size(), sizeof(double) * (6 * (g.NoCells + 1) + g.NoSurfaces + 1));
  test::scrambleFlow(r.m);
  ASSERT_EQ(readres(r.m), 0) << r.log();
  EXPECT_EQ(test::flowFields(r.m), before);  // bit for bit
  ASSERT_EQ(writeResult(r.m, 0), 0);
  EXPECT_EQ(r.dir.read("resultb"), first);
  EXPECT_NE(r.log().find(cformat("Have read %d cell values from resultb file\n", g.NoCells)), std::string::npos);
  // The binary form leaves the boundary values to the flow.
  EXPECT_EQ(r.m.flow.ResultFileRead, 0);
}

// A transient run starts from the read field as its previous time level.
TEST(ResultFiles, ReadingFillsTheOldValuesOfATransientRun) {
  test::BoxChannelShape transient;
  transient.beforeAllocation = [](Model& m) { m.ctl.TimeStep = 1.0; };
  ResultCase r(transient);
  ASSERT_FALSE(r.m.Cxvel_old.null());
  ASSERT_EQ(writeResult(r.m, 0), 0);
  ASSERT_EQ(readres(r.m), 0) << r.log();
  for (int c = 1; c <= r.m.grid.NoCells; ++c) {
    EXPECT_EQ(r.m.Cxvel_old[c], r.m.Cxvel[c]);
    EXPECT_EQ(r.m.Pres_old[c], r.m.Pres[c]);
    EXPECT_EQ(r.m.Cepsilon_old[c], r.m.Cepsilon[c]);
  }
}

TEST(ResultFiles, NamesAndFormsOfTheResultFile) {
  struct Case {
    const char* what;
    int F48, F257, P10, F308;
    const char* name;
    bool binary;
  };
  const Case cases[] = {
      {"text", 0, 0, 0, 0, "result", false},
      {"binary", 15, 0, 0, 0, "resultb", true},
      {"text series", 0, 0, 5, 0, "result.0000", false},
      {"binary series", 15, 0, 5, 0, "result.0000", true},
      {"partition", 0, 0, 0, 3, "result.mpi3", false},
      {"copy wins over the series", 0, 2, 5, 0, "result.csh", false},
      {"binary copy", 15, 2, 0, 0, "result.csh", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultCase r;
    r.m.ctl.ResultFormat = c.F48;
    r.m.ctl.DebugFiles = c.F257;
    r.m.ctl.ResultInterval = c.P10;
    r.m.ctl.MpiBlocks = c.F308;
    ASSERT_EQ(writeResult(r.m, 0), 0);
    ASSERT_TRUE(r.dir.exists(c.name));
    const std::string text = r.dir.read(c.name);
    EXPECT_EQ(text.rfind("U ") != std::string::npos, !c.binary);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(r.dir.path())) files += e.path().filename() != "boogie";
    EXPECT_EQ(files, 1u);  // nothing else, no temporary file left
  }
}

using test::FullDisk;

// Makes a file immutable while one lives (no rename over it, no write); it
// says whether the file system and the process's rights allow that.
class Immutable {
 public:
  explicit Immutable(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY)) {
    int flags = 0;
    set_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
  }
  ~Immutable() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool set() const { return set_; }

 private:
  int fd_;
  bool set_ = false;
};

// A result file whose data cannot be written (a full disk) or that cannot
// take the place of the file there (a directory, an immutable file) ends
// the run with -3 (253 to the shell) and "cannot write file" naming the
// name the message line shows; a file of that name keeps its contents and
// no temporary file stays.
TEST(ResultFiles, AFileThatCannotBeWrittenEndsTheRun) {
  enum class Fault { Directory, FullDisk, Immutable };
  struct Case {
    const char* what;
    int F48, F257;
    const char* target;
    Fault fault;
  };
  const Case cases[] = {
      {"text, a directory in the way", 0, 0, "result", Fault::Directory},
      {"binary, a directory in the way", 15, 0, "resultb", Fault::Directory},
      {"copy, a directory in the way", 0, 2, "result.csh", Fault::Directory},
      {"text, full disk", 0, 0, "result", Fault::FullDisk},
      {"binary, full disk", 15, 0, "resultb", Fault::FullDisk},
      {"text, immutable", 0, 0, "result", Fault::Immutable},
  };
  const std::string message = "cannot write file 'result' ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultCase r;
    r.m.ctl.ResultFormat = c.F48;
    r.m.ctl.DebugFiles = c.F257;
    const std::string old = "the result of an earlier run\n";
    if (c.fault == Fault::Directory) {
      std::filesystem::create_directory(r.dir / c.target);
      r.dir.write(std::string(c.target) + "/inside", "a directory is in the way");
    } else {
      r.dir.write(c.target, old);
    }
    std::optional<int> code;
    {
      const Immutable immutable(r.dir / c.target);
      if (c.fault == Fault::Immutable && !immutable.set()) {
        std::printf("skipped '%s': this file system or process cannot make a file immutable\n", c.what);
        continue;
      }
      if (c.fault == Fault::FullDisk) {
        const FullDisk full(4096);  // "boogie" and the old file fit, the result does not
        code = test::exitCode([&] { writeResult(r.m, 0); });
      } else {
        code = test::exitCode([&] { writeResult(r.m, 0); });
      }
    }
    EXPECT_EQ(code, -3);
    EXPECT_EQ(test::shellCode(code.value_or(0)), 253);
    EXPECT_EQ(r.m.WarningText.get(), message);
    EXPECT_NE(r.log().find(message + "\n"), std::string::npos) << r.log();
    if (c.fault != Fault::Directory) {
      EXPECT_EQ(r.dir.read(c.target), old);
    }
    for (const auto& e : std::filesystem::directory_iterator(r.dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// ---- the bed-result file ----

struct BedCase : ResultCase {
  BedCase() {
    for (int b = 1; b <= m.grid.NoColumns; ++b) {
      m.Broughness[b] = 0.01 + 0.001 * b;
      m.Bformheight[b] = 0.002 * b;
      for (int l = 0; l <= 1; ++l)
        for (int s = 0; s <= m.ctl.NoSizes; ++s) m.BSedDistrib(l, s, b) = 0.1 * (l + 1) + 0.01 * s + 1e-4 * b;
      m.Croughness[m.Bcellt[b]] = 0.02 + 0.0001 * b;
    }
    const Block& B = m.grid.blocks[1];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j) {
        m.BedIJ(3, i, j) = -2.0 + 0.01 * i;
        m.BedIJ(1, i, j) = 0.001 * j;
      }
  }
};

TEST(BedResultFile, FormOfTheLines) {
  BedCase r;
  ASSERT_EQ(writeBedResult(r.m), 0);
  const std::vector<std::string> l = test::lines(r.dir.read("bedres.t"));
  const Model& m = r.m;
  const int points = (r.shape.columnsX + 1) * (r.shape.columnsY + 1);
  ASSERT_EQ(l.size(), 2u + points + m.grid.NoColumns);
  EXPECT_EQ(l[0], "Results from NIVRA 2.0, iter = 417");
  EXPECT_EQ(l[1], cformat("K %d %d %d %d %d %22.17lf %d", m.ctl.MaxI, m.ctl.MaxJ, m.ctl.MaxK, m.ctl.NoSizes,
                          m.grid.NoColumns, m.grid.MaxDepth, m.grid.NoCells));
  // The first grid point of block 1 lies at (istart - 1, jstart - 1).
  EXPECT_EQ(l[2], cformat("1 1 %6.1lf %20.14lf %20.14lf %lf %lf", m.Zgrid(1, 1, 0), m.Zgrid(1, 1, 1),
                          m.Zgrid(1, 1, m.ctl.MaxK), m.BedIJ(3, 1, 1), m.BedIJ(1, 1, 1)));
  // Column 1: layer 1, then layer 0, each thickness and one size.
  const int c1 = m.Bcellt[1];
  EXPECT_EQ(l[2 + points], cformat("1 %d %lf %lf %lf %lf %lf %lf %lf ", c1, m.Broughness[1], m.Croughness[c1],
                                   m.Bformheight[1], m.BSedDistrib(1, 0, 1), m.BSedDistrib(1, 1, 1),
                                   m.BSedDistrib(0, 0, 1), m.BSedDistrib(0, 1, 1)));
}

TEST(BedResultFile, WriteReadWriteGivesTheSameFileAndTheSameGrid) {
  BedCase r;
  ASSERT_EQ(writeBedResult(r.m), 0);
  const std::string first = r.dir.read("bedres.t");
  // The reader knows the plain name only.
  std::filesystem::rename(r.dir / "bedres.t", r.dir / "bedres");
  ASSERT_EQ(writeResult(r.m, 0), 0);
  const int cells = r.m.grid.NoCells, columns = r.m.grid.NoColumns;
  std::vector<double> volumes(r.m.Cvol.data() + 1, r.m.Cvol.data() + 1 + cells);
  // Scramble what the file restores.
  for (int b = 1; b <= columns; ++b) {
    r.m.Broughness[b] = r.m.Bformheight[b] = -1.0;
    r.m.BSedDistrib(1, 1, b) = -1.0;
  }
  r.m.BedIJ(3, 2, 2) = 99.0;
  ASSERT_EQ(readres(r.m), 0) << r.log();
  EXPECT_EQ(r.m.grid.NoCells, cells);
  EXPECT_EQ(r.m.grid.NoColumns, columns);
  for (int c = 1; c <= cells; ++c) EXPECT_NEAR(r.m.Cvol[c], volumes[static_cast<size_t>(c - 1)], 1e-12) << c;
  ASSERT_EQ(writeBedResult(r.m), 0);
  EXPECT_EQ(r.dir.read("bedres.t"), first);
}

// Letter H: one layer per column line (layer 1).
TEST(BedResultFile, LetterHReadsLayerOneOnly) {
  BedCase r;
  ASSERT_EQ(writeBedResult(r.m), 0);
  const int points = (r.shape.columnsX + 1) * (r.shape.columnsY + 1);
  std::vector<std::string> l = test::lines(r.dir.read("bedres.t"));
  l[1][0] = 'H';
  std::string text;
  for (size_t n = 0; n < l.size(); ++n) {
    std::string line = l[n];
    if (n >= 2u + points) {
      // Keep the column values and layer 1 (the first two values after them).
      std::vector<std::string> fields;
      std::string field;
      for (char ch : line + " ")
        if (ch == ' ') {
          if (!field.empty()) fields.push_back(field);
          field.clear();
        } else {
          field += ch;
        }
      line.clear();
      for (size_t f = 0; f < 7; ++f) line += fields[f] + " ";
    }
    text += line + "\n";
  }
  r.dir.write("bedres", text);
  const double layer0 = r.m.BSedDistrib(0, 1, 3);
  r.m.BSedDistrib(1, 1, 3) = -5.0;
  EXPECT_EQ(readres(r.m), 1);  // no result file beside it
  EXPECT_NE(r.log().find("Warning: have not been able to open the file 'result' for reading "), std::string::npos);
  EXPECT_NEAR(r.m.BSedDistrib(1, 1, 3), 0.2 + 0.01 + 3e-4, 1e-6);
  EXPECT_EQ(r.m.BSedDistrib(0, 1, 3), layer0);
}

TEST(BedResultFile, NothingWrittenWithoutColumns) {
  ResultCase r;
  r.m.grid.NoColumns = 0;
  EXPECT_EQ(writeBedResult(r.m), 0);
  EXPECT_FALSE(r.dir.exists("bedres.t"));
}

}  // namespace
}  // namespace nivra
