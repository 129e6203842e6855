// The field dialogs without showing one: what the contour-values, water-flow
// parameter and sediment data dialogs load from the model, what they refuse
// and in which order, and what an OK stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dialogs/contour_values_dialog.h"
#include "gui/dialogs/parameter_dialogs.h"
#include "gui/platform/dialog_exchange.h"
#include "model/model.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

// Runs the three field dialogs by control number, with no dialog shown. Most tests queue an answer
// (typed text by control, then OK or Cancel) on the fixture's modal runner, dispatch a command and
// look at three things: the texts recorded as loaded, the refusals recorded as control and
// message, and the values left in the model's control variables. The answer has to be queued
// before the dispatch, because the dialog runs inside it. The number exchange and the loading of
// the contour values are checked directly, without a window.
constexpr int ContourCommand = 32951, WaterflowCommand = 32928, SedimentCommand = 32929;

// A window whose field dialogs answer from a script. The roughness of F 16
// is given (without it the value -2 lies outside what the dialog accepts).
struct DialogWindow : test::WindowFixture {
  DialogWindow() : test::WindowFixture(false) {
    m->ctl.Roughness = 0.05;
  }
  ControlVars& c() { return m->ctl; }
  // One dialog run with `typed` over the loaded controls, then OK.
  void okWith(int command, std::map<int, std::string> typed = {}) {
    // The map goes by control id; a control not named in it keeps the text the dialog loaded, so
    // an empty map is a plain OK.
    modal.answers.push_back({std::move(typed), true});
    app->dispatch(command);
  }
};

// ---- the exchange ----

TEST(DataExchange, NumbersShowFifteenDigitsAndReadBackTheirText) {
  // Fifteen significant digits hide the binary error of 0.1, which seventeen would show as
  // 0.10000000000000001; 1e9 has ten digits and so stays free of an exponent.
  EXPECT_EQ(showNumber(0.1), "0.1");
  EXPECT_EQ(showNumber(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(showNumber(1e9), "1000000000");
  double v = 0.0;
  // Library conversions such as strtod take "nan" and "inf" and stop quietly before the "x" of
  // "1.5x"; here the whole text has to be one finite number.
  for (const char* bad : {"", "abc", "1.5x", "1,5", "nan", "inf"}) EXPECT_FALSE(parseNumber(bad, v)) << bad;
  ASSERT_TRUE(parseNumber(" -1.25e2 ", v));
  EXPECT_EQ(v, -125.0);
  // 4294967296 is 2^32, one more than a 32-bit unsigned holds, and must be refused rather than
  // wrap to 0. "1.0" is refused although its value is whole.
  for (const char* bad : {"", "-1", "1.0", "3x", "4294967296"}) {
    // A new exchange for each text, so that the refusal read below belongs to this text alone. A
    // refused control leaves its variable as it was, here 5.
    DataExchange dx(true);
    dx.controls[7] = bad;
    unsigned u = 5;
    dx.positive(7, u);
    EXPECT_EQ(dx.refusalText(), refusal::PositiveInteger) << bad;
    EXPECT_EQ(u, 5u) << bad;
  }
  DataExchange dx(true);
  // The largest 32-bit value, 2^32 - 1, still passes, and blanks on either side do no harm.
  dx.controls[7] = " 4294967295 ";
  unsigned u = 0;
  dx.positive(7, u);
  EXPECT_FALSE(dx.failed());
  EXPECT_EQ(u, 4294967295u);
}

// ---- contour line values ----

TEST(ContourValuesDialog, LoadsTheSevenValuesAndAutomaticForANegativeCount) {
  Model m;
  m.ctl.ContourCount = -1;
  // Row n shows entry n - 1, so row 7 holds 0.5 * 6 = 3. The control ids do not follow the rows:
  // row 1 is 1010 and row 2 is 1009.
  for (int e = 0; e < 10; ++e) m.ctl.ContourValues[e] = 0.5 * e;
  Ccont_val d(m);
  const auto shown = loadControls(d);
  EXPECT_EQ(shown.at(1048), "1");
  EXPECT_EQ(shown.at(32966), "0");
  EXPECT_EQ(shown.at(1010), "0");    // row 1
  EXPECT_EQ(shown.at(1009), "0.5");  // row 2
  EXPECT_EQ(shown.at(1011), "3");    // row 7
}

TEST(ContourValuesDialog, InterpolationSpreadsRowsOneToSevenWithTheRoundedSixth) {
  for (auto [v1, v7] : {std::pair{0.0, 6.0}, {10.0, -2.0}}) {
    DialogWindow w;
    // 32966 asks for the interpolation. The 99 typed into a row between the ends must be
    // overwritten, as none of the expected values is 99.
    w.okWith(ContourCommand, {{1010, std::to_string(v1)}, {1011, std::to_string(v7)}, {1008, "99"}, {32966, "1"}});
    // The comparison is exact, so the order of the operations counts: row 3 is e1 + d, not v1 + 2
    // * d. Row 7 is the typed v7 itself; reckoned as v1 + 6 * d it would come to 6.00000000012 for
    // the pair 0 and 6.
    const double d = (v7 - v1) * 0.16666666667;
    const double e1 = v1 + d;
    const std::vector<double> expected = {v1, e1, e1 + d, v1 + 3 * d, v1 + 4 * d, v1 + 5 * d, v7};
    EXPECT_EQ(std::vector<double>(w.c().ContourValues.begin(), w.c().ContourValues.begin() + 7), expected);
    EXPECT_EQ(w.c().ContourCount, 7);
    EXPECT_EQ(w.host.repaints, 1);
  }
  DialogWindow w;
  // The rounded sixth is visible in the stored rows: 6 * 0.16666666667 = 1.00000000002, and five
  // such steps give 5.0000000001 where an exact sixth would give 5.
  w.okWith(ContourCommand, {{1010, "0"}, {1011, "6"}, {32966, "1"}});
  std::vector<std::string> shown;
  for (int e = 0; e < 7; ++e) shown.push_back(showNumber(w.c().ContourValues[e]));
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "1.00000000002", "2.00000000004", "3.00000000006", "4.00000000008",
                                             "5.0000000001", "6"}));
}

TEST(ContourValuesDialog, AutomaticKeepsTheValuesTypedRowsReplaceThem) {
  DialogWindow w;
  w.c().ContourValues[9] = 42.0;
  // The automatic box outranks both the interpolation and the typed row: the count becomes -1 and
  // entry 0 stays 0 in spite of the 5.
  w.okWith(ContourCommand, {{1048, "1"}, {32966, "1"}, {1010, "5"}});
  EXPECT_EQ(w.c().ContourCount, -1);
  EXPECT_EQ(w.c().ContourValues[0], 0.0);
  // After the first OK the count is -1, which loads as a checked box, so the box has to be cleared
  // before the typed rows count. 1005 is row 6, entry 5.
  w.okWith(ContourCommand, {{1048, "0"}, {1010, "5"}, {1005, "-3"}});
  EXPECT_EQ(w.c().ContourCount, 7);
  EXPECT_EQ(w.c().ContourValues[0], 5.0);
  EXPECT_EQ(w.c().ContourValues[5], -3.0);
  EXPECT_EQ(w.c().ContourValues[9], 42.0);  // entries 7 to 9 are never written
}

TEST(ContourValuesDialog, TextThatIsNoNumberKeepsTheDialogOpenAndCancelStoresNothing) {
  DialogWindow w;
  // Two answers for one dispatch: the first OK is refused and the dialog stays open, then the
  // second answer cancels it. The "y" in 1009 is not reported, as the exchange stops at the first
  // failure.
  w.modal.answers.push_back({{{1048, "1"}, {1007, "x"}, {1009, "y"}}, true});
  w.modal.answers.push_back({{}, false});
  w.app->dispatch(ContourCommand);
  ASSERT_EQ(w.modal.fieldDialogs.size(), 1u);
  // rows 6, 5, 4 come before row 2 in the exchange
  EXPECT_EQ(w.modal.fieldDialogs[0].refusals, (std::vector<std::pair<int, std::string>>{{1007, "Please enter a number."}}));
  // A stored automatic box would have made this -1.
  EXPECT_EQ(w.c().ContourCount, 0);
  EXPECT_EQ(w.host.repaints, 1);  // repainted after Cancel too
}

// ---- water-flow parameters ----

TEST(WaterflowDialog, FlagsShowCheckedOnlyForOneAndAnOkWritesOneOrZero) {
  DialogWindow w;
  // 5 here and 9 below are neither 0 nor 1, so a plain test for non-zero would show both boxes
  // checked. They load as "0", and an OK with nothing typed then writes 0 over them.
  w.c().F70Option = 5;
  w.c().F98Option = 1;
  w.c().SecondNeighbourStencil[1] = 9;
  w.c().SecondNeighbourStencil[4] = 7;  // the pressure has no box
  w.c().MultigridEq[2] = 1;
  w.okWith(WaterflowCommand);
  const auto& shown = w.modal.fieldDialogs.at(0).loaded;
  EXPECT_EQ(shown.at(1044), "0");
  EXPECT_EQ(shown.at(1045), "1");
  EXPECT_EQ(shown.at(1033), "0");
  EXPECT_EQ(shown.at(1028), "1");
  EXPECT_EQ(w.c().F70Option, 0);
  EXPECT_EQ(w.c().F98Option, 1);
  EXPECT_EQ(w.c().SecondNeighbourStencil[1], 0);
  EXPECT_EQ(w.c().SecondNeighbourStencil[4], 7);
  EXPECT_EQ(w.c().MultigridEq[2], 1);
}

TEST(WaterflowDialog, CancelLeavesEveryValue) {
  DialogWindow w;
  w.c().F70Option = 5;
  // 7 is a valid iteration count, so only the Cancel keeps it out of the model. An OK would also
  // have turned the 5 into 0.
  w.modal.answers.push_back({{{1040, "7"}}, false});
  w.app->dispatch(WaterflowCommand);
  EXPECT_EQ(w.c().F70Option, 5);
  EXPECT_EQ(w.c().iterGlobalMax, ControlVars{}.iterGlobalMax);
}

TEST(WaterflowDialog, RangesAtTheirBoundsAndJustBeyond) {
  struct Case {
    int control;
    std::string text;
    std::string refusal;  // empty: accepted
  };
  const std::string iterations = "Please enter an integer between 1 and 100000000.";
  // Both bounds of a range are accepted. Control 1039 takes "0" although its message speaks of a
  // positive integer: the unsigned reading refuses a sign, not a zero. "abc" fails as a number
  // before the range is looked at.
  for (const Case& k : {Case{1040, "0", iterations},
                        {1040, "100000001", iterations},
                        {1040, "1", ""},
                        {1040, "100000000", ""},
                        {1041, "-1.1", ""},
                        {1041, "100", ""},
                        {1041, "-1.2", "Please enter a number between -1.1 and 100."},
                        {1014, "2", ""},
                        {1014, "2.01", "Please enter a number between 0 and 2."},
                        {1043, "1", ""},
                        {1043, "1.5", "Please enter a number between 0 and 1."},
                        {1036, "1000000001", "Please enter a number between 0 and 1000000000."},
                        {1039, "0", ""},
                        {1021, "0", ""},
                        {1039, "-1", "Please enter a positive integer."},
                        {1014, "abc", "Please enter a number."}}) {
    DialogWindow w;
    w.okWith(WaterflowCommand, {{k.control, k.text}});
    const auto& run = w.modal.fieldDialogs.at(0);
    if (k.refusal.empty()) {
      EXPECT_TRUE(run.ok) << k.control << " " << k.text;
      EXPECT_TRUE(run.refusals.empty()) << k.control << " " << k.text;
    } else {
      // The only queued answer was refused, and with none left the run ends as a Cancel.
      EXPECT_FALSE(run.ok) << k.control << " " << k.text;
      EXPECT_EQ(run.refusals, (std::vector<std::pair<int, std::string>>{{k.control, k.refusal}}))
          << k.control << " " << k.text;
    }
  }
}

TEST(WaterflowDialog, TheFirstFailingControlIsTheFirstInTheExchangeOrder) {
  // Exchange order: sweeps 6, 5, 4, 1 before relaxation 5, 6, 4, Rhie/Chow,
  // relaxation 1 .. 3, roughness, then time step and total iterations.
  struct Case {
    std::map<int, std::string> typed;
    int first;
  };
  // Each case breaks two controls at once. In the second, third and fifth the one reported has the
  // higher id (1043 before 1014, for example), so a check going by control number would fail them.
  for (const Case& k : {Case{{{1040, "0"}, {1036, "-1"}}, 1036},
                        {{{1014, "3"}, {1043, "3"}}, 1043},
                        {{{1019, "3"}, {1026, "x"}}, 1026},
                        {{{1041, "500"}, {1016, "3"}}, 1016},
                        {{{1021, "x"}, {1024, "x"}}, 1024}}) {
    DialogWindow w;
    w.okWith(WaterflowCommand, k.typed);
    ASSERT_EQ(w.modal.fieldDialogs.at(0).refusals.size(), 1u);
    EXPECT_EQ(w.modal.fieldDialogs[0].refusals[0].first, k.first);
  }
}

TEST(WaterflowDialog, AnOkStoresTheNumbersAsReadBack) {
  DialogWindow w;
  // An OK writes back untouched controls too: 1/3 leaves as fifteen digits of text and returns as
  // a slightly different number.
  w.c().RelaxCoeff[4] = 1.0 / 3.0;
  w.okWith(WaterflowCommand, {{1040, "250"}, {1036, "0"}, {1039, "4"}, {1026, "3"}, {1020, "0.25"}});
  EXPECT_EQ(w.c().iterGlobalMax, 250);
  EXPECT_EQ(w.c().InnerIterations, 4);
  EXPECT_EQ(w.c().SolverSweeps[6], 3);
  EXPECT_EQ(w.c().RelaxCoeff[6], 0.25);
  EXPECT_EQ(w.c().RelaxCoeff[4], 0.333333333333333);  // 15 digits
  EXPECT_EQ(w.c().TimeStep, 0.0);
}

TEST(WaterflowDialog, ASteadyRunSetUpWithoutTheTransientArraysRefusesATimeStep) {
  DialogWindow w;
  w.m->flags.ArraysReady.store(1);  // set up steady: no old-value arrays
  // 5 lies well within 0 to 1000000000, so this refusal comes from the missing arrays and not from
  // the range.
  w.okWith(WaterflowCommand, {{1036, "5"}});
  EXPECT_EQ(w.modal.fieldDialogs.at(0).refusals,
            (std::vector<std::pair<int, std::string>>{{1036, TransientArraysMissing}}));
  EXPECT_LE(w.c().TimeStep, 1e-8);
  w.okWith(WaterflowCommand, {{1036, "0"}});  // steady stays allowed
  EXPECT_TRUE(w.modal.fieldDialogs.at(1).ok);
}

// ---- sediment data ----

TEST(SedimentDialog, ShowsTheFirstFractionsAndStoresNothing) {
  // With 3 fractions, rows 4 and 7 must show "0" even though the arrays hold values there; with 9,
  // every row checked is filled. The arrays count from 1.
  for (int sizes : {3, 9}) {
    DialogWindow w;
    w.c().NoSizes = sizes;
    for (int k = 1; k <= 9; ++k) {
      w.c().SedDiameter[k] = 0.001 * k;
      w.c().SedFallVelocity[k] = 0.1 * k;
      w.c().IValues[k] = 10.0 * k;
    }
    // A valid number, so the OK is accepted, yet the first diameter below is still 0.001.
    w.okWith(SedimentCommand, {{1000, "7"}});
    const auto& shown = w.modal.fieldDialogs.at(0).loaded;
    EXPECT_EQ(shown.at(1009), sizes >= 3 ? "0.003" : "0");  // size of row 3
    EXPECT_EQ(shown.at(1013), sizes >= 4 ? "0.4" : "0");    // fall velocity of row 4
    EXPECT_EQ(shown.at(1023), sizes >= 7 ? "70" : "0");     // inflow of row 7
    EXPECT_TRUE(w.modal.fieldDialogs[0].ok);
    EXPECT_EQ(w.c().SedDiameter[1], 0.001);
  }
}

TEST(SedimentDialog, ChecksFallVelocitiesBeforeInflowsBeforeSizes) {
  DialogWindow w;
  // All three texts are bad, and only the control that comes first in the exchange is reported,
  // although its id is the highest.
  w.okWith(SedimentCommand, {{1000, "x"}, {1005, "x"}, {1022, "x"}});
  EXPECT_EQ(w.modal.fieldDialogs.at(0).refusals,
            (std::vector<std::pair<int, std::string>>{{1022, "Please enter a number."}}));
}

// The three commands run their dialogs on the window's own modal runner,
// the one the grid editor's dialogs use; unanswered, each ends as a Cancel.
TEST(FieldDialogs, TheCommandsShowTheirDialogsOnTheWindowsRunner) {
  // The plain fixture will do: no OK reads the controls back, so the roughness that DialogWindow
  // sets is not needed.
  test::WindowFixture w(false);
  for (int command : {ContourCommand, WaterflowCommand, SedimentCommand}) w.app->dispatch(command);
  std::vector<std::string> captions;
  for (const auto& run : w.modal.fieldDialogs) {
    captions.push_back(run.caption);
    EXPECT_FALSE(run.ok) << run.caption;
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Contour line values", "Waterflow Calculation Parameters", "Sediment data"}));
  EXPECT_TRUE(w.modal.messages.empty());
}

}  // namespace
}  // namespace nivra::gui
