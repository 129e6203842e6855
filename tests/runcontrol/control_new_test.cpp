// The "control.new" writer: the exact text for a default case and for a rich
// case, the bands inside which a data set is left out, reading the written
// file back, the fixed-size texts and tables, and a file that cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "cases/example_case.h"
#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// Reads `control`, writes "control.new" from what was read and returns its text.
std::string controlNewFor(const test::ControlRead& r) {
  EXPECT_FALSE(r.exited) << r.log;
  EXPECT_EQ(writeControlNew(*r.model), 0);
  return r.dir->read("control.new");
}

std::string controlNewFor(const std::string& control) { return controlNewFor(readControl(control)); }

// The whole line that starts with `prefix`, line end included; "" when none.
std::string lineStartingWith(const std::string& text, const std::string& prefix) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, prefix.size(), prefix) == 0) return text.substr(at, end - at);
    at = end;
  }
  return "";
}

std::string zeros(size_t n) { return std::string(n, '\0'); }
std::string blanks(size_t n) { return std::string(n, ' '); }

// The rows that are always written, for the reader's defaults.
const std::string DefaultTail =
    "G 1 300 300 11 1    grid and array sizes\n"
    "G 3 0.000000 0.100000 0.200000 0.300000 0.400000 0.500000 0.600000 0.700000 0.800000 0.900000 1.000000"
    "  vertical grid distribution\n"
    "P 2 1.000000 1.000000 1.000000 0.000000 0.000000\n"
    "P 3 2 2 2 1 \n"
    "W 1 50.000000 1.000000 1.000000\n"
    "W 2 0\n"
    "K 1 40000 50000\n"
    "K 2 0 1\n"
    "K 3 0.800000 0.800000 0.800000 0.200000 0.500000 0.500000 \n"
    "K 4 1 1 1 5 1 1 \n"
    "K 5 0 0 0 0 0 0 \n"
    "K 6 0 0 0 0 0 0 \n";

TEST(ControlNew, EmptyControlFileGivesTheDefaultRows) {
  // No T, F 2 or F 7 data set: no title line, 20 blanks of run choice (its
  // note on the next line: the line of F 2 holds nothing but its letters)
  // and 8 blanks of option letters (a control file holds no zero byte).
  // F 4 and F 11 are written because their defaults (50 iterations,
  // -0.047) lie outside the bands.
  const std::string expected = "F 2" + blanks(20) + "\n        run choice\n" +
                               "F 4 0.500000 50 0.010000    morphology data\n" +
                               "F 7" + blanks(8) + "   run options\n" +
                               "F 11 2.650000 -0.047000\n"
                               "F 16 -2.000000   roughness in meters\n" +
                               DefaultTail;
  EXPECT_EQ(controlNewFor(""), expected);
}

// A control file with every written data set away from its default.
const std::string RichControl =
    "T My river reach\n"
    "F 1 D\n"
    "F 2 WS\n"
    "F 4 0.4 30 0.02\n"
    "F 6 0.02 1.2 0.25\n"
    "F 7 PEB\n"
    "F 8 0.2\n"
    "F 9 2\n"
    "F 10 Y\n"
    "F 11 2.5 0.05\n"
    "F 12 2\n"
    "F 16 0.05\n"
    "F 21 0.8\n"
    "F 23 0.5 0.25\n"
    "F 25 0.3 1.5 0.4 0.6 3\n"
    "F 26 2\n"
    "F 27 1\n"
    "F 30 1 1 2 3 1 1\n"
    "F 33 10 3\n"
    "F 36 1\n"
    "F 37 1\n"
    "G 1 20 15 11 2\n"
    "G 3 0 0.05 0.1 0.2 0.3 0.45 0.6 0.7 0.8 0.9 1\n"
    "G 6 5 3 7 0.25 0.5\n"
    "G 7 1 2 3 4 5 6 7 8 0.5 1.5 2.5 3.5\n"
    "G 7 9 8 7 6 5 4 3 2 -0.5 -1.5 -2.5 -3.5\n"
    "G 18 0.1 0.2 0.3 0.4 0.5 0.6\n"
    "G 12 3 0.25 0.75\n"
    "G 13 1 2 5 3 6 2 4\n"
    "G 13 0 7 9 8 10 3 12\n"
    "P 2 2 3 4 5 6\n"
    "P 3 5 1 3 2\n"
    "S 1 0.002 0.15\n"
    "S 2 0.0005 0.04\n"
    "I 1 1.5\n"
    "I 2 2.5\n"
    "W 1 30 2 5\n"
    "W 2 3 5 5 7\n"
    "W 4 1 1 5 2 6 2 8\n"
    "W 6 3 4\n"
    "W 6 0 5\n"
    "W 7 2 4 6 0.5 1.25\n"
    "W 7 0 1 2 -1 2\n"
    "K 1 500 20\n"
    "K 2 1 0\n"
    "K 3 0.7 0.6 0.5 0.3 0.4 0.45\n"
    "K 4 2 3 4 6 7 8\n"
    "K 5 1 0 2 0 3 0\n"
    "K 6 1 0 1 0 0 1\n"
    "N 0 1 0.4\n"
    "N 0 2 0.6\n";

