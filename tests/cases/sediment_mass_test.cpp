// Sediment mass over a whole run on the generated reach, weighed in the
// bed itself: the grid's bed levels (moved with the bed, or the bed-change
// record of a run without grid movement, F 255 2) over the plan areas of
// the grid points, at the packing of the bed, hold what the water left:
// the inflow less the outflow and what is still suspended. One table covers
// one, two and three sizes, the three forms of the bed exchange (F 37), the
// log inflow profile (F 202), an "inflow" table that lets the water in
// otherwise than by area, the removal of the many-layer bed (F 412), the
// packing from the grading (F 264 -1, with two to four layers), and the
// same sand as one size and as two identical halves; in every row the
// layers' solids hold the same mass, each size's the mass of that size the
// water left. A sibling table runs the sand slides over a dredged
// trench, a third the slides with one size over a thin bed that runs out,
// a fourth the two-layer exchanges of one size over that bed with the
// iterations of every step converged.
// A graded bed at rest stays at rest.
// On a longer reach with a steady suspended load over a fixed bed, the
// outflow booked in the log is what the concentrations carried out, with
// either outflow condition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bed_weighing.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using namespace test;

constexpr double SedimentDepth = 0.5;  // of the bed at the start (m)

// What the bed weighed from the grid closes to, on this reach of 53 t of
// inflow, with the bed change the exchange books and with the solids of the
// layer stacks: every row within 0.1 kg (2e-6 of the inflow). An erosion
// that stopped one layer short would leave tens of kilograms.
constexpr double BedClosureKg = 0.12;
// With the packing from the grading (F 264 -1) and a stack of several
// layers, each layer keeps the packing of its own grading while the grid is
// weighed at the one packing of the start: there the grid closes to 0.1 %
// of the inflow, and the layers to the booked change.
constexpr double GradedGridClosureKg = 53.0;

struct MassCase {
  const char* name;
  Sand sand;
  int mode;               // F 37
  bool gridMoves;         // the default bed-change driver; else F 255 2
  const char* extra;      // further data sets
  double packing = 0.5;   // of the bed: F 26, or the packing F 264 -1 gives one well-sorted size
  double share = 0.001;   // bed - water allowed, of the inflow
  double trench = 0.0;    // depth of a trench dredged across the reach at grid points i = 3 (m)
  double gridClosure = BedClosureKg;  // the bed from the grid against the booked change and the layers (kg)
  double depth = SedimentDepth;       // of the bed over the non-erodible level at the start (m)
  bool loaded = true;                 // the inflow carries sand; else clear water takes it from the bed
  // An "inflow" table: the rows given and the speed (m/s) along the reach
  // each gives every level of its column; none: the water comes in by area.
  std::vector<std::pair<int, double>> inflowRows = {};
};

// The "inflow" table of the reach's inflow section, whose three columns
// take the rows 2 to 4: each given row at its speed along the reach at
// every level (more levels than a column holds); a row left out lets no
// water in. The flow shares the discharge by the table's flow through
// each face, and the sand must come in with that water.
std::string inflowTable(const std::vector<std::pair<int, double>>& rows) {
  std::ostringstream table;
  for (const auto& [row, speed] : rows)
    for (int column = 2; column <= 21; ++column)
      table << "D " << row << ' ' << column << ' ' << speed << " 0 0 0.001 0.0001\n";
  return table.str();
}

// The packing F 264 -1 gives the bed of Sand::Two: 0.64 and 0.06 per unit
// variance of log2 of the diameter; sizes an octave apart at 60 and 40 %.
constexpr double TwoSizePacking = 0.64 + 0.06 * 0.6 * 0.4;

// The one-size forms of F 37 1 and 2 lose 0.2 to 0.4 % of the inflow on
// this short reach on the water's side alone (the log's own Defect2, from
// the first step on), while the bed holds what the exchange booked.
constexpr double OneSizeWater = 0.005;
// An "inflow" table three times faster in the middle column sends a jet
// down this short reach: while the flow of the first steps settles to it,
// the water's side misses 0.2 % of the inflow (the uniform inflow 0.06 %),
// then holds it; sand laid by area, not with the table's water, misses a
// fifth.
constexpr double TableJetWater = 0.003;


