// Dune survey along a grid line: crests and troughs in a window, dune
// heights and lengths from crest to crest, the crest speed between two
// surveys, and the flow means over the dunes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::vector<double>> dataLines(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::vector<double> v;
    for (double x; values >> x;) v.push_back(x);
    if (!v.empty()) rows.push_back(v);
  }
  return rows;
}

// Grid points i = 0..60 on line j = 2, 2 m apart in x; the section runs
// from i = 1 to i = last + 1 (points 0..last). The initial bed rises 0.01 m per point; the water
// surface lies at 3 m. Every point has the same water column of two cells.
struct DuneLine : test::SizedModel {
  explicit DuneLine(int last, int window)
      : SizedModel({.maxI = 60, .maxJ = 5, .maxK = 3, .cells = 10, .surfaces = 10, .points = 10}, test::Arrays::All,
                   [](Model& mm) { mm.log.create(); }) {
    m.ctl.F370Value1 = 5, m.ctl.F370Value2 = 1, m.ctl.F370Value3 = last + 1, m.ctl.F370Value4 = 2;
    m.ctl.F370Value5 = window;
    m.ctl.TimeStep = 2.0;
    for (int i = 0; i <= 60; ++i) {
      m.Xgrid(i, 2) = 2.0 * i;
      m.BedIJ(0, i, 2) = 0.01 * i;
      m.Zgrid(i, 2, 1) = 0.5;
      m.Zgrid(i, 2, m.ctl.MaxK) = 3.0;
      m.Zgrid(i, 2, 0) = 1;
    }
    // Cell 1 at the bed, cell 2 above it.
    m.Ccellt[1] = 2, m.Csurft[1] = 1, m.Csurft[2] = 2;
    m.Cxvel[1] = 3.0, m.Cyvel[1] = 4.0;
    m.Cgamma[1] = 0.2, m.Cgamma[2] = 0.4;
    m.Ckdist[1] = m.Ckdist[2] = 0.25;
    m.Cvol[1] = m.Cvol[2] = 0.5;
    m.Fflux[1] = -10.0, m.Fflux[2] = 5.0;
  }
  void bed(int p, double z) { m.Zgrid(1 + p, 2, 1) = z; }
  double rise(int p) const { return m.Zgrid(1 + p, 2, 1) - m.BedIJ(0, 1 + p, 2); }
  double x(int p) const { return m.Xgrid(1 + p, 2); }
  // A wave with crests at `crest` and crest + 20 and troughs between.
  void wave(int last, int crest) {
    for (int p = 0; p <= last; ++p) bed(p, 1.0 + std::cos(2.0 * std::numbers::pi * (p - crest) / 20.0));
  }
  int mark(int p) const { return m.side.DuneMark[p]; }
};

// Window 2 over the beds 1.0 1.2 1.5 1.2 1.0 (points 2..6 of a section
// whose other points lie at 0.5): only the middle is a crest; the outer
// points see the low points beyond the five. A flat bed is all troughs.
TEST(DuneModel, CrestsAndTroughsInTheWindow) {
  DuneLine d(8, 2);
  const double beds[] = {1.0, 1.2, 1.5, 1.2, 1.0};
  for (int k = 0; k < 5; ++k) d.bed(2 + k, beds[k]);
  ASSERT_EQ(duneModel(d.m), 0);
  const int expected[] = {-1, -1, 0, 0, 1, 0, 0, -1, -1};
  for (int p = 0; p <= 8; ++p) EXPECT_EQ(d.mark(p), expected[p]) << p;

  DuneLine flat(8, 2);
  ASSERT_EQ(duneModel(flat.m), 0);
  for (int p = 0; p <= 8; ++p) EXPECT_EQ(flat.mark(p), -1) << p;
  const auto summary = dataLines(readFile(flat.m.path("dune")));
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0], (std::vector<double>{0.0, 2.5, 0.0, 0.0, 0.0}));
  EXPECT_EQ(dataLines(readFile(flat.m.path("dunediff"))).size(), 0u);
}

