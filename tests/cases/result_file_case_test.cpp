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
  ASSERT_EQ(runBatch(dir.path()).code, 0) << dir.read("boogie");
  ASSERT_TRUE(dir.exists("result"));
  const std::string written = dir.read("result");
  EXPECT_EQ(written.rfind(" flat reach  0.000000 seconds\nResults, iter = 0\n", 0), 0u) << written;

  dir.write("control", "T flat reach\nG 1 10 20 11 1\nF 2 YRM\n");
  ASSERT_EQ(runBatch(dir.path()).code, 0) << dir.read("boogie");
  const std::string log = dir.read("boogie");
  EXPECT_NE(log.find("Have not used 'bedres' file\n In readres \n\nHave read "), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  // The field read is written again as it was.
  EXPECT_EQ(dir.read("result"), written);
}

// A disk that fills while the result file is written (the file-size limit
// of the process, its signal ignored, so writes past it fail as on a full
// disk): the run ends with 253 and "boogie" says the result file could not
// be written; a result file of an earlier run stays whole.
TEST(ResultFileCase, AFullDiskEndsTheRunWith253AndKeepsTheOldResult) {
  CaseDir dir;
  dir.write("koosurf", flatKoosurf());
  dir.write("control", "T flat reach\nG 1 10 20 11 1\nF 2 YM\n");
  dir.write("result", "the result of an earlier run\n");
  // 16 blocks of at most 1 KB: the log fits, the result file of the reach does not.
  const int code = test::runProgram(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 16 && exec \"$0\" \"$1\"", NIVRA_BATCH, dir.path().string()});
  EXPECT_EQ(code, 253) << dir.read("boogie");
  EXPECT_NE(dir.read("boogie").find("cannot write file 'result' \n"), std::string::npos) << dir.read("boogie");
  EXPECT_EQ(dir.read("result"), "the result of an earlier run\n");
}

}  // namespace
}  // namespace nivra