TEST(ControlNew, RichCaseWritesEveryRowInTableOrder) {
  // Title as typed after the letter (without the blank the reader puts
  // after it); run choice from position 0: blank, W, S, line end, 16 blanks;
  // letters: blank, P, E, B, line end, 3 blanks. Records in the order they
  // were read.
  const std::string expected =
      "T My river reach\n"
      "F 1 D\n"
      "F 2 WS\n" + blanks(16) + "        run choice\n" +
      "F 4 0.400000 30 0.020000    morphology data\n"
      "F 6 0.020000 1.200000 0.250000\n"
      "F 7 PEB\n" + blanks(3) + "   run options\n" +
      "F 8 0.200000\n"
      "F 9 2.000000\n"
      "F 10 Y   sediment formula\n"
      "F 11 2.500000 0.050000\n"
      "F 12 2.000000\n"
      "F 16 0.050000   roughness in meters\n"
      "F 17 10.000000 time step in seconds\n"
      "F 21 0.800000 rhiechow relaxation\n"
      "F 23 0.500000 0.250000 accellerated deposition\n"
      "F 25 0.300000 1.500000 0.400000 0.600000 3\n"
      "F 26 2.000000\n"
      "F 27 1\n"
      "F 30 1 1 2 3 1 1\n"
      "F 33 10.000000 3\n"
      "F 36 1 free surface option\n"
      "F 37 1 transient sediment computation\n"
      "G 1 20 15 11 2    grid and array sizes\n"
      "G 3 0.000000 0.050000 0.100000 0.200000 0.300000 0.450000 0.600000 0.700000 0.800000 0.900000 1.000000"
      "  vertical grid distribution\n"
      "G 6 5 3 7 0.250000 0.500000 free surface parameters\n"
      "G 7 1 2 3 4 5 6 7 8 0.500000 1.500000 2.500000 3.500000\n"
      "G 7 9 8 7 6 5 4 3 2 -0.500000 -1.500000 -2.500000 -3.500000\n"
      "G 18 0.100000 0.200000 0.300000 0.400000 0.500000 0.600000\n"
      "G 12 3 0.250000 0.750000\n"
      "G 13 1 2 5 3 6 2 4\n"
      "G 13 0 7 9 8 10 3 12\n"
      "P 2 2.000000 3.000000 4.000000 5.000000 6.000000\n"
      "P 3 5 1 3 2 \n"
      "S 1 0.002000 0.150000\n"
      "S 2 0.000500 0.040000\n"
      "I 1 1.500000\n"
      "I 2 2.500000\n"
      "W 1 30.000000 2.000000 5.000000\n"
      "W 2 3 5 5 7\n"
      "W 4 1 1 5 2 6 2 8\n"
      "W 6 3 4\n"
      "W 6 0 5\n"
      "W 7 2 4 6 0.500000 1.250000\n"
      "W 7 0 1 2 -1.000000 2.000000\n"
      "K 1 500 20\n"
      "K 2 1 0\n"
      "K 3 0.700000 0.600000 0.500000 0.300000 0.400000 0.450000 \n"
      "K 4 2 3 4 6 7 8 \n"
      "K 5 1 0 2 0 3 0 \n"
      "K 6 1 0 1 0 0 1 \n";
  EXPECT_EQ(controlNewFor(RichControl), expected);
}