// What a run left: the water's side (inflow, and inflow less outflow less
// suspension), the bed and the layers' solids (kg). The throughput a row is
// measured against is the larger of the inflow and the outflow: clear water
// brings none and takes out what it eroded.
struct Weighed {
  double in = 0, out = 0, left = 0, bed = 0, layers = 0;
  double throughput() const { return std::max(in, out); }
  double booked = 0;  // the bed change the log books from the exchange at the bed (its Bedchange column)
  // Of each size (entry s): the water's side and the layers' solids.
  std::vector<double> sizeLeft, sizeLayers;
};

Weighed runReach(const MassCase& k, Sand sand) {
  test::ReachRun r;
  const std::string koosurf = k.trench > 0.0 ? trenchKoosurf(k.trench) : test::reachKoosurf();
  r.dir.write("koosurf", koosurf);
  r.dir.write("koomin", koominUnderTheBed(koosurf, k.depth));
  if (!k.inflowRows.empty()) r.dir.write("inflow", inflowTable(k.inflowRows));
  std::ostringstream control;
  control << "T sediment reach\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 100 5\nF 37 " << k.mode
          << "\n" << sandDataSets(sand, k.loaded) << "F 33 20 20\n" << (k.gridMoves ? "" : "F 255 2\n") << "F 10 R\nF 4 1 10\n"
          << k.extra;
  test::runCase(r, control.str());
  EXPECT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
  const Model& m = *r.m;
  EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
  EXPECT_EQ(m.flow.Iter, 100);
  Weighed w;
  w.sizeLeft.assign(sizesOf(sand) + 1, 0.0);
  w.sizeLayers.assign(sizesOf(sand) + 1, 0.0);
  for (int s = 1; s <= sizesOf(sand); ++s) {
    SCOPED_TRACE("size " + std::to_string(s));
    const SizeBalance b = lastBalance(r.log, s);
    EXPECT_TRUE(b.found) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    if (k.loaded) {
      EXPECT_GT(b.in, 0.0);
    }
    w.in += b.in;
    w.out += b.out;
    // Clear water at the start: what is suspended now is what the water stores.
    w.left += w.sizeLeft[s] = b.in - b.out - b.susp;
    w.booked += b.change;
    w.sizeLayers[s] = (layerSolids(m, s) - 12 * ColumnArea * k.depth * k.packing * startShare(sand, s)) * SolidKg;
  }
  w.bed = bedVolume(m, k.gridMoves, k.trench) * k.packing * SolidKg;
  // The log's figures of the bed levels: the volume of the bed-change
  // record in the continuity table, and with the grid moving the total
  // change of the grid's levels, both weigh the bed as the points do.
  EXPECT_NEAR(lastLogValue(r.log, "Volume bed change ") * k.packing * SolidKg, w.bed, 1e-4 * w.throughput());
  if (k.gridMoves) {
    EXPECT_NEAR(lastLogValue(r.log, "qubic meters or ") * k.packing / 0.5, w.bed, 1e-4 * w.throughput());
    for (int i = 1; i <= test::Reach::PointsI; ++i)
      for (int j = 1; j <= test::Reach::PointsJ; ++j)
        EXPECT_GE(m.Zgrid(i, j, 1) - m.BedIJ(3, i, j), -1e-9) << "point " << i << ", " << j;
    if (k.trench > 0.0 && k.depth == SedimentDepth) {
      // The slides have flattened the trench's upstream flank to about the
      // angle of repose: a drop of 0.05 over the 10 m between the points
      // (a bed that runs out flattens it as far as its sand goes).
      const double flank = m.Zgrid(TrenchI - 1, 2, 1) - m.Zgrid(TrenchI, 2, 1);
      EXPECT_LT(flank, 0.05 * 10.0 + 0.1) << "the trench's flank stands " << flank << " m high";
    }
  }
  // The layers' solids (the two layers of F 37 1 and 2 packed by F 26).
  w.layers = (layerSolids(m) - 12 * ColumnArea * k.depth * k.packing) * SolidKg;
  return w;
}

void PrintTo(const MassCase& k, std::ostream* out) { *out << k.name; }

class BedMass : public ::testing::TestWithParam<MassCase> {};

