// The control-file reader's frame: syntax, log start, defaults, failures.
#include <gtest/gtest.h>

#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

TEST(ControlFrame, EmptyFileKeepsDefaultsAndStartsTheLog) {
  auto r = readControl("no values given\n");
  ASSERT_FALSE(r.exited) << r.log;
  EXPECT_EQ(r.log.rfind("NIVRA 2 2019 output file.\nIn kread \n\n", 0), 0u) << r.log;
  EXPECT_NE(r.log.find("TurbulenceModel = 0 (F 24)\n"), std::string::npos);
  EXPECT_NE(r.log.find("Number of threads: 0 (F 206)\n"), std::string::npos);
  EXPECT_EQ(r.model->ctl.MaxI, 300);
  EXPECT_EQ(r.model->ctl.RunPasses, 1);
  EXPECT_EQ(r.model->WarningText.get(), " Have read data file    ");
}

}  // namespace
}  // namespace nivra