// Crests at points 10 and 30 with a trough at 20: one dune of length
// x(29) - x(10) and of the crests' mean rise above the trough, each from
// the initial bed; the last crest has no crest ahead and gives no dune.
TEST(DuneModel, DuneBetweenTwoCrests) {
  DuneLine d(40, 3);
  d.wave(40, 10);
  d.m.flow.stime = 60.0;
  ASSERT_EQ(duneModel(d.m), 0);
  ASSERT_EQ(d.mark(10), 1);
  ASSERT_EQ(d.mark(30), 1);
  ASSERT_EQ(d.mark(20), -1);
  const double height = (d.rise(10) + d.rise(30)) * 0.5 - d.rise(20), length = d.x(29) - d.x(10);
  const auto dunes = dataLines(readFile(d.m.path("dunediff")));
  ASSERT_EQ(dunes.size(), 1u);
  // Flow means of the two-cell column: exchange (10 + 5) x 0.002 / 0.5,
  // eddy diffusion 0.3, speed (5 + 0) / 2 and its Froude number over 0.5 m.
  const std::vector<double> want = {0.06, 0.3, 2.5 / std::sqrt(9.81), 2.5, height, length, 60.0, 1.0};
  ASSERT_EQ(dunes[0].size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(dunes[0][k], want[k], 1e-6) << k;
  const auto summary = dataLines(readFile(d.m.path("dune")));
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_NEAR(summary[0][2], height, 1e-6);
  EXPECT_NEAR(summary[0][3], length, 1e-6);
  EXPECT_EQ(summary[0][4], 0.0);  // no earlier survey
}

// Crests at 10 and 30 move to 12 and 32 between two surveys: each moved
// x(12) - x(10); the speed is their sum per dune over the survey interval.
// The moved wave also falls away from point 0, which makes it a crest of
// its window on the section: two dunes in the second survey.
TEST(DuneModel, CrestSpeedBetweenSurveys) {
  DuneLine d(40, 3);
  d.wave(40, 10);
  ASSERT_EQ(duneModel(d.m), 0);
  d.wave(40, 12);
  ASSERT_EQ(duneModel(d.m), 0);
  ASSERT_EQ(d.mark(12), 1);
  ASSERT_EQ(d.mark(32), 1);
  ASSERT_EQ(d.mark(0), 1);
  const auto summary = dataLines(readFile(d.m.path("dune")));
  ASSERT_EQ(summary.size(), 2u);
  const double shift = (d.x(12) - d.x(10)) + (d.x(32) - d.x(30));
  EXPECT_NEAR(summary[1][4], shift / 2.0 / (5 * 2.0), 1e-9);
  EXPECT_EQ(d.m.side.DuneCallCount, 2);
}

TEST(DuneModel, SectionLimits) {
  {
    DuneLine d(5, 2);
    d.m.ctl.F370Value3 = 5002;
    EXPECT_EQ(test::exitCodeOf([&] { duneModel(d.m); }), -1);
    EXPECT_NE(d.log().find("Error in F 370 data set. Recompile if the section has more than 5000 cells\n"),
              std::string::npos);
  }
  {
    DuneLine d(60, 2);
    EXPECT_EQ(test::exitCodeOf([&] { duneModel(d.m); }), -1);
    EXPECT_NE(d.log().find("lies outside the grid"), std::string::npos);
  }
  {
    DuneLine d(5, 2);
    std::filesystem::create_directory(d.m.path("dunediff"));
    EXPECT_EQ(test::exitCodeOf([&] { duneModel(d.m); }), -1);
    EXPECT_NE(d.log().find("Error in opening dunediff file\n\n"), std::string::npos);
  }
}

// After the first survey made both files, a file that cannot take the lines
// of a later survey (a folder in its place) ends the run too.
TEST(DuneModel, AFileThatCannotTakeALaterSurveyEndsTheRun) {
  for (const std::string file : {"dune", "dunediff"}) {
    SCOPED_TRACE(file);
    DuneLine d(5, 2);
    ASSERT_EQ(duneModel(d.m), 0);
    std::filesystem::remove(d.m.path(file));
    std::filesystem::create_directory(d.m.path(file));
    EXPECT_EQ(test::exitCodeOf([&] { duneModel(d.m); }), -1);
    EXPECT_NE(d.log().find("Error in opening " + file + " file\n\n"), std::string::npos) << d.log();
  }
}

}  // namespace
}  // namespace nivra
