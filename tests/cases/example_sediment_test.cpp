// The example case examples/sediment run end to end as ./run.sh runs it:
// sand fed with the inflow of a straight reach 200 m long, 20 m wide and
// 1.5 m deep, far above what the slow flow carries, for 60 steps of 30 s,
// the bed moving the grid. What the run must show is checked against
// arithmetic of the case alone: the sand the inflow brought, Q C T, less
// what the outflow took out, lies in the bed (the grid points' rise over the
// plan area each point stands for) and in the water (the concentrations
// over the cell volumes); it lies where sand falling through the depth
// reaches the bed; and the short non-erodible reach at the outflow kept
// its bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "example_case.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// The example's numbers, as its control file and koosurf give them.
constexpr int PointsI = 41, PointsJ = 6;        // 5 m apart along the reach, 4 m across
constexpr double ColumnArea = 5.0 * 4.0;        // m2
constexpr double Discharge = 10.0;              // m3/s
constexpr double Inflow = 0.001;                // volume fraction of solids in the inflow
constexpr double Duration = 60 * 30.0;          // K 1 60 steps of F 33 30 s
constexpr double Width = 20.0, Depth = 1.5, Fall = 0.02;
constexpr double KgPerSolidM3 = 1000.0 * 2.65;  // relative density 2.65 (F 11 default)
constexpr double SolidFraction = 0.5;           // of the bed (F 26 default)
constexpr int FirstFixedLine = 39;              // koomin at the bed from grid line 39 on

struct SedimentExample {
  test::ReachRun run;
  std::map<std::pair<int, int>, double> startBed;  // grid point -> bed level of koosurf
  explicit SedimentExample(const std::string& control = test::exampleFile("sediment", "control")) {
    for (const char* name : {"koosurf", "koomin"}) run.dir.write(name, test::exampleFile("sediment", name));
    std::istringstream in(test::exampleFile("sediment", "koosurf"));
    int i, j;
    double x, y, bed, water;
    while (in >> i >> j >> x >> y >> bed >> water) startBed[{i, j}] = bed;
    test::runCase(run, control);
  }
  const Model& m() const { return *run.m; }
  // The rise of the bed at grid point (i, j) since the start.
  double rise(int i, int j) const { return m().Zgrid(i, j, 1) - startBed.at({i, j}); }
  // Its share of the bed volume: a quarter of every column around it.
  static double pointArea(int i, int j) {
    const int columns = (i > 1 && j > 1) + (i < PointsI && j > 1) + (i > 1 && j < PointsJ) +
                        (i < PointsI && j < PointsJ);
    return 0.25 * columns * ColumnArea;
  }
  // Bed volume gained over the grid lines first..last (m3, pores included).
  double bedVolume(int first = 1, int last = PointsI) const {
    double v = 0.0;
    for (int i = first; i <= last; ++i)
      for (int j = 1; j <= PointsJ; ++j) v += rise(i, j) * pointArea(i, j);
    return v;
  }
  double suspendedMass() const {
    double v = 0.0;
    for (int c = 1; c <= m().grid.NoCells; ++c) v += m().Cvol[c] * m().Cconc(1, c);
    return v * KgPerSolidM3;
  }
};

const SedimentExample& example() {
  static const SedimentExample e;
  return e;
}

// The last line of the log's end summary: bed change, inflow, outflow (kg).
struct Booked {
  double bed = 0, in = 0, out = 0;
  bool found = false;
};
Booked booked(const std::string& log) {
  Booked b;
  const size_t at = log.rfind("Continuity: Bedchange ");
  b.found = at != std::string::npos && std::sscanf(log.c_str() + at, "Continuity: Bedchange %lg kg, Inflow %lg kg, Outflow %lg kg",
                                                   &b.bed, &b.in, &b.out) == 3;
  return b;
}

TEST(ExampleSediment, TheSandFedInIsInTheBedTheWaterOrTheOutflow) {
  const SedimentExample& e = example();
  ASSERT_EQ(e.run.code, 0) << e.run.log.substr(e.run.log.size() > 3000 ? e.run.log.size() - 3000 : 0);
  EXPECT_EQ(e.run.log.find("not available"), std::string::npos);
  EXPECT_NEAR(e.m().flow.stime, Duration, 1e-6);
  const Booked b = booked(e.run.log);
  ASSERT_TRUE(b.found);

  // What the inflow brought: Q C T of solids.
  const double in = Discharge * Inflow * Duration * KgPerSolidM3;
  EXPECT_NEAR(b.in, in, 1e-6 * in);
  const double bed = e.bedVolume() * SolidFraction * KgPerSolidM3;
  const double water = e.suspendedMass();  // clear water at the start
  // The slow flow carries little: most of the sand stays in the reach.
  EXPECT_GT(bed, 0.8 * in);
  EXPECT_LT(b.out, 0.1 * in);
  EXPECT_NEAR(in - b.out, bed + water, 0.01 * in)
      << "in " << in << " out " << b.out << " bed " << bed << " water " << water;
  // The log's bed change is the grid's.
  EXPECT_NEAR(b.bed, bed, 1e-3 * in);
}