// One data set near the edge of its band: the line expected in
// "control.new", or "" when the data set is left out.
struct BandCase {
  std::string control;
  std::vector<std::pair<std::string, std::string>> lines;  // line prefix, whole line or ""
};

TEST(ControlNew, DataSetsInsideTheirBandsAreLeftOut) {
  const std::vector<BandCase> cases = {
      {"F 8 0.09\n", {{"F 8 ", ""}}},
      {"F 8 0.11\n", {{"F 8 ", ""}}},
      {"F 8 0.0899\n", {{"F 8 ", "F 8 0.089900\n"}}},
      {"F 8 0.1101\n", {{"F 8 ", "F 8 0.110100\n"}}},
      {"F 9 0.99\n", {{"F 9 ", ""}}},
      {"F 9 1.01\n", {{"F 9 ", ""}}},
      {"F 9 0.9899\n", {{"F 9 ", "F 9 0.989900\n"}}},
      {"F 9 1.0101\n", {{"F 9 ", "F 9 1.010100\n"}}},
      {"F 12 0.99\n", {{"F 12 ", ""}}},
      {"F 12 1.0101\n", {{"F 12 ", "F 12 1.010100\n"}}},
      {"F 21 1.01\n", {{"F 21 ", ""}}},
      {"F 21 0.9899\n", {{"F 21 ", "F 21 0.989900 rhiechow relaxation\n"}}},
      {"F 26 0.499\n", {{"F 26 ", ""}}},
      {"F 26 0.501\n", {{"F 26 ", ""}}},
      {"F 26 0.4989\n", {{"F 26 ", "F 26 0.498900\n"}}},
      {"F 26 0.5011\n", {{"F 26 ", "F 26 0.501100\n"}}},
      // F 6: left out only while all three values lie in their bands.
      {"F 6 0.0149 1.51 0.29\n", {{"F 6 ", ""}}},
      {"F 6 0.0151 1.49 0.31\n", {{"F 6 ", ""}}},
      {"F 6 0.0148 1.5 0.3\n", {{"F 6 ", "F 6 0.014800 1.500000 0.300000\n"}}},
      {"F 6 0.015 1.5101 0.3\n", {{"F 6 ", "F 6 0.015000 1.510100 0.300000\n"}}},
      {"F 6 0.015 1.5 0.2899\n", {{"F 6 ", "F 6 0.015000 1.500000 0.289900\n"}}},
      // F 4: value 2 must be exactly 500.
      {"F 4 0.499 500 0.0101\n", {{"F 4 ", ""}}},
      {"F 4 0.501 500 0.0099\n", {{"F 4 ", ""}}},
      {"F 4 0.5 499 0.01\n", {{"F 4 ", "F 4 0.500000 499 0.010000    morphology data\n"}}},
      {"F 4 0.5011 500 0.01\n", {{"F 4 ", "F 4 0.501100 500 0.010000    morphology data\n"}}},
      {"F 4 0.5 500 0.0098\n", {{"F 4 ", "F 4 0.500000 500 0.009800    morphology data\n"}}},
      // F 11: both values in their bands.
      {"F 11 2.64 0.046\n", {{"F 11 ", ""}}},
      {"F 11 2.66 0.048\n", {{"F 11 ", ""}}},
      {"F 11 2.6399 0.047\n", {{"F 11 ", "F 11 2.639900 0.047000\n"}}},
      {"F 11 2.65 0.0481\n", {{"F 11 ", "F 11 2.650000 0.048100\n"}}},
      // Characters and switches.
      {"F 1 C\n", {{"F 1 ", "F 1 C\n"}}},
      {"F 1 E\n", {{"F 1 ", ""}}},
      {"F 10 R\n", {{"F 10 ", ""}}},
      {"F 10 A\n", {{"F 10 ", "F 10 A   sediment formula\n"}}},
      {"F 27 1\n", {{"F 27 ", "F 27 1\n"}}},
      {"F 27 2\n", {{"F 27 ", ""}}},
      {"F 30 1 0 0 0 0 0\n", {{"F 30 ", ""}}},
      {"F 30 1 1 1 1 1 0\n", {{"F 30 ", ""}}},
      {"F 30 1 1 1 1 1 1\n", {{"F 30 ", "F 30 1 1 1 1 1 1\n"}}},
      {"F 36 0\n", {{"F 36 ", ""}}},
      {"F 37 2\n", {{"F 37 ", "F 37 2 transient sediment computation\n"}}},
      // F 25 follows the plot letter P of F 7 (G gives 2 and no F 25).
      {"F 7 P\n", {{"F 25 ", "F 25 0.350000 2.000000 0.500000 0.800000 5\n"}}},
      {"F 7 G\n", {{"F 25 ", ""}}},
      // F 23 from any positive value 1.
      {"F 23 0 1\n", {{"F 23 ", ""}}},
      {"F 23 0.000001 1\n", {{"F 23 ", "F 23 0.000001 1.000000 accellerated deposition\n"}}},
      // The time step: F 17 above 1e-10, F 33 above 1e-20.
      {"F 17 1e-10\n", {{"F 17 ", ""}, {"F 33 ", "F 33 0.000000 1\n"}}},
      {"F 17 2e-10\n", {{"F 17 ", "F 17 0.000000 time step in seconds\n"}, {"F 33 ", "F 33 0.000000 1\n"}}},
      {"F 33 1e-20 4\n", {{"F 17 ", ""}, {"F 33 ", ""}}},
      {"F 33 2e-20 4\n", {{"F 17 ", ""}, {"F 33 ", "F 33 0.000000 4\n"}}},
      {"F 33 10 1\n", {{"F 17 ", "F 17 10.000000 time step in seconds\n"}, {"F 33 ", "F 33 10.000000 1\n"}}},
      // G 6 from a positive cell group or second reference cell.
      {"G 6 0 4 0 0.5 1\n", {{"G 6 ", ""}}},
      {"G 6 1 0 0 0.5 1\n", {{"G 6 ", "G 6 1 0 0 0.500000 1.000000 free surface parameters\n"}}},
      {"G 6 0 0 1 0.5 1\n", {{"G 6 ", "G 6 0 0 1 0.500000 1.000000 free surface parameters\n"}}},
  };
  for (const BandCase& bc : cases) {
    SCOPED_TRACE(bc.control);
    const std::string text = controlNewFor(bc.control);
    for (const auto& [prefix, line] : bc.lines) EXPECT_EQ(lineStartingWith(text, prefix), line) << prefix;
  }
}

