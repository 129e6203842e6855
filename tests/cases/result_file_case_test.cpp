// nivra2-batch writing the result file of a case (run letter M) and a later
// run reading it back (letter R), as an engineer restarts from results.
#include <gtest/gtest.h>

#include <string>

#include "flat_reach.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;
using test::flatKoosurf;
using test::runBatch;

TEST(ResultFileCase, LetterMWritesTheResultAndLetterRReadsItBack) {
  CaseDir dir;
  dir.write("koosurf", flatKoosurf());
  dir.write("control", "T flat reach\nG 1 10 20 11 1\nF 2 YM\n");
  ASSERT_EQ(runBatch(dir.path()), 0) << dir.read("boogie");
  ASSERT_TRUE(dir.exists("result"));
  const std::string written = dir.read("result");
  EXPECT_EQ(written.rfind(" flat reach  0.000000 seconds\nResults, iter = 0\n", 0), 0u) << written;

  dir.write("control", "T flat reach\nG 1 10 20 11 1\nF 2 YRM\n");
  ASSERT_EQ(runBatch(dir.path()), 0) << dir.read("boogie");
  const std::string log = dir.read("boogie");
  EXPECT_NE(log.find("Have not used 'bedres' file\n In readres \n\nHave read "), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  // The field read is written again as it was.
  EXPECT_EQ(dir.read("result"), written);
}

}  // namespace
}  // namespace nivra
