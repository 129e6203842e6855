// A sediment run (letter S) on a generated reach, as an engineer starts
// it: the input faults that stop it at its start, each with its own exit
// code and message and no file of the run written, and a run of no time
// steps that still writes its summary and its files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::shellCode;

// The reach of 4 x 3 columns with its groups, grid letters YHU then S, and
// the given sediment data sets.
std::string sedimentControl(const std::string& datasets) {
  return "T sediment reach\nG 1 10 20 11 1\nF 2 YHUS\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\nK 1 0 5\n" + datasets;
}

TEST(SedimentRun, InputFaultsEndTheRunAtItsStartWithTheirCodes) {
  struct Case {
    const char* name;
    const char* datasets;
    int code;
    const char* message;
  } cases[] = {
      {"no F 37", "N 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\n", -9,
       "In NIVRA 2 you have to specify a value on the F 37 data set \nin the control file to compute sediment "
       "transport\n\n"},
      {"no grain-size distribution", "F 37 1\nS 1 0.001 0.01\nF 33 10 1\n", -8,
       "Error in input data: it is necessary to specify the grain size distribution\non the bed. This is done with "
       "an N data set in the control file or with a \nfracres file read with the F 2 O option\n\n"},
      {"no time step", "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\n", -7,
       "Error in control file. To do a transient sediment computation you have\nto include a time step in the "
       "control file, for example by using the \nF 33 data set\n\n"},
      {"cohesion file missing", "F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\nF 385 2 0.5\n", -20,
       "\nError: F 385 2 data set is specified in 'control' file and 'cohesion' file can not be read\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    dir.write("control", sedimentControl(c.datasets));
    EXPECT_EQ(test::runBatch(dir.path()), shellCode(c.code));
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    // the run wrote nothing of its own: no summary, no state or result file
    EXPECT_EQ(log.find("Continuity: Bedchange"), std::string::npos);
    EXPECT_FALSE(dir.exists("con2res.new"));
    EXPECT_FALSE(dir.exists("result"));
  }
}

TEST(SedimentRun, NoTimeStepsStillWriteTheSummaryAndTheFiles) {
  test::ReachRun r;
  r.dir.write("koosurf", test::reachKoosurf());
  test::runCase(r, sedimentControl("F 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 10 1\n"));
  ASSERT_EQ(r.code, 0) << r.log;
  const Model& m = *r.m;
  double volume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) volume += m.Cvol[c];
  const std::string key = "Volume of geometry: ";
  const size_t at = r.log.find(key);
  ASSERT_NE(at, std::string::npos) << r.log;
  EXPECT_NEAR(std::strtod(r.log.c_str() + at + key.size(), nullptr), volume, 1e-9 * volume);
  // the water between the bed (8 m less 1 % of x) and the surface at 10 m,
  // over the 40 m x 15 m of the cell columns
  EXPECT_NEAR(volume, 40.0 * 15.0 * (10.0 - (8.0 - 0.01 * 30.0)), 1e-6);
  for (const char* line : {"FlagTSC = 1, Hydrostatic = 0, NoBlocks = 1, iterGlobalMax = 0\n",
                           "Continuity: Bedchange 0 kg, Inflow 0 kg, Outflow 0 kg\n", "Have written con2res file \n",
                           "Total change in bed levels: 0.000000e+00 qubic meters or 0.000000e+00 kg\n"})
    EXPECT_NE(r.log.find(line), std::string::npos) << line << r.log;
  EXPECT_TRUE(r.dir.exists("con2res.new"));
  EXPECT_TRUE(r.dir.exists("result"));
  EXPECT_EQ(m.ResultLabel, "Written from end of morphology");
  EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
}

}  // namespace
}  // namespace nivra