// Sand spread evenly over the depth at the inflow and falling at w through
// water moving at U reaches the bed between the inflow and L = U h / w
// downstream, an even layer with its middle at L / 2. The turbulence holds
// some of it up longer: the deposit's middle lies further on, within L,
// almost all of it within 3 L, and nowhere is it thicker than that layer,
// Q C T / (B L F 26), though near the inflow nearly as thick.
TEST(ExampleSediment, TheSandLiesWhereItFallsToTheBed) {
  const SedimentExample& e = example();
  ASSERT_EQ(e.run.code, 0);
  const double U = Discharge / (Width * Depth), L = U * Depth / Fall;
  double volume = 0.0, moment = 0.0;
  for (int i = 1; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) {
      const double v = std::max(e.rise(i, j), 0.0) * e.pointArea(i, j);
      volume += v, moment += v * 5.0 * (i - 1);
    }
  ASSERT_GT(volume, 0.0);
  const double middle = moment / volume;
  EXPECT_GT(middle, 0.5 * L);
  EXPECT_LT(middle, L);
  EXPECT_GT(e.bedVolume(1, static_cast<int>(3 * L / 5.0) + 1), 0.95 * e.bedVolume());
  const double layer = Discharge * Inflow * Duration / (Width * L * SolidFraction);
  double thickest = 0.0;
  for (int i = 1; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) thickest = std::max(thickest, e.rise(i, j));
  EXPECT_LT(thickest, layer);
  EXPECT_GT(thickest, 0.8 * layer);
}

// The non-erodible reach at the outflow (koomin at the bed level there)
// keeps the default outflow from eroding the last columns.
TEST(ExampleSediment, TheNonErodibleOutflowReachKeepsItsBed) {
  const SedimentExample& e = example();
  ASSERT_EQ(e.run.code, 0);
  for (int i = FirstFixedLine; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) EXPECT_GT(e.rise(i, j), -1e-4) << "grid point " << i << " " << j;
}

// A slide block under the bed (F 236 2, its grid generated again once the
// groups are read) moves the bed above it by what its surface moved, for 8
// steps. The slide moves soil down the slope and makes none: the grid's
// bed holds what the water left (Q C T less the outflow and what is still
// suspended) within 0.1 % of the sand that came and went, and the
// bed-change record of every grid point is its rise. (The bed lost the
// net of the slide block's surface update, 14.6 kg, 0.22 %.)
TEST(ExampleSediment, TheSlideBlockKeepsTheBedItSlides) {
  std::string control = test::exampleFile("sediment", "control");
  control = test::replaced(test::replaced(test::withF2(control, "YHUYSX"), "G 1 45 10 11 1", "G 1 45 20 11 1"),
                           "K 1 60 5", "K 1 8 5") +
            "F 236 2 0 0 0.8\n";
  ASSERT_NE(control.find("K 1 8 5"), std::string::npos);
  const SedimentExample e(control);
  ASSERT_EQ(e.run.code, 0) << e.run.log.substr(e.run.log.size() > 3000 ? e.run.log.size() - 3000 : 0);
  ASSERT_NE(e.run.log.find("Total volume change due to slides"), std::string::npos) << "no slide block computed";
  const Booked b = booked(e.run.log);
  ASSERT_TRUE(b.found);
  const double in = Discharge * Inflow * 8 * 30.0 * KgPerSolidM3;
  const double bed = e.bedVolume() * SolidFraction * KgPerSolidM3;
  EXPECT_NEAR(bed + e.suspendedMass(), in - b.out, 1e-3 * (in + b.out))
      << "in " << in << " out " << b.out << " bed " << bed << " water " << e.suspendedMass();
  for (int i = 1; i <= PointsI; ++i)
    for (int j = 1; j <= PointsJ; ++j) EXPECT_NEAR(e.m().BedIJ(1, i, j), e.rise(i, j), 1e-9) << i << " " << j;
}

}  // namespace
}  // namespace nivra