TEST_P(BedMass, TheBedHoldsWhatTheWaterLeft) {
  const MassCase& k = GetParam();
  const Weighed w = runReach(k, k.sand);
  const double through = w.throughput();
  std::printf("%s: throughput %.1f kg; bed less booked %.4f kg, bed less water %.4f kg, layers less bed %.4f kg\n",
              k.name, through, w.bed - w.booked, w.bed - w.left, w.layers - w.bed);
  ASSERT_GT(through, 0.0);
  ASSERT_GT(std::fabs(w.bed), 0.1 * through);
  EXPECT_NEAR(w.bed, w.booked, k.gridClosure) << "bed " << w.bed << " booked " << w.booked << " of " << through;
  EXPECT_NEAR(w.bed, w.left, k.share * through) << "bed " << w.bed << " water " << w.left << " of " << through;
  EXPECT_NEAR(w.layers, w.bed, k.gridClosure) << "layers " << w.layers << " bed " << w.bed << " of " << through;
  if (k.mode == 3) {
    EXPECT_NEAR(w.layers, w.booked, BedClosureKg) << "layers " << w.layers << " booked " << w.booked;
  }
  for (size_t s = 1; s < w.sizeLeft.size(); ++s)
    EXPECT_NEAR(w.sizeLayers[s], w.sizeLeft[s], k.share * through)
        << "size " << s << ": layers " << w.sizeLayers[s] << " water " << w.sizeLeft[s] << " of " << through;
  if (k.sand != Sand::Halves) return;
  // The same sand as one size lays the same bed.
  const Weighed one = runReach(k, Sand::One);
  EXPECT_NEAR(w.bed, one.bed, 0.002 * w.in) << "two halves " << w.bed << " one size " << one.bed;
}

std::string caseName(const ::testing::TestParamInfo<MassCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    SedimentMass, BedMass,
    ::testing::Values(MassCase{"OneSize_F37_1_GridMoves", Sand::One, 1, true, "", 0.5, OneSizeWater},
                      MassCase{"OneSize_F37_1_F255_2", Sand::One, 1, false, "", 0.5, OneSizeWater},
                      MassCase{"OneSize_F37_2_F255_2", Sand::One, 2, false, "", 0.5, OneSizeWater},
                      MassCase{"OneSize_F37_3_GridMoves", Sand::One, 3, true, ""},
                      MassCase{"OneSize_F37_3_F255_2", Sand::One, 3, false, ""},
                      MassCase{"OneSize_F37_3_LogInflow", Sand::One, 3, true, "F 202 1 0.05\n"},
                      MassCase{"OneSize_F37_3_PackingFromGrading", Sand::One, 3, true, "F 264 -1\n", 0.64},
                      MassCase{"TwoSizes_F37_1_GridMoves", Sand::Two, 1, true, ""},
                      MassCase{"TwoSizes_F37_1_LogInflow", Sand::Two, 1, true, "F 202 1 0.05\n"},
                      MassCase{"TwoSizes_F37_2_F255_2", Sand::Two, 2, false, ""},
                      MassCase{"TwoSizes_F37_3_GridMoves", Sand::Two, 3, true, ""},
                      MassCase{"TwoSizes_F37_3_F255_2", Sand::Two, 3, false, ""},
                      MassCase{"TwoSizes_F37_3_F412_2", Sand::Two, 3, true, "F 412 2\n", 0.5, 0.005},
                      MassCase{"TwoSizes_F37_3_LogInflow_F255_2", Sand::Two, 3, false, "F 202 1 0.05\n"},
                      MassCase{"ThreeSizes_F37_2_GridMoves", Sand::Three, 2, true, ""},
                      MassCase{"ThreeSizes_F37_3_GridMoves", Sand::Three, 3, true, ""},
                      MassCase{"ThreeSizes_F37_3_F412_2_F255_2", Sand::Three, 3, false, "F 412 2\n", 0.5, 0.005},
                      MassCase{"Halves_F37_1_LogInflow", Sand::Halves, 1, true, "F 202 1 0.05\n"},
                      MassCase{"Halves_F37_3_F255_2", Sand::Halves, 3, false, ""},
                      MassCase{"TwoSizes_F37_3_F134_4_PackingFromGrading", Sand::Two, 3, true, "F 134 4\nF 264 -1\n",
                               TwoSizePacking, 0.001, 0.0, GradedGridClosureKg},
                      MassCase{"OneSize_F37_3_InflowTableFasterInTheMiddle", Sand::One, 3, true, "", 0.5, TableJetWater, 0.0,
                               BedClosureKg, SedimentDepth, true, {{2, 1.0}, {3, 3.0}, {4, 1.0}}},
                      MassCase{"TwoSizes_F37_1_InflowTableOfTheMiddleColumn", Sand::Two, 1, true, "", 0.5, 0.001, 0.0,
                               BedClosureKg, SedimentDepth, true, {{3, 1.0}}}),
    caseName);

