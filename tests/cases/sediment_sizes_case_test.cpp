// The sediment example with many sizes, each fed by its own M data set of
// inflow group 1 at its own concentration, group 2 (the outflow) given a
// far larger one. Every size must bring in exactly what its own entry and
// the discharge give, Q C_s T of solids, whatever the number of sizes G 1
// lets in: a size past the end of a table once took group 2's entry.
// Two time steps keep the runs short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "example_case.h"
#include "model/model.h"
#include "model/sediment_sizes.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr double Discharge = 10.0;              // m3/s, F 237 of group 1
constexpr double KgPerSolidM3 = 1000.0 * 2.65;  // relative density 2.65 (F 11 default)
constexpr double OutflowConc = 0.004;           // M 2: what no inflowing size may take

double ownConc(int s) { return 1e-5 * s; }

// The example's control with `sizes` sizes, two time steps and the M data
// sets above; the sizes finer one by one (coarsest first).
std::string manySizesControl(int sizes) {
  std::string control;
  const std::string example = test::exampleFile("sediment", "control");
  size_t at = 0;
  while (at < example.size()) {
    size_t end = example.find('\n', at);
    if (end == std::string::npos) end = example.size();
    std::string line = example.substr(at, end - at);
    at = end + 1;
    if (line.rfind("G 1 ", 0) == 0) line = "G 1 45 10 11 " + std::to_string(sizes);
    if (line.rfind("K 1 ", 0) == 0) line = "K 1 2 5";
    if (line.rfind("M ", 0) == 0) continue;
    control += line + "\n";
  }
  char buf[96];
  for (int s = 2; s <= sizes; ++s) {
    std::snprintf(buf, sizeof buf, "S %d %.8f 0.02\n", s, 0.0002 * (1.0 - 0.01 * (s - 1)));
    control += buf;
  }
  for (int s = 1; s <= sizes; ++s) {
    std::snprintf(buf, sizeof buf, "M 1 %d %.8f\n", s, ownConc(s));
    control += buf;
  }
  for (int e = 0; e <= sizes; ++e) {
    std::snprintf(buf, sizeof buf, "M 2 %d %g\n", e, OutflowConc);
    control += buf;
  }
  return control;
}

// The inflow column of the last "Size  Inflow (kg)" table of the log, sizes 1..n.
std::vector<double> sizeInflows(const std::string& log, int n) {
  std::vector<double> in(n + 1, -1.0);
  size_t at = log.rfind("Size  Inflow (kg)");
  if (at == std::string::npos) return {};
  for (int s = 1; s <= n; ++s) {
    at = log.find('\n', at);
    if (at == std::string::npos) return {};
    ++at;
    int size = 0;
    double v = 0.0;
    if (std::sscanf(log.c_str() + at, " %d %lg", &size, &v) != 2 || size != s) return {};
    in[s] = v;
  }
  return in;
}

struct ManySizes {
  test::ReachRun run;
  explicit ManySizes(int sizes) {
    for (const char* name : {"koosurf", "koomin"}) run.dir.write(name, test::exampleFile("sediment", name));
    test::runCase(run, manySizesControl(sizes));
  }
};

TEST(SedimentSizes, EverySizeBringsInWhatItsOwnEntryGives) {
  for (int sizes : {20, MaxSedimentRunSizes}) {
    SCOPED_TRACE(std::to_string(sizes) + " sizes");
    ManySizes c(sizes);
    ASSERT_EQ(c.run.code, 0) << c.run.log.substr(c.run.log.size() > 2000 ? c.run.log.size() - 2000 : 0);
    const double T = c.run.m->flow.stime;
    ASSERT_GT(T, 0.0);
    const std::vector<double> in = sizeInflows(c.run.log, sizes);
    ASSERT_EQ(in.size(), static_cast<size_t>(sizes + 1)) << "no inflow table for every size";
    for (int s = 1; s <= sizes; ++s) {
      const double own = Discharge * ownConc(s) * T * KgPerSolidM3;
      EXPECT_NEAR(in[s], own, 1e-5 * own) << "size " << s;
    }
  }
}

// G 1 lets in one size more than a sediment computation takes: the run is
// refused at its start, naming the limit, before any size is computed.
TEST(SedimentSizes, OneSizeMoreThanTheComputationTakesIsRefusedNamingTheLimit) {
  ManySizes c(MaxSedimentRunSizes + 1);
  EXPECT_EQ(c.run.code, 1);
  EXPECT_NE(c.run.log.find("A sediment computation takes at most " + std::to_string(MaxSedimentRunSizes) +
                           " sizes (G 1 value 4)\n"),
            std::string::npos)
      << c.run.log.substr(c.run.log.size() > 1000 ? c.run.log.size() - 1000 : 0);
  EXPECT_EQ(c.run.log.find("Size  Inflow (kg)"), std::string::npos);
}

}  // namespace
}  // namespace nivra
