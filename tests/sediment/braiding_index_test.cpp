// Braiding index and thalweg: channels counted as runs of qualifying
// columns across each section, the thalweg through the lowest wet bed and
// its sinuosity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bed_grid.h"
#include "sediment/sediment.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The numbers of the last line of "braided".
std::vector<double> lastBraidedLine(const Model& m) {
  std::istringstream in(readFile(m.path("braided")));
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  std::istringstream values(last);
  std::vector<double> v;
  for (double x; values >> x;) v.push_back(x);
  return v;
}

// Sections i = 1..ni of nj columns, every column with water over it.
struct BraidGrid : test::BedGrid {
  BraidGrid(int ni_, int nj_) : BedGrid(ni_, nj_, 1, 1.0) {
    m.flags.NoWindow = 1;
    m.log.create();
    m.ctl.F368Value1 = 1;
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) m.Zgrid(i, j, m.ctl.MaxK) = 1.0;
  }
  // The bottom cell of column (i, j), which rests on the bed at z.
  void setBed(int i, int j, double z) {
    const int c = cell(column(i, j), 1);
    m.Czcenter[c] = z + m.Ckdist[c];
  }
};

// Columns of one section, wet where listed (the others dry), with the bed
// shear 0.15 Pa on the wet ones: only the first two thresholds are passed.
TEST(BraidingIndex, ChannelsAreRunsAtLeastTheMinimumWidth) {
  const struct {
    std::vector<int> wet;
    int minWidth;
    double channels;
  } cases[] = {
      {{5, 6, 9, 10, 11, 12, 13, 14}, 3, 1.0},  // the run of two is too narrow
      {{12, 13, 14, 15, 16}, 3, 1.0},           // a run reaching the last column counts
      {{14, 15, 16}, 4, 0.0},
      {{1, 2, 3, 5, 6, 7}, 3, 2.0},
      {{}, 1, 0.0},
  };
  for (const auto& c : cases) {
    BraidGrid g(1, 16);
    g.m.ctl.F368Value6 = c.minWidth;
    for (int j = 1; j <= 16; ++j) {
      const bool wet = std::find(c.wet.begin(), c.wet.end(), j) != c.wet.end();
      if (!wet) g.makeDry(1, j);
      else g.setShear(g.column(1, j), 0.15);
    }
    ASSERT_EQ(braidingIndex(g.m), 0);
    const std::vector<double> v = lastBraidedLine(g.m);
    ASSERT_EQ(v.size(), 8u);
    // stime, shear 2, 3, 4, shear 1, wet, depth, sinuosity
    EXPECT_EQ(v[1], c.channels) << c.wet.size();
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v[4], c.channels);
    EXPECT_EQ(v[5], c.channels);
    EXPECT_EQ(v[6], 1.0);  // water over the whole section
  }
}

// A straight channel with its trough on the centre line j = 3: the thalweg
// is as long as the straight line and its points lie on the trough.
TEST(BraidingIndex, StraightTroughHasSinuosityOne) {
  BraidGrid g(6, 5);
  g.m.ctl.F378Option = 1;
  g.m.flow.stime = 120.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) g.setBed(i, j, 0.2 * std::abs(j - 3));
  std::ofstream(g.m.path("thalweg")) << "Thalweg file, time, x, y, z\n\n";
  ASSERT_EQ(braidingIndex(g.m), 0);
  EXPECT_NEAR(lastBraidedLine(g.m)[7], 1.0, 1e-9);
  std::string expected = "Thalweg file, time, x, y, z\n\n\n\nTime 120.000000 sec.\n";
  for (int i = 1; i <= 6; ++i) expected += std::to_string(i) + ".000000 3.000000 0.000000\n";
  EXPECT_EQ(readFile(g.m.path("thalweg")), expected);
}

// A dry section breaks the thalweg; a step of the trough by one column
// across one section lengthens it by the diagonal.
TEST(BraidingIndex, DrySectionBreaksTheThalweg) {
  BraidGrid g(5, 5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) g.setBed(i, j, (i == 2 ? j != 4 : j != 3) ? 1.0 : 0.0);
  for (int j = 1; j <= 5; ++j) g.makeDry(3, j);
  ASSERT_EQ(braidingIndex(g.m), 0);
  const std::vector<double> v = lastBraidedLine(g.m);
  // Segments 1-2 (diagonal over a straight length of 1) and 4-5 (1 over 1).
  EXPECT_NEAR(v[7], (std::sqrt(2.0) + 1.0) / 2.0, 1e-6);
  EXPECT_NEAR(v[5], 4.0 / 5.0, 1e-6);
}

TEST(BraidingIndex, NoSectionWritesZeros) {
  BraidGrid g(3, 4);
  g.m.ctl.F368Value1 = 4;
  g.m.flow.Iter = 200;
  ASSERT_EQ(braidingIndex(g.m), 0);
  EXPECT_EQ(lastBraidedLine(g.m), std::vector<double>(8, 0.0));
  EXPECT_EQ(g.log().find("PauseFlag"), std::string::npos);
}

// One section in twenty with an active channel: index 0.05. Past step 10
// the run halts at point 111, which without a window is a log line.
TEST(BraidingIndex, DyingBraidsPauseAfterStepTen) {
  for (const int iter : {10, 200}) {
    BraidGrid g(20, 3);
    g.m.ctl.F368Value6 = 1;
    g.m.flow.Iter = iter;
    for (int j = 1; j <= 3; ++j) g.setShear(g.column(1, j), 1.0);
    ASSERT_EQ(braidingIndex(g.m), 0);
    EXPECT_NEAR(lastBraidedLine(g.m)[4], 0.05, 1e-12);
    EXPECT_EQ(g.log().find("PauseFlag = 111") != std::string::npos, iter == 200) << iter;
    EXPECT_EQ(g.m.flags.PauseFlag.load(), 0);
  }
}

// Either file that cannot take its lines (a folder in its place) ends the
// run; the thalweg is appended only with F 378.
TEST(BraidingIndex, UnopenableFileEndsTheRun) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& k : {Case{"braided", "Error in opening braided file\n\n"},
                        Case{"thalweg", "Error in opening thalweg file\n\n"}}) {
    SCOPED_TRACE(k.file);
    BraidGrid g(2, 2);
    g.m.ctl.F378Option = 1;
    std::filesystem::create_directory(g.m.path(k.file));
    EXPECT_EQ(test::exitCodeOf([&] { braidingIndex(g.m); }), -1);
    EXPECT_NE(g.log().find(k.message), std::string::npos);
  }
}

}  // namespace
}  // namespace nivra