TEST(ControlNew, SizesWithoutDiameterAreLeftOutAndSLinesComeFirst) {
  const std::string text = controlNewFor(
      "G 1 10 10 11 3\nS 1 0.004 0.3\nS 2 0.000000001 0.001\nI 1 7\nI 2 8\nI 3 9\nG 12 2 0.5 0.25 0.25\n");
  // Size 2 has a diameter of 1e-9, not above it, and size 3 none.
  EXPECT_NE(text.find("G 12 2 0.500000 0.250000 0.250000\n"
                      "P 2 1.000000 1.000000 1.000000 0.000000 0.000000\n"
                      "P 3 2 2 2 1 \n"
                      "S 1 0.004000 0.300000\n"
                      "I 1 7.000000\n"
                      "W 1 "),
            std::string::npos)
      << text;
}

// Every variable the writer writes, compared between two reads.
void expectWrittenVariablesEqual(const ControlVars& a, const ControlVars& b) {
#define SAME(x) EXPECT_EQ(a.x, b.x) << #x
  SAME(RunLetter);
  SAME(F4Value1);
  SAME(ConcIterations);
  SAME(F4Value3);
  SAME(RijnConcCoeff);
  SAME(F7Letters);
  SAME(AllOutflowCorrection);
  SAME(F182Value1);
  SAME(F7PlotGrid);
  SAME(F8Value);
  SAME(F9Value);
  SAME(SedimentFormula);
  SAME(SedDensity);
  SAME(F11Value2);
  SAME(F12Factor);
  SAME(Roughness);
  SAME(TimeStep);
  SAME(RhieChowRelax);
  SAME(F23Value1);
  SAME(F23Value2);
  SAME(F22Value1);
  SAME(F22Value2);
  SAME(F25Value3);
  SAME(F25Value4);
  SAME(F25Value5);
  SAME(F26Value);
  SAME(F27Option);
  SAME(BedConcFlag);
  SAME(InnerIterations);
  SAME(FreeSurfaceAlgorithm);
  SAME(TransientSediment);
  SAME(MaxI);
  SAME(MaxJ);
  SAME(MaxK);
  SAME(NoSizes);
  SAME(zdistrib);
  SAME(RefCellGroup);
  SAME(RefCell1);
  SAME(RefCell2);
  SAME(RefLevel);
  SAME(RefRelax);
  SAME(NoG7Records);
  SAME(NoG18Records);
  SAME(NoG12Records);
  SAME(NoOutblocked);
  SAME(P2Value1);
  SAME(P2Value2);
  SAME(P2Value3);
  SAME(P2Value4);
  SAME(P2Value5);
  SAME(ProfileIndex);
  SAME(ProfileDirection);
  SAME(PlotLevel);
  SAME(PlotSize);
  SAME(SedDiameter);
  SAME(SedFallVelocity);
  SAME(IValues);
  SAME(StricklerCoefficient);
  SAME(W1Value2);
  SAME(W1Value3);
  SAME(W2Count);
  SAME(W2List);
  SAME(MWallNo);
  SAME(NoMovePoints);
  SAME(NoMovePointI);
  SAME(NoMovePointJ);
  SAME(AttractionCount);
  SAME(iterGlobalMax);
  SAME(InnerIterMax);
  SAME(K2Value1);
  SAME(K2Value2);
  SAME(RelaxCoeff);
  SAME(SolverSweeps);
  SAME(MultigridEq);
  SAME(SecondNeighbourStencil);
#undef SAME
  for (int n = 0; n < static_cast<int>(a.G7Record.size()); ++n) {
    const G7Rec &x = a.G7Record[n], &y = b.G7Record[n];
    EXPECT_EQ(std::tie(x.int1, x.int2, x.int3, x.int4, x.int5, x.int6, x.int7, x.int8, x.real1, x.real2, x.real3,
                       x.real4),
              std::tie(y.int1, y.int2, y.int3, y.int4, y.int5, y.int6, y.int7, y.int8, y.real1, y.real2, y.real3,
                       y.real4))
        << "G 7 record " << n;
  }
  for (int n = 0; n < static_cast<int>(a.G18Record.size()); ++n) {
    const G18Rec &x = a.G18Record[n], &y = b.G18Record[n];
    EXPECT_EQ(std::tie(x.value1, x.value2, x.value3, x.value4, x.value5, x.value6),
              std::tie(y.value1, y.value2, y.value3, y.value4, y.value5, y.value6))
        << "G 18 record " << n;
  }
  for (int n = 0; n < static_cast<int>(a.G12Record.size()); ++n) {
    EXPECT_EQ(a.G12Record[n].group, b.G12Record[n].group) << "G 12 record " << n;
    EXPECT_EQ(a.G12Record[n].fraction, b.G12Record[n].fraction) << "G 12 record " << n;
  }
  for (int n = 0; n < static_cast<int>(a.Outblocked.size()); ++n) {
    const OutblockedRec &x = a.Outblocked[n], &y = b.Outblocked[n];
    EXPECT_EQ(std::tie(x.type, x.istart, x.iend, x.jstart, x.jend, x.kstart, x.kend),
              std::tie(y.type, y.istart, y.iend, y.jstart, y.jend, y.kstart, y.kend))
        << "G 13 record " << n;
  }
  for (int n = 0; n < static_cast<int>(a.MWall.size()); ++n) {
    const MWallRecord &x = a.MWall[n], &y = b.MWall[n];
    EXPECT_EQ(std::tie(x.dir, x.posneg, x.node, x.start1, x.end1, x.start2, x.end2),
              std::tie(y.dir, y.posneg, y.node, y.start1, y.end1, y.start2, y.end2))
        << "W 4 record " << n;
  }
  for (int n = 0; n < static_cast<int>(a.AttractionList.size()); ++n) {
    const AttractionRecord &x = a.AttractionList[n], &y = b.AttractionList[n];
    EXPECT_EQ(std::tie(x.type, x.i, x.j, x.c1, x.c2), std::tie(y.type, y.i, y.j, y.c1, y.c2))
        << "W 7 record " << n;
  }
}

