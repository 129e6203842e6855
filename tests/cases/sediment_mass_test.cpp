// Sediment mass over a whole run on the generated reach: what the inflow
// brought in less what the outflow took out is what the bed gained plus
// what the water holds more than at the start, for each of the three
// forms of the bed exchange. The run has no bed-change driver (F 255 2):
// the bed levels follow the bed change of each step without regridding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// The per-size line of the last continuity table: inflow, outflow,
// suspension, bed layers, bed change (kg).
struct SizeBalance {
  double in = 0, out = 0, susp = 0, layers = 0, change = 0;
  double columns = 0;  // bed change of the columns' levels (Bedmove x area x F 26 x 1000 x SedDensity)
  bool found = false;
};

SizeBalance lastBalance(const std::string& log) {
  SizeBalance b;
  const std::string head = "Size  Inflow (kg)";
  const size_t at = log.rfind(head);
  if (at == std::string::npos) return b;
  const std::string key = "Continuity: Bedchange ";
  const size_t v = log.rfind(key, at);
  if (v == std::string::npos) return b;
  b.columns = std::strtod(log.c_str() + v + key.size(), nullptr);
  const size_t line = log.find('\n', at) + 1;
  int s = 0;
  b.found = std::sscanf(log.c_str() + line, "%d %lg %lg %lg %lg %lg", &s, &b.in, &b.out, &b.susp, &b.layers,
                        &b.change) == 6 && s == 1;
  return b;
}

TEST(SedimentMass, InflowLessOutflowIsBedChangePlusStoredForEveryBedExchange) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    test::ReachRun r;
    r.dir.write("koosurf", test::reachKoosurf());
    std::ostringstream control;
    control << "T sediment reach\nG 1 10 20 11 1\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\n"
            << "K 1 200 5\nF 37 " << mode << "\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 255 2\nF 10 R\n"
            << "M 1 1 0.0005\nF 4 1 10\n";
    test::runCase(r, control.str());
    ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    const SizeBalance b = lastBalance(r.log);
    ASSERT_TRUE(b.found) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    const Model& m = *r.m;
    ASSERT_GT(b.in, 0.0);
    // Suspended mass at the start is 0 (clear water): the stored change is
    // the suspension now.
    const double bedChange = b.change;
    EXPECT_NEAR(b.in - b.out, bedChange + b.susp, 0.01 * b.in)
        << "in " << b.in << " out " << b.out << " susp " << b.susp << " bed " << bedChange << " layers " << b.layers;
    EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
    // The bed levels of the columns moved by the same mass, and the layers hold it.
    EXPECT_NEAR(b.columns, b.change, 0.01 * b.in);
    EXPECT_NEAR(b.layers, b.change, 0.01 * b.in);
    EXPECT_EQ(m.flow.Iter, 200);
  }
}

// The bed-level change of the grid points ("bedres.t", last column) in a
// run without a bed-change driver (F 255 2): each step adds a quarter of
// every column's bed move to each of its four corners, so on columns of
// equal plan area A the points together hold the bed change exactly, as
// A x their sum. The volume of the continuity table weighs each point by
// the columns around it instead (a quarter of the area of each), which is
// exact where every point of a column is shared by four columns, as the
// bed-change driver spreads a move by those areas; on the points of the
// outer edge, which the quarter shares reach from one or two columns only,
// it counts a half or a quarter of the move: on this reach of 4 x 3
// columns that volume comes out a fifth short.
TEST(SedimentMass, GridPointBedChangeHoldsTheBedChangeOfTheColumns) {
  test::ReachRun r;
  r.dir.write("koosurf", test::reachKoosurf());
  test::runCase(r,
                "T sediment reach\nG 1 10 20 11 1\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 200 5\n"
                "F 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 255 2\nF 10 R\nM 1 1 0.0005\nF 4 1 10\n");
  ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
  double bedKg = 0.0, volume = 0.0;
  const size_t at = r.log.rfind("Continuity: Bedchange ");
  const size_t table = r.log.rfind("Volume bed change ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(table, std::string::npos);
  ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Continuity: Bedchange %lg", &bedKg), 1);
  ASSERT_EQ(std::sscanf(r.log.c_str() + table, "Volume bed change %lg", &volume), 1);

  constexpr double A = 10.0 * 5.0;                          // plan area of every column (m2)
  constexpr double KgPerM3 = 0.5 * 1000.0 * 2.65;            // F 26 x 1000 x relative density
  const int lastI = test::Reach::PointsI, lastJ = test::Reach::PointsJ;
  std::istringstream in(r.dir.read("bedres.t"));
  std::string line;
  double sum = 0.0, byArea = 0.0;
  int points = 0;
  // the two header lines, then the grid-point lines
  std::getline(in, line);
  std::getline(in, line);
  while (points < lastI * lastJ && std::getline(in, line)) {
    int i, j;
    double cell, bed, water, rock, change;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf", &i, &j, &cell, &bed, &water, &rock, &change) != 7)
      break;
    ++points;
    sum += change;
    // the columns (i..i+1, j..j+1) of 2..lastI x 2..lastJ that share the point
    const int n = (i > 1 && i < lastI ? 2 : 1) * (j > 1 && j < lastJ ? 2 : 1);
    byArea += 0.25 * n * A * change;
  }
  ASSERT_EQ(points, lastI * lastJ);
  const double trueVolume = bedKg / KgPerM3;
  ASSERT_GT(trueVolume, 1.0);
  // six decimals per point in the file
  EXPECT_NEAR(A * sum, trueVolume, points * 5e-7 * A + 1e-9 * trueVolume);
  EXPECT_NEAR(volume, byArea, points * 5e-7 * A);
  EXPECT_LT(volume, 0.9 * trueVolume);
}

}  // namespace
}  // namespace nivra
