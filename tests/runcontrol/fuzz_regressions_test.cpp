// Inputs that once made the readers of the control file and its companion
// files misbehave (an overflow, a write outside a table, a crash), each read
// as it stands: the read must end with the reader's own message and exit
// code, or succeed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// A grid as large as G 1 allows: the bounds of the index ranges that G 5,
// G 10, G 11, G 13 and G 14 test (size + 1, size + 4) lie beyond the largest
// int. The range is valid for any grid, so the record is accepted and the
// read ends at the bad F 24 after it, before any array is made.
TEST(FuzzRegressions, IndexRangesOfTheLargestGridSizes) {
  struct Case {
    const char* name;
    std::string control;
    int ControlVars::*count;  // the record counter the data set raises, or null
  };
  const std::string tail = "F 24 99\n";
  const std::vector<Case> cases = {
      {"G 10, MaxI", "G 1 2147483647 10 5 1\nG 10 2 3 2 3 2 3 1.5\n" + tail, &ControlVars::NoG10Records},
      {"G 11, MaxJ", "G 1 10 2147483647 5 1\nG 11 2 3 2 3 2 3 1.5 2.5\n" + tail, &ControlVars::NoG10Records},
      {"G 13, MaxK", "G 1 10 10 2147483647 1\nG 13 1 2 3 2 3 2 3\n" + tail, &ControlVars::NoOutblocked},
      {"G 14, MaxI", "G 1 2147483647 10 5 1\nG 14 1 2 2 2\n" + tail, &ControlVars::NoG14Records},
      {"G 5, MaxK", "G 1 10 10 2147483647 1\nG 5 2 3 2 3 2 3\n" + tail, nullptr},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    auto r = readControl(cs.control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith("Error for F 24 in control")) << r.log;
    if (cs.count) {
      EXPECT_EQ(r.model->ctl.*cs.count, 1);
    }
  }
}

}  // namespace
}  // namespace nivra

namespace nivra {
namespace {

TEST(FuzzRegressions, NanFractionOfAnNDataSetIsRefused) {
  auto r = test::readControl("G 1 10 10 11 2\nN 0 1 nan\n");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.log.find("Input error for N data set in control file, size 1, fraction"), std::string::npos) << r.log;
}

}  // namespace
}  // namespace nivra