TEST(ControlNew, ReadingTheFileBackRestoresTheWrittenValues) {
  struct RoundTrip {
    std::string control;
    std::string runChoice;  // the 20 characters of the first read
    std::string title;      // title text from position 1 in the first read
  };
  // Every letter keeps its position (J at 9 is still performed), the title
  // its text. Without F 2 or F 7 the blanks written for them come back as
  // blanks. The levels over a few MaxK: the default distribution holds 11
  // (more levels without G 3 leave it out), a G 3 of the user's any number.
  const std::vector<RoundTrip> cases = {
      {RichControl, " WS\n" + blanks(16), " My river reach "},
      {"T   three blanks\nF 2 YHUWMMMMJ\n", " YHUWMMMMJ\n" + blanks(9), "   three blanks "},
      {"Tno blank, 20 characters\nF 2YHUWMMMMJ" + blanks(11) + "\n", "YHUWMMMMJ" + blanks(11),
       "no blank, 20 characters "},
      {"T\tx\t\nF 2\tW\n", " W\n" + blanks(17), " x  "},
      // A line longer than the 20 characters of F 2 (a data set after
      // them): the 20 are written, on a line of their own.
      {"F 2 YHUWMX" + blanks(13) + " K 1 50 5\n", " YHUWMX" + blanks(13), ""},
      {"T " + std::string(70, 'x') + "\n", zeros(20), " " + std::string(67, 'x') + " "},
      {"", zeros(20), ""},
      {"G 1 10 8 2 1\nG 3 0 1\n", zeros(20), ""},
      {"G 1 10 8 5 1\n", zeros(20), ""},
      {"G 1 10 8 12 1\n", zeros(20), ""},
      {"G 1 10 8 40 1\n", zeros(20), ""},
      {"G 1 10 8 14 1\nG 3 0 0.02 0.05 0.1 0.15 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1\n", zeros(20), ""},
      {"G 1 10 8 12 1\nG 3 96.5 97 97.5 98 98.25 98.5 98.75 99 99.25 99.5 99.75 100\n", zeros(20), ""},
  };
  for (const RoundTrip& rt : cases) {
    SCOPED_TRACE(rt.control.substr(0, 40));
    auto first = readControl(rt.control);
    const ControlVars& a = first.model->ctl;
    ASSERT_EQ(std::string(a.RunChoice.data(), a.RunChoice.size()), rt.runChoice);
    ASSERT_EQ(std::string(a.Title.data() + 1), rt.title);
    const std::string written = controlNewFor(first);
    // F 37 with two sizes needs N data sets or a grain-fraction file; the N
    // data sets are not written, so the second case folder has "fracres".
    auto second = readControl(written, {{"fracres", "0\n"}});
    ASSERT_FALSE(second.exited) << second.log;
    const ControlVars& b = second.model->ctl;

    // A run choice never given reads back as blanks, which perform nothing
    // as the zeros did.
    const bool noF2 = rt.runChoice == zeros(20);
    EXPECT_EQ(std::string(b.RunChoice.data(), b.RunChoice.size()), noF2 ? blanks(20) : rt.runChoice);
    EXPECT_EQ(std::string(b.Title.data() + 1), rt.title);
    ControlVars expected = a;
    if (rt.control.find("F 7") == std::string::npos) {
      // The letters never given read back as blanks.
      EXPECT_EQ(std::string(b.F7Letters.data(), b.F7Letters.size()), zeros(1) + blanks(8));
      expected.F7Letters = b.F7Letters;
    }
    expectWrittenVariablesEqual(expected, b);

    // Written again, the file is the same byte for byte.
    EXPECT_EQ(controlNewFor(second), written);
  }
}

// The control files of the examples: written, read and written again, the
// file is the same byte for byte, and the letters of F 2 come back as the
// example has them.
TEST(ControlNew, TheExamplesReadBackAsTheyWereWritten) {
  for (const char* example : {"channel", "sediment", "waterquality"}) {
    SCOPED_TRACE(example);
    auto first = readControl(test::exampleFile(example, "control"));
    const std::string written = controlNewFor(first);
    auto second = readControl(written, {{"fracres", "0\n"}});
    ASSERT_FALSE(second.exited) << second.log;
    EXPECT_EQ(second.model->ctl.RunChoice, first.model->ctl.RunChoice);
    EXPECT_EQ(second.model->ctl.Title, first.model->ctl.Title);
    EXPECT_EQ(controlNewFor(second), written);
  }
}

TEST(ControlNew, FixedSizeTextsAndTablesStayInsideTheirBuffers) {
  test::CaseDir dir;
  Model m(dir.path());
  // No zero anywhere in the title or the run choice.
  m.ctl.Title.fill('x');
  m.ctl.RunChoice.fill('y');
  m.ctl.F7Letters.fill('z');
  // Counts beyond the room of their tables.
  m.ctl.MaxK = 5000;
  m.ctl.NoG7Records = 1000;
  m.ctl.NoMovePoints = 30000;
  m.ctl.W2Count = 400;
  m.ctl.NoSizes = 80;
  ASSERT_EQ(writeControlNew(m), 0);
  const std::string text = dir.read("control.new");

  // Positions 1 to 70 of the title, 20 run-choice bytes, letters 1 to 8.
  EXPECT_EQ(lineStartingWith(text, "T"), "T" + std::string(70, 'x') + "\n");
  EXPECT_EQ(lineStartingWith(text, "F 2"), "F 2" + std::string(20, 'y') + "\n");
  EXPECT_EQ(lineStartingWith(text, "F 7"), "F 7" + std::string(8, 'z') + "   run options\n");

  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
      if (at == 0 || text[at - 1] == '\n') ++n;
    return n;
  };
  EXPECT_EQ(count("G 7 "), 19);
  EXPECT_EQ(count("W 6 "), 19999);
  // No G 3 line gives 5000 levels (the list holds 999): none is written.
  EXPECT_EQ(lineStartingWith(text, "G 3 "), "");
  const std::string w2 = lineStartingWith(text, "W 2 ");
  EXPECT_EQ(w2.rfind("W 2 303 ", 0), 0u);
  EXPECT_EQ(std::count(w2.begin(), w2.end(), ' '), 2 + 303);
}