// A trench 1 m deep dredged across the reach: its flanks (0.11 drop per
// metre) stand far steeper than the angle of repose of the slides (0.05),
// which flatten them while the inflow lays its sand. The sweeps carry the
// stacks' sand along, and the grid's levels must move by what the stacks
// gave and took. F 56 sets the same sweeps as F 270.
constexpr double Trench = 1.0;
INSTANTIATE_TEST_SUITE_P(
    SedimentSlides, BedMass,
    ::testing::Values(
        MassCase{"OneSize_F37_3_F270_5", Sand::One, 3, true, "F 270 5 0.05 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_1_F270_5", Sand::Two, 1, true, "F 270 5 0.05 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_1_F270_1", Sand::Two, 1, true, "F 270 1 0.05 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_1_F56_5", Sand::Two, 1, true, "F 56 5 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_3_F270_5", Sand::Two, 3, true, "F 270 5 0.05 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_3_F270_1", Sand::Two, 3, true, "F 270 1 0.05 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_3_F56_5", Sand::Two, 3, true, "F 56 5 0.05\n", 0.5, 0.001, Trench},
        MassCase{"ThreeSizes_F37_3_F270_5", Sand::Three, 3, true, "F 270 5 0.05 0.05\n", 0.5, 0.001, Trench},
        MassCase{"TwoSizes_F37_3_F134_4_PackingFromGrading_F270_5", Sand::Two, 3, true,
                 "F 134 4\nF 264 -1\nF 270 5 0.05 0.05\n", TwoSizePacking, 0.001, Trench, GradedGridClosureKg}),
    caseName);

// The same trench under clear water over 1 cm of sand, which the water and
// the slides soon carry down to the non-erodible level: every slide form
// with one size gives what the layers around the higher side hold, and the
// grid's levels move by that, so the grid, the layers and the water keep
// the same sand.
constexpr double ThinBed = 0.01;
// The two-layer exchange of F 37 1 with one size loses 1.4 to 1.7 % of the
// throughput on the water's side alone on this bed, with or without slides
// (the log's Defect2), while its bed holds what the layers and the exchange
// booked, to BedClosureKg. Clear water eroding at 20 s steps leaves the
// bottom cell's imposed concentration far from its neighbours' after the
// table's 10 rounds (F 4 1 10) and 20 flow iterations (F 33 20 20): the
// same share is lost over a bed 0.5 m deep that never runs out, and the
// converged rows below close to 0.1 %.
constexpr double OneSizeThinWater = 0.02;
MassCase thinBedSlide(const char* name, int mode, const char* slide, double share = 0.001) {
  return {name, Sand::One, mode, true, slide, 0.5, share, Trench, BedClosureKg, ThinBed, false};
}
INSTANTIATE_TEST_SUITE_P(
    SedimentSlidesOnAThinBed, BedMass,
    ::testing::Values(thinBedSlide("OneSize_F37_3_F270_1", 3, "F 270 1 0.05 0.05\n"),
                      thinBedSlide("OneSize_F37_3_F270_5", 3, "F 270 5 0.05 0.05\n"),
                      thinBedSlide("OneSize_F37_3_F56_5", 3, "F 56 5 0.05\n"),
                      thinBedSlide("OneSize_F37_3_F270_200", 3, "F 270 200 0.05 0.05\n"),
                      thinBedSlide("OneSize_F37_3_F270_204", 3, "F 270 204 0.05 0.05\n"),
                      thinBedSlide("OneSize_F37_1_F56_5", 1, "F 56 5 0.05\n", OneSizeThinWater)),
    caseName);

// The two-layer exchanges of one size (F 37 1 and 2) on the thin bed with
// the concentrations and the flow iterated to convergence in every step
// (50 rounds, F 4, and 100 flow iterations, F 33): where a column has given
// its last centimetre the water takes no more, without slides and under
// the sweep slides of F 270 and F 56, so bed, layers and water keep the
// same sand to 0.1 % of the throughput.
struct SlideForm {
  const char* name;
  const char* dataSet;
};
constexpr SlideForm TwoLayerSlideForms[] = {
    {"", ""}, {"_F270_1", "F 270 1 0.05 0.05\n"}, {"_F270_5", "F 270 5 0.05 0.05\n"}, {"_F56_5", "F 56 5 0.05\n"}};
std::vector<MassCase> convergedThinBeds() {
  static std::deque<std::string> texts;  // the cases' names and data sets live as long as the cases
  std::vector<MassCase> cases;
  for (const int mode : {1, 2})
    for (const SlideForm& f : TwoLayerSlideForms) {
      const std::string& name = texts.emplace_back("OneSize_F37_" + std::to_string(mode) + f.name);
      const std::string& extra = texts.emplace_back(std::string(f.dataSet) + "F 33 20 100\nF 4 1 50\n");
      cases.push_back(thinBedSlide(name.c_str(), mode, extra.c_str()));
    }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(SedimentThinBedConverged, BedMass, ::testing::ValuesIn(convergedThinBeds()), caseName);

// The two-layer bed of F 37 1 and 2 keeps its sand in two layers whatever
// F 134 says: with one size, clear water over the thin bed leaves every
// grid point where it leaves it with two layers, and the bed runs out down
// to the non-erodible level at some points. (A stack of five layers laid
// under the two-layer exchange kept half the centimetre in layers it never
// moves: those columns stopped eroding 5 mm above the non-erodible level,
// and its thick second layer let the water take 2.5 mm in a step.)
TEST(SedimentMass, TheTwoLayerBedGivesAllItsSandWhateverTheLayerCount) {
  for (const int mode : {1, 2}) {
    SCOPED_TRACE("F 37 " + std::to_string(mode));
    test::ReachRun runs[2];
    for (int n = 0; n < 2; ++n) {
      test::ReachRun& r = runs[n];
      const std::string koosurf = test::reachKoosurf();
      r.dir.write("koosurf", koosurf);
      r.dir.write("koomin", koominUnderTheBed(koosurf, ThinBed));
      std::ostringstream control;
      control << "T two-layer bed\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 50 5\nF 37 " << mode << "\n"
              << sandDataSets(Sand::One, false) << "F 33 20 100\nF 10 R\nF 134 " << (n == 0 ? 2 : 5) << "\n";
      test::runCase(r, control.str());
      ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    }
    const Model &two = *runs[0].m, &five = *runs[1].m;
    int onTheRock = 0;
    for (int i = 1; i <= test::Reach::PointsI; ++i)
      for (int j = 1; j <= test::Reach::PointsJ; ++j) {
        EXPECT_NEAR(five.Zgrid(i, j, 1), two.Zgrid(i, j, 1), 1e-9) << "point " << i << ", " << j;
        onTheRock += two.Zgrid(i, j, 1) - two.BedIJ(3, i, j) < 1e-6;
      }
    EXPECT_GT(onTheRock, 0) << "the bed ran out nowhere";
    EXPECT_NEAR(layerSolids(five), layerSolids(two), 1e-9);
  }
}

// A graded bed of two sizes at rest under clear water too slow to move it,
// with the packing from the grading (F 264 -1) and stacks of two to five
// layers: every layer is packed as its grading says from the start, so the
// step leaves every grid level and every layer's packing as they were.
TEST(SedimentMass, AGradedBedAtRestStaysAtRest) {
  for (const int layers : {2, 3, 4, 5}) {
    SCOPED_TRACE("F 134 " + std::to_string(layers));
    test::ReachRun r;
    const std::string koosurf = test::reachKoosurf();
    r.dir.write("koosurf", koosurf);
    r.dir.write("koomin", koominUnderTheBed(koosurf, SedimentDepth));
    std::ostringstream control;
    control << "T bed at rest\nG 1 10 20 11 2\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 1\nF 237 2 1\nK 1 1 5\nF 37 3\n"
            << "N 0 1 0.6\nN 0 2 0.4\nS 1 0.0004 0.05\nS 2 0.0002 0.02\nF 33 20 20\nF 10 R\nF 4 1 10\nF 134 " << layers
            << "\nF 264 -1\n";
    test::runCase(r, control.str());
    ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    const Model& m = *r.m;
    ASSERT_EQ(m.flow.Iter, 1);
    for (int i = 1; i <= test::Reach::PointsI; ++i)
      for (int j = 1; j <= test::Reach::PointsJ; ++j) {
        EXPECT_NEAR(m.Zgrid(i, j, 1), startBed(i, 0.0), 1e-9) << "point " << i << ", " << j;
        EXPECT_NEAR(m.BedIJ(1, i, j), 0.0, 1e-9) << "bed change of point " << i << ", " << j;
      }
    for (int b = 1; b <= m.grid.NoColumns; ++b)
      for (int l = 0; l <= m.Bnolayers[b]; ++l)
        if (m.BSedDistrib(l, 0, b) > 0.0) {
          EXPECT_NEAR(m.Bsolidfraction(l, b), TwoSizePacking, 1e-12) << "column " << b << ", layer " << l;
        }
    EXPECT_NEAR(layerSolids(m), 12 * ColumnArea * SedimentDepth * TwoSizePacking, 1e-9);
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
// run without a bed-change driver (F 255 2): each step gives every corner
// of a column the column's plan area times its bed move over the plan area
// of the columns sharing the corner, as the moving grid spreads a move. So
// the points weighed by their plan areas (a quarter of each column around
// them: the reach's edge points at half, its corners at a quarter) hold the
// bed change the water left, and the volume of the continuity table, which
// weighs the points so, is the same.
TEST(SedimentMass, GridPointBedChangeHoldsTheBedChangeOfTheColumns) {
  test::ReachRun r;
  r.dir.write("koosurf", test::reachKoosurf());
  test::runCase(r,
                "T sediment reach\nG 1 10 20 11 1\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 200 5\n"
                "F 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 255 2\nF 10 R\nM 1 1 0.0005\nF 4 1 10\n");
  ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
  const double bedKg = lastLogValue(r.log, "Continuity: Bedchange ");
  const double volume = lastLogValue(r.log, "Volume bed change ");
  ASSERT_FALSE(std::isnan(bedKg));
  ASSERT_FALSE(std::isnan(volume));

  constexpr double KgPerM3 = 0.5 * SolidKg;  // F 26 x 1000 x relative density
  const int lastI = test::Reach::PointsI, lastJ = test::Reach::PointsJ;
  std::istringstream in(r.dir.read("bedres.t"));
  std::string line;
  double byArea = 0.0;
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
    byArea += pointArea(i, j) * change;
  }
  ASSERT_EQ(points, lastI * lastJ);
  const double trueVolume = bedKg / KgPerM3;
  ASSERT_GT(trueVolume, 1.0);
  // six decimals per point in the file
  EXPECT_NEAR(byArea, trueVolume, points * 5e-7 * ColumnArea + 1e-6 * trueVolume);
  EXPECT_NEAR(volume, byArea, points * 5e-7 * ColumnArea + 1e-6 * trueVolume);
}

// Concentration iterations that end a step above their tolerance leave
// that step's balance open: the log says so for each such step, and the
// run's end once with their count. With enough iterations no step is told.
// Two rows lie near the tolerance (a last round that moves a millionth of
// the suspended sediment), one on each side: with 16 rounds every step's
// last round moves between 5 and 710 millionths, with 38 none moves more
// than a quarter of one (each round shrinks the change by about 0.6).
TEST(SedimentMass, StepsWhoseConcentrationsDidNotConvergeAreTold) {
  enum class Told { None, Some, Every };
  struct Case {
    const char* iterations;
    Told told;
  };
  for (const Case& c : {Case{"F 4 1 10 0.01\n", Told::Some}, Case{"F 4 0.5 400 0.01\n", Told::None},
                        Case{"F 4 1 16 0.01\n", Told::Every}, Case{"F 4 1 38 0.01\n", Told::None}}) {
    SCOPED_TRACE(c.iterations);
    test::ReachRun r;
    r.dir.write("koosurf", test::reachKoosurf());
    test::runCase(r,
                  "T sediment reach\nG 1 10 20 11 1\nF 1 E\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 20 5\n"
                  "F 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 10 R\nM 1 1 0.0005\n" +
                      std::string(c.iterations));
    ASSERT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    size_t steps = 0;
    for (size_t at = r.log.find("Warning: the concentrations of time step "); at != std::string::npos;
         at = r.log.find("Warning: the concentrations of time step ", at + 1))
      ++steps;
    const size_t end = r.log.find("Warning: the sediment concentrations of ");
    if (c.told == Told::Every) {
      EXPECT_EQ(steps, 20u);
    }
    if (c.told == Told::None) {
      EXPECT_EQ(steps, 0u);
      EXPECT_EQ(end, std::string::npos);
      continue;
    }
    ASSERT_GT(steps, 0u);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(r.log.find("Warning: the sediment concentrations of ", end + 1), std::string::npos) << "told twice";
    const std::string count = "concentrations of " + std::to_string(steps) + " of 20 time steps did not converge";
    EXPECT_EQ(r.log.compare(end + 22, count.size(), count), 0) << r.log.substr(end, 200);
  }
}

}  // namespace
}  // namespace nivra
