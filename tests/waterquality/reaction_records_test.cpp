// The Q records the reader refuses because their formulas could not take
// them: a light field with more shading components than it has pairs, a
// Stokes velocity with a form factor of 0, and a bed model whose rows lie
// outside the bed table (F 79) or whose divisors are 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

const std::string Eight = "F 50 8\nF 79 3 0\n";

TEST(ReactionRecords, RefusedWhenTheirFormulasCannotTakeThem) {
  struct Case {
    std::string control;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Eight + "Q 6100 1 6 1 2 3 4 5 6 1 2 3 4 5 6 7 8 9 10\n", "Input error for Q 6100 1 in control\n"},
      {Eight + "Q 81 2 0.1 0.2 1 0.01 0.1 50 1e-4 0\n", "Input error for Q 81 2 in control\n"},
      {Eight + "Q 221 3 1 0 1e-4 0\n", "Input error for Q 221 3 in control\n"},
      {Eight + "Q 131 4 1 1e-4 0 12\n", "Input error for Q 131 4 in control\n"},
      {Eight + "Q 2149 1 0 0 1 3 0.5 0.2 0.3 1 2 0 0.4 1 1\n", "Input error for Q 2149 1 in control\n"},
      {Eight + "Q 2149 1 0 3 1 2 0.5 0.2 0.3 1 2 0 0.4 1 1\n", "Input error for Q 2149 1 in control\n"},
      {Eight + "Q 2149 1 0 0 3 2 0.5 0.2 0.3 1 2 0 0.4 1 1\n", "Input error for Q 2149 1 in control\n"},
      {Eight + "Q 2149 1 0 0 1 2 0.5 0.2 0.3 0 2 0 0.4 1 1\n", "Input error for Q 2149 1 in control\n"},
      {Eight + "Q 2149 1 0 0 1 2 0.5 0.2 0.3 1 2 0 0.4 0 1\n", "Input error for Q 2149 1 in control\n"},
      // Without F 79 the bed table has no rows at all.
      {"F 50 8\nQ 2149 1 0 0 0 0 0.5 0.2 0.3 1 2 0 0.4 1 1\n", "Input error for Q 2149 1 in control\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    auto r = readControl(k.control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith(k.message)) << r.log.substr(r.log.size() > 300 ? r.log.size() - 300 : 0);
  }
}

TEST(ReactionRecords, AcceptedAtTheirLimits) {
  auto r = readControl(Eight + "Q 6100 1 5 1 2 3 4 5 1 2 3 4 5 6 7 8 9 10\n" +
                       "Q 81 2 0.1 0.2 1 0.01 0.1 50 1e-4 1\n" + "Q 221 3 1 0 1e-4 -1\n" +
                       "Q 131 4 1 1e-4 2 12\n" + "Q 2149 1 0 0 1 2 0.5 0.2 0.3 -1 2 0 0.4 -1 1\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.model->ctl.NoQRecords, 5);
  EXPECT_EQ(r.model->ctl.QRecord[0].ints[0], 5);
  EXPECT_EQ(r.model->ctl.QRecord[4].ints[3], 2);
}

}  // namespace
}  // namespace nivra