TEST(ControlNew, AnExistingFileIsReplacedWhole) {
  auto r = readControl("F 8 0.5\n");
  const std::string first = controlNewFor(r);
  EXPECT_EQ(lineStartingWith(first, "F 8 "), "F 8 0.500000\n");
  r.model->ctl.F8Value = 0.1;  // back inside its band: the line goes
  r.model->ctl.W2Count = 2;
  r.model->ctl.W2List[1] = 4;
  r.model->ctl.W2List[2] = 6;
  ASSERT_EQ(writeControlNew(*r.model), 0);
  const std::string second = r.dir->read("control.new");
  EXPECT_EQ(lineStartingWith(second, "F 8 "), "");
  EXPECT_EQ(lineStartingWith(second, "W 2 "), "W 2 2 4 6\n");
  // Nothing but the case's own files is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(r.dir->path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"boogie", "control", "control.new"}));
}

TEST(ControlNew, AFileThatCannotBeWrittenEndsTheRunAndNamesIt) {
  // "control.new" taken by a folder with a file in it, and a case folder
  // that does not exist.
  test::CaseDir dir;
  std::filesystem::create_directory(dir / "control.new");
  dir.write("control.new/keep", "kept\n");
  Model taken(dir.path());
  Model nowhere(dir / "missing");
  // The reason is the file that cannot be written (where not even the log
  // can be, the message the log could not take).
  for (auto [m, message] : {std::pair{&taken, "cannot write file 'control.new' \n"},
                            std::pair{&nowhere, "cannot open file 'control.new' \n"}}) {
    int code = 0;
    try {
      writeControlNew(*m);
    } catch (const FatalExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, -3);
    EXPECT_EQ(m->log.lastFatal().message, message);
  }
  EXPECT_EQ(taken.WarningText.get(), "cannot write file 'control.new' ");
  // The folder in the way is untouched and no temporary file is left.
  EXPECT_EQ(dir.read("control.new/keep"), "kept\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"boogie", "control.new"}));
}

}  // namespace
}  // namespace nivra
