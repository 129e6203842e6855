// The fast coupled driver (F 170) solves its five variables together only
// with F 170 = 1 through the single-threaded point solver: the control
// reader refuses every other setting before a run could solve nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

TEST(FastSolverChecks, SettingsTheCoupledIterationCannotRunAreRefusedWithTheirValue) {
  struct Case {
    const char* name;
    const char* control;
    const char* tail;  // what "boogie" ends with
  } cases[] = {
      {"F 170 above 1", "F 170 2\n", "Error in control file: F 170 2 is not a fast solver, use F 170 1 or 0\n\n"},
      {"threads", "F 170 1\nF 206 1\n", "Error in control file: F 170 only works with F 206 = 0, not F 206 1\n\n"},
      {"single-variable solver switch", "F 170 1\nG 50 0 0 0 0 0 0 0 0 1 0\n",
       "Error in control file: F 170 does not work with value 9 of G 50 set to 1\n\n"},
      {"partitioned solver", "F 170 1\nF 164 27\n",
       "Error in control file: F 170 only works with F 164 up to 20, not F 164 27\n\n"},
      {"step driver", "F 170 1\nF 328 1\n", "Error in control file: F 170 does not work with F 328 = 1\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = readControl(c.control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith(c.tail)) << r.log;
  }
}

TEST(FastSolverChecks, TheSettingsOfTheFastDriverAndTheDefaultOnesAreRead) {
  for (const char* control : {"F 170 1\n", "F 170 1\nF 206 0\nF 164 20\n", "F 170 0\nF 206 1\n", "F 170 -1\n"}) {
    SCOPED_TRACE(control);
    auto r = readControl(control);
    EXPECT_FALSE(r.exited) << r.log;
  }
}

}  // namespace
}  // namespace nivra
