// The log's figures of the bed after a sediment run of examples/sediment:
// "Total change in bed levels" (kg) and the last table's "Volume bed
// change" (m3) are the bed the run moved, weighed from the grid: every
// column that holds water, its plan area times the mean change of its
// four corners since the run began (a point shared by blocks, or by a
// refined window and its block, weighed once for each column around it).
// The run begins from the bed it is given: a bed the geodata gave after
// the grid was read (letter V), the bed an earlier sediment run left (a
// second letter S), and the reach with a trench under a refined window.
// The bed holds what the water left in it in this run too: In - Out -
// Susp of its last table plus what was suspended at its start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bed_weighing.h"
#include "example_case.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr double Packing = 0.5;                  // F 26 of the example
using test::SolidKg;                             // a cubic metre of solids
constexpr double Share = 0.001;                  // of the throughput
constexpr double RoundingKg = 1.0;               // the log's printed figures
constexpr double GeodataBelow = 0.1;             // m, the geodata's bed under the example's
constexpr int TrenchI = 16;                      // the trench's grid line
constexpr double Trench = 1.0;                   // m

// A run of the example: its letters, the letters up to the start of its
// last sediment run, the data sets added, and the trench and the geodata
// it is given.
struct TotalsRun {
  const char* name;
  std::string letters, startLetters;  // the run, and the run up to the start of its last S
  std::string extra;
  bool trench = false, geodata = false;
};

void PrintTo(const TotalsRun& s, std::ostream* os) { *os << s.name; }

// The example's koosurf or koomin with its levels (the fifth value) 1 m
// lower at grid line i = TrenchI.
std::string withTrench(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    int i, j;
    double x, y, z;
    char rest[80] = "";
    const int n = std::sscanf(line.c_str(), "%d %d %lf %lf %lf %79[^\n]", &i, &j, &x, &y, &z, rest);
    if (n < 5) continue;
    char text[200];
    std::snprintf(text, sizeof text, "%d %d %lf %lf %lf%s%s\n", i, j, x, y, z - (i == TrenchI ? Trench : 0.0),
                  n == 6 ? " " : "", n == 6 ? rest : "");
    out += text;
  }
  return out;
}

// Bed points "E x y z" every 2.5 m along and 2 m across the example's
// reach and a little beyond, on its plane bed (10 m - 0.001 x) less
// GeodataBelow.
std::string geodataBelowTheBed() {
  std::string text;
  for (int a = -1; a <= 81; ++a)
    for (int b = -1; b <= 11; ++b) {
      const double x = 2.5 * a, y = 2.0 * b;
      char line[100];
      std::snprintf(line, sizeof line, "E %lf %lf %lf\n", x, y, 10.0 - 0.001 * x - GeodataBelow);
      text += line;
    }
  return text;
}

std::unique_ptr<test::ReachRun> run(const TotalsRun& s, const std::string& letters) {
  auto r = std::make_unique<test::ReachRun>();
  test::copyExample("sediment", r->dir);
  if (s.trench) {
    r->dir.write("koosurf", withTrench(test::exampleFile("sediment", "koosurf")));
    r->dir.write("koomin", withTrench(test::exampleFile("sediment", "koomin")));
  }
  if (s.geodata) r->dir.write("geodata", geodataBelowTheBed());
  std::string control = test::replaced(test::exampleFile("sediment", "control"), "G 1 45 10 11 1", "G 1 45 20 11 1");
  control = test::replaced(control, "K 1 60 5", "K 1 20 5");
  control = test::withF2(control, letters);
  EXPECT_FALSE(control.empty());
  test::runCase(*r, control + s.extra);
  return r;
}

// The last continuity table's line of size 1: what the water left in the
// bed in the run (In - Out - Susp + the suspension at its start, which is
// Defect + BedLayerCh) and its throughput.
struct Water {
  double left = std::nan(""), throughput = 0.0;
};
Water lastWater(const std::string& log) {
  Water w;
  const size_t head = log.rfind("Size  Inflow (kg)");
  if (head == std::string::npos) return w;
  int s;
  double in, out, susp, layers, change, defect;
  if (std::sscanf(log.c_str() + log.find('\n', head) + 1, "%d %lg %lg %lg %lg %lg %lg", &s, &in, &out, &susp, &layers,
                  &change, &defect) == 7)
    w.left = layers + defect, w.throughput = in + out;
  return w;
}

class BedTotals : public ::testing::TestWithParam<TotalsRun> {};

TEST_P(BedTotals, TheLogsBedFiguresAreTheGridsFromTheBedTheRunStartedFrom) {
  const TotalsRun& s = GetParam();
  const auto start = run(s, s.startLetters);
  ASSERT_EQ(start->code, 0) << start->log;
  const auto r = run(s, s.letters);
  ASSERT_EQ(r->code, 0) << r->log.substr(r->log.size() > 3000 ? r->log.size() - 3000 : 0);
  const Water water = lastWater(r->log);
  ASSERT_GT(water.throughput, 0.0) << r->log;
  const double allowed = Share * water.throughput + RoundingKg;

  const double grid = test::bedVolumeChange(*r->m, *start->m) * Packing * SolidKg;
  EXPECT_NEAR(test::lastLogValue(r->log, "qubic meters or "), grid, allowed) << "the log's total";
  EXPECT_NEAR(test::lastLogValue(r->log, "Volume bed change ") * Packing * SolidKg, grid, allowed) << "the last table's";
  EXPECT_NEAR(grid, water.left, allowed) << "the grid's bed against the water's";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BedTotals,
    ::testing::Values(TotalsRun{"TheExample", "YHUS", "YHU", ""},
                      TotalsRun{"OnTheBedOfTheGeodata", "YHUVS", "YHUV", "", false, true},
                      TotalsRun{"TheSecondOfTwoRuns", "YHUSS", "YHUS", ""},
                      TotalsRun{"TheTrenchUnderAWindowOverIt", "YHUS", "YHU", "F 130 16 16 4 4\n", true},
                      TotalsRun{"TheTrenchUnderTheWindowOfReadme", "YHUS", "YHU", "F 130 15 18 4 4\n", true}),
    [](const ::testing::TestParamInfo<TotalsRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivra
