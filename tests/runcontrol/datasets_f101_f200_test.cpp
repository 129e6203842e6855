// Control data sets F 101 to F 200: special reads, ranges, messages, and a
// control file that sets every one of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// Runs control texts for the upper half of the F data sets through readControl and checks the
// exit, the log and the values left in the model. EdgeCases holds a table of rows that are read
// one by one, each into its own model, and covers limits, missing values, messages and data sets
// that depend on one read earlier. EveryDataSetReadsBack reads one long text and compares the
// variables in about the order of its lines. What a row expects is decided by its exit code: 0
// stands for a successful read, and then the log end is not looked at.
struct Case {
  const char* name;
  std::string control;
  int code;           // 0: the read succeeds; else the exit code of the failure
  // Most of these texts begin with a line end, which also tests that the message starts on a line
  // of its own.
  std::string tail;   // the end of "boogie" after a failure (whole message)
  // Gets the whole Model and not just its control variables, because some rows look into the log
  // or at the pause flag.
  std::function<void(const Model&)> check;  // values after the read (may be empty)
};

TEST(DataSetsF101to200, EdgeCases) {
  const std::vector<Case> cases = {
      // F 101: the smallest positive value, capped at 1,000,000; 0 without F 101.
      {"write limit is the smallest positive value", "F 101 0 500 0 200\n", 0, "",
       [](const Model& m) {
         // Of 0, 500, 0 and 200 the zeros do not count, and the smaller of the other two, 200,
         // becomes the limit. The four values themselves are kept as given.
         EXPECT_EQ(m.ctl.F101Value2, 500);
         EXPECT_EQ(m.ctl.F101Value4, 200);
         EXPECT_EQ(m.ctl.F101Limit, 200);
       }},
      {"write limit without positive values", "F 101 0 0 0 0\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.F101Limit, 1000000); }},
      {"write limit when every positive value is above the cap", "F 101 0 2000000 0 3000000\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.F101Limit, 1000000); }},
      {"write limit without the data set", "no values given\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.F101Limit, 0); }},
      {"write limit needs four values", "F 101 1 2 3\n", 1, "\nError for F 101 in control", {}},

      // F 110 needs F 60 value 1 = 1 read before it.
      {"van Rijn parameters before F 60", "F 110 3.0 0.5\nF 60 1 0\n", 1, "\nError for F 110 in control", {}},
      {"van Rijn parameters after F 60", "F 60 1 0\nF 110 3.0 0.5\n", 0, "",
       [](const Model& m) {
         // F 60 1 0 stands first here. In the row above the same two lines are swapped, and F 110
         // is refused because it is tested at the moment it is read.
         EXPECT_DOUBLE_EQ(m.ctl.F110Value1, 3.0);
         EXPECT_DOUBLE_EQ(m.ctl.F110Value2, 0.5);
       }},
      {"van Rijn second parameter above 1", "F 60 1 0\nF 110 3.0 1.5\n", 1, "\nError for F 110 in control", {}},

      // F 111 is checked and then switched off.
      {"F 111 1 leaves the option off", "F 111 1\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.F111Option, 0); }},
      {"F 111 2 is refused", "F 111 2\n", 1, "\nError for F 111 in control", {}},

      // F 114 4 warns only when a transient sediment run is set before it.
      {"slide pressure gradient with sediment", "F 37 1\nF 114 4\n", 0, "", [](const Model& m) {
         EXPECT_EQ(m.ctl.PressureGradientMode, 4);
         // The read goes on after a warning and succeeds, so the text is searched for in the log
         // and not expected at its end.
         EXPECT_NE(m.log.contents().find(
                       "Warning: F 114 4 is based on a special algorithm for slides, and may give instabilities\n\n"),
                   std::string::npos);
       }},
      {"slide pressure gradient without sediment", "F 114 4\n", 0, "", [](const Model& m) {
         // Searches for the beginning of the warning only, so that a change in the rest of its
         // wording cannot make this row pass by mistake.
         EXPECT_EQ(m.log.contents().find("Warning: F 114 4"), std::string::npos);
       }},

      // F 120 and F 15 share the wall-law variant: the one read last wins.
      {"F 120 0 sets wall law 1000", "F 120 0\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.WallLawMode, 1000); }},
      {"F 15 after F 120 wins", "F 120 0\nF 15 3\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.WallLawMode, 3); }},
      {"F 120 after F 15 wins", "F 15 3\nF 120 0\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.WallLawMode, 1000); }},

      // F 130: the refined window inside 2..MaxI and 2..MaxJ (300 by default).
      {"refined window inside the grid", "F 130 2 300 5 300\n", 0, "", [](const Model& m) {
         EXPECT_EQ(m.ctl.ModifyGridParams, (std::array<int, 4>{2, 300, 5, 300}));
       }},
      {"refined window with i1 above i2", "F 130 6 5 2 3\n", 1, "\nError for F 130 in control", {}},
      {"refined window beyond MaxI", "F 130 2 301 2 3\n", 1, "\nError for F 130 in control", {}},
      {"refined window from grid line 1", "F 130 2 5 1 3\n", 1, "\nError for F 130 in control", {}},
      {"refined window beyond MaxJ", "F 130 2 5 2 301\n", 1, "\nError for F 130 in control", {}},

      // F 131: index first, checked before anything is stored.
      {"cohesion of size 3", "F 131 3 2.5\n", 0, "",
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.ctl.CohesionPerSize[3], 2.5); }},
      {"cohesion of the largest size G 1 accepts", "F 131 " + std::to_string(MaxSizes) + " 1.5\n", 0, "",
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.ctl.CohesionPerSize[MaxSizes], 1.5); }},
      {"cohesion index beyond the sizes", "F 131 " + std::to_string(MaxSizes + 1) + " 5.0\n", 1, "\nError for F 131 in control - index\n", [](const Model& m) {
         // The whole array is searched, because the index must be refused before anything is
         // stored. A store that came first would write one place past the largest size.
         for (double v : m.ctl.CohesionPerSize) EXPECT_EQ(v, 0.0);
       }},
      {"cohesion index 0", "F 131 0 5.0\n", 1, "\nError for F 131 in control - index\n", [](const Model& m) {
         // Sizes are counted from 1. Index 0 is an element of the array, so a store there would go
         // unnoticed without this loop.
         for (double v : m.ctl.CohesionPerSize) EXPECT_EQ(v, 0.0);
       }},
      {"cohesion index -1", "F 131 -1 5.0\n", 1, "\nError for F 131 in control - index\n", {}},
      {"cohesion without an index", "F 131\n", 1, "\nError for F 131 in control - index\n", {}},
      {"cohesion index without a value", "F 131 3\n", 1, "\nError for F 131 in control - negative cohesion\n", {}},
      {"negative cohesion", "F 131 3 -0.5\n", 1, "\nError for F 131 in control - negative cohesion\n", {}},

      {"negative F 132", "F 132 -0.1\n", 1, "\nError for F 132 in control - negative value\n", {}},

      // F 134: 2 to 5000 layers; the line end rule changes at F 131.
      {"one bed layer", "F 134 1\n", 1, "\nError for F 134 in control\n", {}},
      {"5001 bed layers", "F 134 5001\n", 1, "\nError for F 134 in control\n", {}},
      {"5000 bed layers", "F 134 5000\n", 0, "", [](const Model& m) { EXPECT_EQ(m.ctl.NoLayers, 5000); }},

      // F 139: the first coefficient also stands for the second.
      {"wall-law coefficients", "F 139 0.5 0.7\n", 0, "", [](const Model& m) {
         // With both numbers given, the second replaces the copy that the first one left in
         // WallLawCoeff2.
         EXPECT_DOUBLE_EQ(m.ctl.WallLawCoeff1, 0.5);
         EXPECT_DOUBLE_EQ(m.ctl.WallLawCoeff2, 0.7);
       }},
      {"wall-law with one coefficient", "F 139 0.5\n", 1, "\nError for F 139 in control, 2nd. parameter\n",
       [](const Model& m) {
         // The first number is stored in both coefficients before the second is read, so after the
         // failure both hold 0.5.
         EXPECT_DOUBLE_EQ(m.ctl.WallLawCoeff1, 0.5);
         EXPECT_DOUBLE_EQ(m.ctl.WallLawCoeff2, 0.5);
       }},
      {"negative first wall-law coefficient", "F 139 -1 0.7\n", 1, "\nError for F 139 in control, 1st. parameter\n",
       {}},
      {"negative second wall-law coefficient", "F 139 1 -0.7\n", 1,
       "\nError for F 139 in control, 2nd. parameter\n", {}},

      // F 148: the default lies outside the range and is never checked.
      {"F 148 default below its range", "no values given\n", 0, "",
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.ctl.F148Value, -0.1); }},
      {"F 148 below 0", "F 148 -0.05\n", 1, "\nError for F 148 in control\n", {}},

      {"F 106 magnitude", "F 106 -0.5\n", 0, "",
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.ctl.MinLayerThickness, -0.5); }},
      {"F 106 zero", "F 106 0\n", 1, "\nError for F 106 in control", {}},

      // F 156: start value of the pause flag.
      {"pause start value", "F 156 5\n", 0, "", [](const Model& m) { EXPECT_EQ(m.flags.PauseFlag.load(), 5); }},
      {"negative pause start value", "F 156 -1\n", 1, "\nError for F 156 in control\n",
       [](const Model& m) { EXPECT_EQ(m.flags.PauseFlag.load(), 0); }},

      // F 159: two-line message and the copies of values 2 and 5.
      {"grid-generator options", "F 159 1 2 0 1 3\n", 0, "", [](const Model& m) {
         // The copies are taken from 1 2 0 1 3: the second value, 2, and the fifth, 3.
         EXPECT_EQ(m.ctl.F159Derived1, 2);
         EXPECT_EQ(m.ctl.F159Derived2, 3);
       }},
      {"grid-generator options short", "F 159 1 2 0 1\n", 1,
       "\nError for F 159 in control\nDefault F 159: 1 0 0 1 0\n", {}},
      {"grid-generator options negative", "F 159 1 -2 0 1 0\n", 1,
       "\nError for F 159 in control\nDefault F 159: 1 0 0 1 0\n", {}},

      // F 174: value 2 defaults to 0 when missing; 5 brings a concentration.
      {"boundary option alone", "F 174 1 3\nF 174 1\n", 0, "", [](const Model& m) {
         // The first line stores 3 as value 2. The second line gives no value 2 and must put it
         // back to 0, not keep the 3.
         EXPECT_EQ(m.ctl.F174Option, 1);
         EXPECT_EQ(m.ctl.F174Value2, 0);
       }},
      {"boundary option 5 without concentration", "F 174 1 5\n", 1, "\nError for F 174 x 5 in control\n", {}},
      {"boundary option 5 with concentration above 1", "F 174 1 5 1.5\n", 1,
       "\nError for F 174 x 5 in control\n", {}},
      {"boundary option 5 with concentration", "F 174 1 5 0.4\n", 0, "",
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.ctl.F174Value3, 0.4); }},
      {"boundary option missing", "F 174\n", 1, "\nError for F 174 in control\n", {}},
      {"data set after a lone boundary option", "F 174 2\nF 175 0.25\n", 0, "", [](const Model& m) {
         // A missing value 2 must not be looked for on the next line. The F 175 there has to be
         // found as a data set of its own, with its 0.25.
         EXPECT_EQ(m.ctl.F174Value2, 0);
         EXPECT_DOUBLE_EQ(m.ctl.F175Value, 0.25);
       }},

      // The line end rule on both sides of F 198 / F 200.
      {"F 198 without its value", "F 198\n", 1, "\nError for F 198 in control\n", {}},

      // F 200: two steps, line ends are white space.
      {"initial field over two lines", "F 200 2 0.5 0.25\n0.125 0.75\n", 0, "", [](const Model& m) {
         // The first step takes three values and the second takes two, here 0.125 and 0.75 from
         // the next line. The two short rows below stop after two and after four values, one in
         // each step.
         EXPECT_EQ(m.ctl.F200Value1, 2);
         EXPECT_DOUBLE_EQ(m.ctl.F200Value2, 0.5);
         EXPECT_DOUBLE_EQ(m.ctl.F200Value3, 0.25);
         EXPECT_DOUBLE_EQ(m.ctl.F200Value4, 0.125);
         EXPECT_DOUBLE_EQ(m.ctl.F200Value5, 0.75);
       }},
      {"initial field first step short", "F 200 2 0.5\n", 1, "\nError for F 200 in control", {}},
      {"initial field second step short", "F 200 2 0.5 0.25 0.125\n", 1, "\nError for F 200 in control", {}},
      {"initial field value 1 below 1", "F 200 0 0.5 0.25 0.125 0.75\n", 1, "\nError for F 200 in control", {}},
      {"initial field value 4 negative", "F 200 1 0.5 0.25 -0.125 0.75\n", 1, "\nError for F 200 in control",
       {}},

      // Numbers of the group that are not performed: their values are text.
      {"skipped numbers", "F 133 -7\nF 199 -7\nF 107 -7\nF 102 3\n", 0, "",
       [](const Model& m) { EXPECT_EQ(m.ctl.ShorelineSmoothing, 3); }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row. The values of the data sets that two rows share, such as F 15 and
    // F 120, cannot carry over.
    auto r = readControl(c.control);
    if (c.code == 0) {
      // An EXPECT, unlike an ASSERT, lets the loop go on, so one bad row does not hide the results
      // of the rows after it.
      EXPECT_FALSE(r.exited) << r.log;
    } else {
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.code, c.code);
      EXPECT_TRUE(r.logEndsWith(c.tail)) << r.log;
    }
    // Called for failed reads as well, where it sees what had been stored when the read stopped.
    // Rows that give {} have an empty function and are skipped.
    if (c.check) c.check(*r.model);
  }
}

