// Sediment mass over a whole run on the generated reach: what the inflow
// brought in less what the outflow took out is what the bed gained plus
// what the water holds more than at the start, for each of the three
// forms of the bed exchange, with the bed levels following the bed change
// of each step without regridding (F 255 2) and with the grid moving with
// the bed over a reach that starts without sediment, where the grid's own
// bed levels hold the mass.
// On a longer reach with a steady suspended load over a fixed bed, the
// outflow booked in the log is what the concentrations carried out, with
// either outflow condition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

const std::string TableHead = "Size  Inflow (kg)";

// The line of size 1 under the table head at `at`.
void readSizeLine(const std::string& log, size_t at, SizeBalance& b) {
  const size_t line = log.find('\n', at) + 1;
  int s = 0;
  b.found = std::sscanf(log.c_str() + line, "%d %lg %lg %lg %lg %lg", &s, &b.in, &b.out, &b.susp, &b.layers,
                        &b.change) == 6 && s == 1;
}

SizeBalance lastBalance(const std::string& log) {
  SizeBalance b;
  const size_t at = log.rfind(TableHead);
  if (at == std::string::npos) return b;
  const std::string key = "Continuity: Bedchange ";
  const size_t v = log.rfind(key, at);
  if (v == std::string::npos) return b;
  b.columns = std::strtod(log.c_str() + v + key.size(), nullptr);
  readSizeLine(log, at, b);
  return b;
}

// The size-1 line of every continuity table of the log (one per step with
// F 1 E), in order.
std::vector<SizeBalance> everyBalance(const std::string& log) {
  std::vector<SizeBalance> tables;
  for (size_t at = log.find(TableHead); at != std::string::npos; at = log.find(TableHead, at + 1)) {
    tables.emplace_back();
    readSizeLine(log, at, tables.back());
  }
  return tables;
}

// "koomin" of the reach: the non-erodible level at the bed of its koosurf,
// so that no column has sediment before the inflow brings it.
std::string koominAtTheBed(const std::string& koosurf) {
  std::istringstream in(koosurf);
  std::string text, line;
  while (std::getline(in, line)) {
    int i, j;
    double x, y, bed, water;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &water) != 6) break;
    char out[120];
    std::snprintf(out, sizeof out, "%d %d %lf %lf %lf\n", i, j, x, y, bed);
    text += out;
  }
  return text;
}

// Sediment volume between the grid's bed and the non-erodible level over
// the cell columns of the reach (i = 2..PointsI, j = 2..PointsJ), each the
// mean of its four corners times its plan area of 10 m x 5 m.
double gridSedimentVolume(const Model& m) {
  double v = 0.0;
  const auto thickness = [&m](int i, int j) { return m.Zgrid(i, j, 1) - m.BedIJ(3, i, j); };
  for (int i = 2; i <= test::Reach::PointsI; ++i)
    for (int j = 2; j <= test::Reach::PointsJ; ++j)
      v += 50.0 * 0.25 * (thickness(i, j) + thickness(i - 1, j) + thickness(i, j - 1) + thickness(i - 1, j - 1));
  return v;
}

TEST(SedimentMass, InflowLessOutflowIsBedChangePlusStoredForEveryBedExchange) {
  struct Case {
    int mode;        // F 37
    bool gridMoves;  // the default bed-change driver over a bed without sediment; else F 255 2
  };
  for (const Case k : {Case{1, false}, Case{2, false}, Case{3, false}, Case{1, true}, Case{3, true}}) {
    SCOPED_TRACE("F 37 " + std::to_string(k.mode) + (k.gridMoves ? ", the grid moving with the bed" : ", F 255 2"));
    test::ReachRun r;
    const std::string koosurf = test::reachKoosurf();
    r.dir.write("koosurf", koosurf);
    if (k.gridMoves) r.dir.write("koomin", koominAtTheBed(koosurf));
    std::ostringstream control;
    control << "T sediment reach\nG 1 10 20 11 1\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\n"
            << "K 1 200 5\nF 37 " << k.mode << "\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\n"
            << (k.gridMoves ? "" : "F 255 2\n") << "F 10 R\nM 1 1 0.0005\nF 4 1 10\n";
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
    if (!k.gridMoves) continue;
    // The grid's bed holds what the water left: its sediment volume, at
    // F 26 (0.5) x 1000 x the relative density 2.65, is the inflow less
    // the outflow and the suspension.
    for (int i = 1; i <= test::Reach::PointsI; ++i)
      for (int j = 1; j <= test::Reach::PointsJ; ++j) {
        ASSERT_TRUE(std::isfinite(m.Zgrid(i, j, 1))) << "point " << i << ", " << j;
        ASSERT_GE(m.Zgrid(i, j, 1) - m.BedIJ(3, i, j), -1e-9) << "point " << i << ", " << j;
      }
    const double gridKg = gridSedimentVolume(m) * 0.5 * 1000.0 * 2.65;
    ASSERT_GT(gridKg, 0.1 * b.in);
    EXPECT_NEAR(gridKg, b.in - b.out - b.susp, 0.01 * b.in) << "in " << b.in << " out " << b.out << " susp " << b.susp;
  }
}

