// The koosurf files of block 1: the grid as it is, every second grid line,
// the grid refined to twice the resolution, and the failures when a file
// cannot be created.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Plan position, bed, surface and non-erodible bed of grid point (i, j) at
// real-valued indices; the bilinear terms make a wrong choice of the points
// averaged for a refined point show. Every value used is exact in binary.
double fx(double i, double j) { return 100.0 + 10.0 * i + j; }
double fy(double i, double j) { return 200.0 + i + 10.0 * j; }
double fbed(double i, double j) { return 0.5 * i - 0.25 * j; }
double fsurface(double i, double j) { return 3.0 + 0.125 * i * j; }
double fmin(double i, double j) { return -2.0 + 0.5 * i * j - 0.25 * i; }

struct KoosurfCase : test::SizedModel {
  // Block 1 with cells i = istart..iend, j = jstart..jend in a 5 x 4 grid
  // of 3 levels, every grid point set from the functions above.
  KoosurfCase(int istart, int iend, int jstart, int jend)
      : SizedModel({.maxI = 5, .maxJ = 4, .maxK = 3}, test::Arrays::Structured) {
    for (int i = 0; i <= 6; ++i) {
      for (int j = 0; j <= 5; ++j) {
        m.Xgrid(i, j) = fx(i, j);
        m.Ygrid(i, j) = fy(i, j);
        m.Zgrid(i, j, 1) = fbed(i, j);
        m.Zgrid(i, j, 2) = -99.0;  // never written
        m.Zgrid(i, j, 3) = fsurface(i, j);
        m.BedIJ(3, i, j) = fmin(i, j);
      }
    }
    m.grid.NoBlocks = 1;
    m.grid.blocks[1].istart = istart;
    m.grid.blocks[1].iend = iend;
    m.grid.blocks[1].jstart = jstart;
    m.grid.blocks[1].jend = jend;
  }
};

// Block 1 with istart 2, iend 4, jstart 2, jend 3: grid points i 1..4, j 1..3.
const char* const Koosurf1 =
    "1 1 111.000000 211.000000 0.250000 3.125000\n"
    "1 2 112.000000 221.000000 0.000000 3.250000\n"
    "1 3 113.000000 231.000000 -0.250000 3.375000\n"
    "2 1 121.000000 212.000000 0.750000 3.250000\n"
    "2 2 122.000000 222.000000 0.500000 3.500000\n"
    "2 3 123.000000 232.000000 0.250000 3.750000\n"
    "3 1 131.000000 213.000000 1.250000 3.375000\n"
    "3 2 132.000000 223.000000 1.000000 3.750000\n"
    "3 3 133.000000 233.000000 0.750000 4.125000\n"
    "4 1 141.000000 214.000000 1.750000 3.500000\n"
    "4 2 142.000000 224.000000 1.500000 4.000000\n"
    "4 3 143.000000 234.000000 1.250000 4.500000\n";

// Points (1, 1), (1, 3), (3, 1), (3, 3), numbered afresh.
const char* const KoosurfCor =
    "1 1 111.000000 211.000000 0.250000 3.125000\n"
    "1 2 113.000000 231.000000 -0.250000 3.375000\n"
    "2 1 131.000000 213.000000 1.250000 3.375000\n"
    "2 2 133.000000 233.000000 0.750000 4.125000\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The refined file expected for grid points i0..i1, j0..j1: index (I, J)
// lies at the grid position ((I + 1) / 2, (J + 1) / 2), where the grid
// functions give the value directly.
std::string refined(int i0, int i1, int j0, int j1, bool nonErodible) {
  std::string text;
  auto put = [&](int I, int J) {
    const double i = (I + 1) / 2.0, j = (J + 1) / 2.0;
    char line[200];
    if (nonErodible)
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", I, J, fx(i, j), fy(i, j), fmin(i, j));
    else
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", I, J, fx(i, j), fy(i, j), fbed(i, j),
                    fsurface(i, j));
    text += line;
  };
  for (int i = i0; i <= i1; ++i) {
    for (int j = j0; j <= j1; ++j) {
      put(2 * i - 1, 2 * j - 1);
      if (i < i1) put(2 * i, 2 * j - 1);
      if (j < j1) put(2 * i - 1, 2 * j);
      if (i < i1 && j < j1) put(2 * i, 2 * j);
    }
  }
  return text;
}

int openFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(KoosurfWriter, GoldenFilesOfASmallBlock) {
  KoosurfCase c(2, 4, 2, 3);
  ASSERT_EQ(writeKoosurf(c.m), 0);
  EXPECT_EQ(c.dir.read("koosurf.1"), Koosurf1);
  EXPECT_EQ(c.dir.read("koosurf.cor"), KoosurfCor);

  const std::string fin = c.dir.read("koosurf.fin");
  EXPECT_EQ(lines(fin).size(), 7u * 5u);
  EXPECT_EQ(fin, refined(1, 4, 1, 3, false));
  // The first lines in the order of the rule: point, east midpoint, north
  // midpoint, centre; the last column of j has no north midpoint.
  const std::vector<std::string> first = lines(fin);
  const char* const order[] = {"1 1 ", "2 1 ", "1 2 ", "2 2 ", "1 3 ", "2 3 ", "1 4 ", "2 4 ", "1 5 ", "2 5 ", "3 1 "};
  for (size_t n = 0; n < std::size(order); ++n) EXPECT_EQ(first[n].rfind(order[n], 0), 0u) << first[n];
  // The centre of cell column (2, 2): the mean of its four corners.
  EXPECT_EQ(first[3], "2 2 116.500000 216.500000 0.375000 3.281250");

  EXPECT_EQ(c.dir.read("koomin.fin"), refined(1, 4, 1, 3, true));
  EXPECT_EQ(lines(c.dir.read("koomin.fin"))[3], "2 2 116.500000 216.500000 -1.250000");
}

TEST(KoosurfWriter, SecondFileHasTheLinesOrderedByJ) {
  KoosurfCase c(2, 4, 2, 3);
  ASSERT_EQ(writeKoosurf(c.m), 0);
  const std::vector<std::string> byI = lines(Koosurf1);
  std::string expected;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) expected += byI[(i - 1) * 3 + (j - 1)] + "\n";
  EXPECT_EQ(c.dir.read("koosurf.2"), expected);
}

// With istart 1 the grid points start at line 0, and the refined indices at -1.
TEST(KoosurfWriter, RefinedIndicesFromGridLineZero) {
  KoosurfCase c(1, 2, 1, 1);
  ASSERT_EQ(writeKoosurf(c.m), 0);
  const std::string fin = c.dir.read("koosurf.fin");
  EXPECT_EQ(fin, refined(0, 2, 0, 1, false));
  EXPECT_EQ(fin.rfind("-1 -1 ", 0), 0u);
  EXPECT_EQ(lines(fin).size(), 5u * 3u);
  EXPECT_EQ(lines(c.dir.read("koosurf.cor")).size(), 2u * 1u);
}

// A file that cannot be written (a folder of that name stands in the way)
// ends the run and names it: the files before it are whole, the ones after
// are not made, nothing stays open and no temporary is left.
TEST(KoosurfWriter, FileThatCannotBeWrittenEndsTheRun) {
  // The five files are one writing: a file that cannot be put in place
  // leaves the others unwritten too, those before it included.
  const std::vector<const char*> files = {"koosurf.1", "koosurf.cor", "koosurf.fin", "koomin.fin", "koosurf.2"};
  for (const char* blocked : {"koosurf.1", "koosurf.fin", "koomin.fin", "koosurf.2"}) {
    SCOPED_TRACE(blocked);
    KoosurfCase c(2, 4, 2, 3);
    std::filesystem::create_directory(c.dir / blocked);
    const int before = openFiles();
    EXPECT_EQ(test::exitCodeOf([&] { writeKoosurf(c.m); }), -3);
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(c.m.WarningText.get(), std::string("cannot write file '") + blocked + "' ");
    for (const char* name : files) {
      if (name != std::string(blocked)) {
        EXPECT_FALSE(c.dir.exists(name)) << name;
      }
    }
    for (const auto& e : std::filesystem::directory_iterator(c.dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// Block 1 must lie inside the structured arrays: an empty record (grid
// line -1) or a block past the border line writes nothing.
TEST(KoosurfWriter, BlockOutsideTheArraysWritesNothing) {
  struct Case {
    const char* name;
    int istart, iend, jstart, jend;
  };
  const Case cases[] = {
      {"empty block record", 0, 0, 0, 0},
      {"past the last grid line in i", 2, 7, 2, 3},
      {"past the last grid line in j", 2, 4, 2, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KoosurfCase c(k.istart, k.iend, k.jstart, k.jend);
    EXPECT_EQ(writeKoosurf(c.m), -1);
    EXPECT_EQ(c.m.WarningText.get(), " Could not write koosurf files ");
    EXPECT_FALSE(c.dir.exists("koosurf.1"));
  }
  test::CaseDir dir;
  auto m = std::make_unique<Model>(dir.path());  // no arrays at all
  m->grid.blocks[1] = Block{.istart = 2, .iend = 3, .jstart = 2, .jend = 3};
  EXPECT_EQ(writeKoosurf(*m), -1);
  EXPECT_FALSE(dir.exists("koosurf.1"));
}

}  // namespace
}  // namespace nivra