TEST(DataSetsF101to200, EveryDataSetReadsBack) {
  // F 60 1 0 stands at the top because F 110 is refused without it. F 131 is given twice, for two
  // sizes, and the F 200 at the end runs over two lines.
  const char* control =
      "F 60 1 0\n"
      "F 101 7 12 9 3\n"
      "F 102 2\n"
      "F 103 3\n"
      "F 104 1\n"
      "F 105 25\n"
      "F 106 0.05\n"
      "F 109 1.5 0.6 0.4\n"
      "F 110 3.5 0.02\n"
      "F 111 1\n"
      "F 112 1\n"
      "F 113 4\n"
      "F 114 2\n"
      "F 115 3\n"
      "F 116 5\n"
      "F 120 2\n"
      "F 121 1\n"
      "F 125 6\n"
      "F 126 1\n"
      "F 128 1\n"
      "F 129 2\n"
      "F 130 3 10 4 12\n"
      "F 131 2 0.75\n"
      "F 131 20 1.25\n"
      "F 132 0.3\n"
      "F 134 4\n"
      "F 135 1\n"
      "F 136 2.5\n"
      "F 137 1\n"
      "F 138 1e-6\n"
      "F 139 0.8 1.2\n"
      "F 140 3\n"
      "F 141 55.5\n"
      "F 143 2\n"
      "F 144 1 0.35\n"
      "F 147 30 3 2 0.4 0.9 1.1\n"
      "F 148 0.2\n"
      "F 149 1.3 0.7\n"
      "F 150 4 2\n"
      "F 152 2\n"
      "F 153 2\n"
      "F 154 3 0.15\n"
      "F 156 7\n"
      "F 157 12\n"
      "F 159 0 2 1 0 3\n"
      "F 160 4\n"
      "F 162 0.05\n"
      "F 163 2\n"
      "F 164 3\n"
      "F 165 1\n"
      "F 166 2\n"
      "F 168 3\n"
      "F 169 1 0.25\n"
      "F 170 1\n"
      "F 171 2\n"
      "F 172 1 1.8 2.5\n"
      "F 174 2 5 0.6\n"
      "F 175 0.35\n"
      "F 176 1 0.45\n"
      "F 177 8\n"
      "F 178 2\n"
      "F 179 0 3\n"
      "F 180 1\n"
      "F 181 2\n"
      "F 182 1\n"
      "F 183 1\n"
      "F 184 3\n"
      "F 185 1 0.41\n"
      "F 186 2\n"
      "F 187 1\n"
      "F 188 3\n"
      "F 191 2e-05\n"
      "F 192 1.5\n"
      "F 193 1e-07\n"
      "F 198 2\n"
      "F 200 2 0.0005 0.0003\n"
      "  0.002 0.004\n";
  auto r = readControl(control);
  // Stops the test here, since after a failed read the later variables would still hold their
  // defaults and give a long list of useless messages.
  ASSERT_FALSE(r.exited) << r.log;
  const ControlVars& c = r.model->ctl;

  EXPECT_EQ(c.F101Option, 7);
  EXPECT_EQ(c.F101Value2, 12);
  EXPECT_EQ(c.F101Value3, 9);
  EXPECT_EQ(c.F101Value4, 3);
  // The smallest of 7, 12, 9 and 3.
  EXPECT_EQ(c.F101Limit, 3);
  EXPECT_EQ(c.ShorelineSmoothing, 2);
  EXPECT_EQ(c.F103Option, 3);
  EXPECT_EQ(c.F104Option, 1);
  EXPECT_EQ(c.SurfaceUpdateInterval, 25);
  EXPECT_DOUBLE_EQ(c.MinLayerThickness, 0.05);
  EXPECT_DOUBLE_EQ(c.BedSlopeParams[0], 1.5);
  EXPECT_DOUBLE_EQ(c.BedSlopeParams[1], 0.6);
  EXPECT_DOUBLE_EQ(c.BedSlopeParams[2], 0.4);
  EXPECT_DOUBLE_EQ(c.F110Value1, 3.5);
  EXPECT_DOUBLE_EQ(c.F110Value2, 0.02);
  // The text gives F 111 1, but the option is switched off again after its range check, so 0 is
  // the right result.
  EXPECT_EQ(c.F111Option, 0);
  EXPECT_EQ(c.F112Option, 1);
  EXPECT_EQ(c.F113Option, 4);
  // F 113 writes its value to two variables, and both are checked.
  EXPECT_EQ(c.F113Saved, 4);
  EXPECT_EQ(c.PressureGradientMode, 2);
  EXPECT_EQ(c.VegetationMode, 3);
  EXPECT_EQ(c.F116Option, 5);
  EXPECT_EQ(c.F120Option, 2);
  // F 120 2 sets the same 1000 as F 120 0 does in EdgeCases. There is no F 15 in this text that
  // could replace it.
  EXPECT_EQ(c.WallLawMode, 1000);
  EXPECT_EQ(c.F121Option, 1);
  EXPECT_EQ(c.F125Option, 6);
  EXPECT_EQ(c.F126Option, 1);
  EXPECT_EQ(c.F128Option, 1);
  EXPECT_EQ(c.F129Option, 2);
  EXPECT_EQ(c.ModifyGridParams, (std::array<int, 4>{3, 10, 4, 12}));
  // Each F 131 line sets the one size it names. The second line must leave size 2 alone, and size
  // 1, named by neither, keeps 0.
  EXPECT_DOUBLE_EQ(c.CohesionPerSize[2], 0.75);
  EXPECT_DOUBLE_EQ(c.CohesionPerSize[20], 1.25);
  EXPECT_DOUBLE_EQ(c.CohesionPerSize[1], 0.0);
  EXPECT_DOUBLE_EQ(c.F132Value, 0.3);
  EXPECT_EQ(c.NoLayers, 4);
  EXPECT_EQ(c.GravitySourceOn, 1);
  EXPECT_DOUBLE_EQ(c.F136Value, 2.5);
  EXPECT_EQ(c.NestedGrids, 1);
  EXPECT_DOUBLE_EQ(c.MinKinEnergy, 1e-6);
  EXPECT_DOUBLE_EQ(c.WallLawCoeff1, 0.8);
  EXPECT_DOUBLE_EQ(c.WallLawCoeff2, 1.2);
  EXPECT_EQ(c.F140Option, 3);
  EXPECT_DOUBLE_EQ(c.F141Value, 55.5);
  EXPECT_EQ(c.F143Option, 2);
  EXPECT_EQ(c.BedAdjustMode, 1);
  EXPECT_DOUBLE_EQ(c.BedAdjustValue, 0.35);
  EXPECT_EQ(c.ExtrapolateIterations, 30);
  EXPECT_EQ(c.ExtrapolateMode, 3);
  EXPECT_EQ(c.ExtrapolateMode2, 2);
  EXPECT_DOUBLE_EQ(c.ExtrapolateFactor, 0.4);
  EXPECT_DOUBLE_EQ(c.ExtrapolateFactor2, 0.9);
  EXPECT_DOUBLE_EQ(c.ExtrapolateFactor3, 1.1);
  EXPECT_DOUBLE_EQ(c.F148Value, 0.2);
  EXPECT_DOUBLE_EQ(c.EddyViscFactor1, 1.3);
  EXPECT_DOUBLE_EQ(c.EddyViscFactor2, 0.7);
  EXPECT_EQ(c.F150Value1, 4);
  EXPECT_EQ(c.F150Value2, 2);
  EXPECT_EQ(c.GridLevels, 2);
  EXPECT_EQ(c.ResidualNorm, 2);
  EXPECT_EQ(c.F154Value1, 3);
  EXPECT_DOUBLE_EQ(c.F154Value2, 0.15);
  // The pause flag lives in the flags of the model and not in ControlVars, and is read with
  // load().
  EXPECT_EQ(r.model->flags.PauseFlag.load(), 7);
  // F 36 can write this variable too. None is in this text, so the 12 is the value of F 157
  // itself.
  EXPECT_EQ(c.F157Option, 12);
  // The five values of F 159 are 0 2 1 0 3. The second and the fifth go to variables with names of
  // their own and are also copied into the two derived ones.
  EXPECT_EQ(c.F159Mode, 0);
  EXPECT_EQ(c.WetDryColumnMode, 2);
  EXPECT_EQ(c.F159Value3, 1);
  EXPECT_EQ(c.F159Value4, 0);
  EXPECT_EQ(c.GridCheckMode, 3);
  EXPECT_EQ(c.F159Derived1, 2);
  EXPECT_EQ(c.F159Derived2, 3);
  EXPECT_EQ(c.F160Option, 4);
  EXPECT_DOUBLE_EQ(c.WettingDepth, 0.05);
  EXPECT_EQ(c.F163Option, 2);
  EXPECT_EQ(c.SolverVariant, 3);
  EXPECT_EQ(c.F165Option, 1);
  EXPECT_EQ(c.F166Option, 2);
  EXPECT_EQ(c.MgLevelsRequested, 3);
  // F 168 stores its single value twice, so both variables must show 3.
  EXPECT_EQ(c.SavedMultigridLevels, 3);
  EXPECT_EQ(c.F169Option, 1);
  EXPECT_DOUBLE_EQ(c.F169Value, 0.25);
  EXPECT_EQ(c.FastSolver, 1);
  EXPECT_EQ(c.F171Option, 2);
  EXPECT_EQ(c.F172Option, 1);
  EXPECT_DOUBLE_EQ(c.F172Value2, 1.8);
  EXPECT_DOUBLE_EQ(c.F172Value3, 2.5);
  EXPECT_EQ(c.F174Option, 2);
  EXPECT_EQ(c.F174Value2, 5);
  // Value 2 is 5, which makes this third value required. It must not lie above 1, as the rows for
  // F 174 in EdgeCases show.
  EXPECT_DOUBLE_EQ(c.F174Value3, 0.6);
  EXPECT_DOUBLE_EQ(c.F175Value, 0.35);
  EXPECT_EQ(c.F176Value1, 1);
  EXPECT_DOUBLE_EQ(c.F176Value2, 0.45);
  EXPECT_EQ(c.F177Option, 8);
  EXPECT_EQ(c.F178Option, 2);
  EXPECT_EQ(c.F179Value1, 0);
  EXPECT_EQ(c.F179Value2, 3);
  EXPECT_EQ(c.F180Option, 1);
  EXPECT_EQ(c.F181Option, 2);
  EXPECT_EQ(c.F182Value1, 1);
  EXPECT_EQ(c.PressureDebugMode, 1);
  EXPECT_EQ(c.F184Option, 3);
  EXPECT_EQ(c.F185Value1, 1);
  EXPECT_DOUBLE_EQ(c.F185Value2, 0.41);
  EXPECT_EQ(c.F186Option, 2);
  EXPECT_EQ(c.F187Option, 1);
  EXPECT_EQ(c.F188Option, 3);
  // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, relative to the size of
  // the number. Values as small as this one are therefore tested as sharply as large ones, and a 0
  // would not pass.
  EXPECT_DOUBLE_EQ(c.EdgeMatchTolerance, 2e-05);
  EXPECT_DOUBLE_EQ(c.DepthScale, 1.5);
  EXPECT_DOUBLE_EQ(c.F193Value, 1e-07);
  EXPECT_EQ(c.F198Option, 2);
  EXPECT_EQ(c.F200Value1, 2);
  EXPECT_DOUBLE_EQ(c.F200Value2, 0.0005);
  EXPECT_DOUBLE_EQ(c.F200Value3, 0.0003);
  // This value and the next stand on the second line of F 200, behind two blanks, so they are
  // found only if the line end counts as white space.
  EXPECT_DOUBLE_EQ(c.F200Value4, 0.002);
  EXPECT_DOUBLE_EQ(c.F200Value5, 0.004);
}

}  // namespace
}  // namespace nivra