// Two sizes trading places in the many-layer bed of two layers (F 37 3,
// the default F 134): the concentrations may erode a size from the whole
// mixing depth, layer 0 included, while the layer update takes a size's
// removal from the layers above layer 0 only and books what they cannot
// give as that size's "Bvolleft". So each size's inflow less its outflow
// and suspension is its bed change (the bed levels hold the mass), and the
// layers' gradings hold it too once the booked deficit is counted, with the
// grid moving with the bed or not.
TEST(SedimentMass, TheManyLayerBedBooksWhatItsUpperLayersCannotGive) {
  for (const bool gridMoves : {false, true}) {
    SCOPED_TRACE(gridMoves ? "the grid moving with the bed" : "F 255 2");
    test::ReachRun r;
    const std::string koosurf = test::reachKoosurf();
    r.dir.write("koosurf", koosurf);
    if (gridMoves) r.dir.write("koomin", koominAtTheBed(koosurf));
    std::ostringstream control;
    control << "T sediment reach\nG 1 10 20 11 2\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\n"
            << "K 1 200 5\nF 37 3\nN 0 1 0.6\nN 0 2 0.4\nS 1 0.0004 0.05\nS 2 0.0002 0.02\nF 33 20 20\n"
            << (gridMoves ? "" : "F 255 2\n") << "F 10 R\nM 1 1 0.0002\nM 1 2 0.0003\nF 4 1 10\n";
    test::runCase(r, control.str());
    ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    const size_t at = r.log.rfind(TableHead);
    ASSERT_NE(at, std::string::npos);
    double total = 0.0;
    for (int s = 1; s <= 2; ++s) {
      SCOPED_TRACE("size " + std::to_string(s));
      // the size's line ("  %2d ...") and its "Bvolleft" line under the table head
      const std::string line = "\n   " + std::to_string(s) + " ", left = "Bvolleft[" + std::to_string(s) + "] = ";
      const size_t l = r.log.find(line, at), d = r.log.find(left, at);
      ASSERT_NE(l, std::string::npos);
      ASSERT_NE(d, std::string::npos);
      SizeBalance b;
      int size = 0;
      ASSERT_EQ(std::sscanf(r.log.c_str() + l, "%d %lg %lg %lg %lg %lg", &size, &b.in, &b.out, &b.susp, &b.layers,
                            &b.change), 6);
      const double deficit = std::strtod(r.log.c_str() + d + left.size(), nullptr);
      ASSERT_GT(b.in, 0.0);
      EXPECT_LE(deficit, 0.0);
      const double stays = b.in - b.out - b.susp;
      EXPECT_NEAR(stays, b.change, 0.01 * b.in) << "in " << b.in << " out " << b.out << " susp " << b.susp;
      EXPECT_NEAR(stays, b.layers + deficit, 0.01 * b.in) << "layers " << b.layers << " booked " << deficit;
      total += deficit;
    }
    EXPECT_LT(total, 0.0);  // the case does meet the deficit it books
  }
}

// Fine sand carried through a reach 100 m long and 25 m wide over a bed
// that neither gives nor takes sediment (the non-erodible level at the bed,
// F 41 0; the inflow lies well below the transport capacity). Once the load
// is steady (the water passes the reach in ten steps; the window starts
// after forty), what the log books as leaving through the outflow is what
// came in less what the water holds more: for the default outflow, which
// gives every outflow face the same discharge per area, and for the
// zero-gradient outflow (F 263 2 1), which shares the discharge by the
// outward flow of each face's cell, so that the slow water near the bed and
// the side walls, which carries the most sand, takes out less of it.
TEST(SedimentMass, OutflowIsBookedAsTheConcentrationsCarryItOut) {
  constexpr int Steps = 100, WindowStart = 40;
  constexpr double Discharge = 25.0, Conc = 2e-5, Dt = 20.0, KgPerM3 = 2650.0;
  struct Case {
    const char* name;
    const char* outflow;
  };
  for (const Case& k : {Case{"same discharge per area", ""}, Case{"zero gradient", "F 263 2 1\n"}}) {
    SCOPED_TRACE(k.name);
    test::ReachRun r;
    r.dir.write("koosurf", test::straightKoosurf({11, 6, 10.0, 5.0, 8.0, 10.0, 0.0, 0.0}));
    std::ostringstream control;
    control << "T outflow booking\nG 1 15 10 11 1\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 " << Discharge << "\nF 237 2 "
            << Discharge << "\nK 1 " << Steps << " 5\nF 37 1\nN 0 1 1.0\nS 1 0.0001 0.008\nF 33 " << Dt
            << " 20\nF 255 2\nF 10 R\nF 41 0\nM 1 1 " << Conc << "\n"
            << k.outflow;
    test::runCase(r, control.str());
    ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    const std::vector<SizeBalance> tables = everyBalance(r.log);
    ASSERT_EQ(tables.size(), static_cast<size_t>(Steps));
    const SizeBalance &a = tables[WindowStart - 1], &b = tables.back();
    ASSERT_TRUE(a.found && b.found);
    const double in = b.in - a.in, out = b.out - a.out, stored = b.susp - a.susp;
    ASSERT_NEAR(in, (Steps - WindowStart) * Discharge * Conc * Dt * KgPerM3, 1e-6 * in);
    EXPECT_LT(std::fabs(b.change - a.change), 1e-3 * in);  // the bed takes nothing
    EXPECT_LT(std::fabs(stored), 0.01 * in);                // the load is steady
    EXPECT_NEAR(out, in - stored, 0.005 * in) << "in " << in << " out " << out << " stored " << stored;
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
