// Fatal paths that end the process, run as a water-flow computation in a
// process of its own (the probe program): its exit code and its "boogie".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Runs the probe's step `mode` in a fresh case folder; its log.
std::string runProbe(const std::string& mode, int& exitCode) {
  test::CaseDir dir;
  exitCode = test::runProgram(NIVRA_SOLVERS_PROBE, {dir.path().string(), mode});
  return dir.read("boogie");
}

TEST(ProcessExit, AnUnsetResidualReferenceEndsTheProcessWithExitCode1) {
  struct Case {
    const char* mode;
    const char* message;
  } cases[] = {
      {"serial", "Error, residual not set for Equation no. 1\nThis error often occur when inflow discharges are not set.\n\n"},
      {"pieces", "Error residual not set\nThis error often occurs when the inflow discharge is not set\n\n"},
  };
  for (const Case& k : cases) {
    int code = -1;
    const std::string log = runProbe(k.mode, code);
    EXPECT_EQ(code, 1) << k.mode << "\n" << log;
    // The report of the walk comes first, the message once, at the end.
    const size_t report = log.find("Large residual for f(5,1) : 20000, value: 0.000000\n");
    const size_t message = log.find(k.message);
    ASSERT_NE(report, std::string::npos) << log;
    ASSERT_NE(message, std::string::npos) << log;
    EXPECT_LT(report, message);
    EXPECT_EQ(message + std::string(k.message).size(), log.size()) << log;
  }
}

// The range a solver writes is checked in every build, Release included: a
// range past the cell arrays ends the run with 1 and names itself, rather
// than writing past the arrays.
TEST(ProcessExit, ASolverRangeBeyondTheCellArraysEndsTheProcessWithExitCode1) {
  int code = -1;
  const std::string log = runProbe("range", code);
  EXPECT_EQ(code, 1) << log;
  const std::string message = "solver: the cells 1 to ";
  const size_t at = log.find(message);
  ASSERT_NE(at, std::string::npos) << log;
  // "... L to solve lie outside the cell arrays, which hold cells 1 to L - 5",
  // the last line of the log.
  int last = 0, held = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at + message.size(),
                        "%d to solve lie outside the cell arrays, which hold cells 1 to %d\n", &last, &held), 2)
      << log;
  EXPECT_EQ(last - held, 5);
  EXPECT_EQ(log.find('\n', at), log.size() - 1) << log;
}

TEST(ProcessExit, TheCentreCoefficientDumpEndsTheProcessWithExitCode1) {
  int code = -1;
  const std::string log = runProbe("cap", code);
  EXPECT_EQ(code, 1) << log;
  const size_t dump = log.find("Error 2, Cap(7) = 0.000000e+00\n");
  ASSERT_NE(dump, std::string::npos) << log;
  // One dump, the last lines of the log.
  const size_t water = log.find("Water level: ");
  EXPECT_EQ(water, log.rfind("Water level: "));
  EXPECT_EQ(log.find('\n', water), log.size() - 1) << log;
}

}  // namespace
}  // namespace nivra
