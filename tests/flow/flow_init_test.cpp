// Flow initialisation on the generated box channel: discharge-group areas,
// the turbulence of the inflow and the residual references, relaxation,
// the initial field, the water-quality profiles and the roughness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/relaxation.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::BoxChannelShape;

// The boundary surfaces of the channel on side d (4 west, 2 east), slot 0 unused.
std::vector<int> boundarySurfaces(const Model& m, int d) {
  std::vector<int> list{0};
  // Cell numbers start at 1, so a neighbour entry of 0 can only mean that nothing lies on that
  // side. The surfaces come out in ascending cell order.
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.mesh.nbr[d][c] == 0) list.push_back(m.mesh.surf[d][c]);
  return list;
}

// The group's area is not filled in here: InitFlow has to work it out from the surface list, so
// this must run before it. In the calls below an inflow has a positive discharge and an outflow a
// negative one, in l/s.
void setGroup(Model& m, int g, int inflow, double discharge, int side) {
  DischargeGroup& group = m.flow.groups[g];
  group.inflow = inflow;
  group.discharge = discharge;
  group.surfaceList = boundarySurfaces(m, side);
  // The filler in slot 0 is not a surface. Four columns of three cells give 13 entries and a count
  // of 12, with the surfaces at indices 1 to 12.
  group.surfaces = static_cast<int>(group.surfaceList.size()) - 1;
}

// ---- discharge groups, inflow turbulence and residual references ----

TEST(InitFlow, GroupAreaIsTheWettedCrossSection) {
  BoxChannelShape s;
  s.columnsY = 5, s.dy = 0.8, s.waterLevel = 1.5, s.bedLevel = 0.25;
  BoxChannel box(s);
  Model& m = box.m;
  setGroup(m, 1, 1, 100.0, 4);
  setGroup(m, 2, 0, -100.0, 2);
  setGroup(m, 3, 1, 0.0, 2);  // no discharge: its area is not needed
  InitFlow(m);
  // Five columns of 0.8 m are 4 m wide and the water is 1.25 m deep, so the area is 5 m2 at both
  // ends of the channel.
  const double section = 5 * 0.8 * (1.5 - 0.25);
  EXPECT_NEAR(m.flow.groups[1].area, section, 1e-9);
  EXPECT_NEAR(m.flow.groups[2].area, section, 1e-9);
  EXPECT_EQ(m.flow.groups[3].area, 0.0);
}

// Mean inflow velocity (m/s) of a discharge Q (l/s) over an area A (m2).
double inflowVelocity(double Q, double A) { return 0.001 * Q / (A + 1e-5); }
// The floor takes over below 0.02 m/s, where 0.0025 * v * v reaches 1e-6. Over 4 m2, 1000 l/s
// gives about 0.25 m/s and k of about 1.56e-4, while 40 l/s gives about 0.01 m/s and ends on the
// floor.
double inflowK(double v) { return std::max(0.0025 * v * v, 1e-6); }
// For k = 1e-6 and A = 4 the root is 5e-4 and epsilon is 4e-10. The small term keeps the division
// defined for a zero area.
double inflowEps(double k, double A) { return 0.8 * k * std::sqrt(k / (A + 1e-10)); }

// The arguments of setGroup after the model, in the same order, so that a case can list its groups
// in braces.
struct Group {
  int g, inflow;
  double discharge;
  int side;
};

// One row of the parameterised test: what is set on the model before InitFlow, and what must be
// found afterwards. Slot 0 of ref is not compared.
struct InflowCase {
  const char* name;
  std::vector<Group> groups;
  int scaling = 0;                  // F 200 value 1
  double scales[4] = {1e-4, 1e-4, 0.001, 0.001};  // F 200 values 2..5
  double wind = 0.0;                // F 52 value 1
  int mpiBlocks = 0;
  // Expected: ResidualRef[1..6], and k and epsilon of the initial field.
  double ref[7];
  double k, eps;
};

// The channel of these cases: 6 x 4 columns of 1 m, 1 m deep, 3 cells per
// column; its inflow section is 4 m2, its surface 24 m2, and its cells are
// 1/3 m high (equal to round-off).
constexpr double Section = 4.0, Surface = 24.0, HalfCell = 1.0 / 6.0;

// Unless a case says otherwise, references 1 to 3 are 0.1 plus the sum of Q * v over the inflow
// groups, and reference 4 is 10 plus the sum of Q. References 5 and 6 are reference 4 times k and
// epsilon.
std::vector<InflowCase> inflowCases() {
  std::vector<InflowCase> cases;
  {
    InflowCase c{"NoInflowNoWind", {}};
    // With nothing to add, the bare 0.1 and 10 remain. References 5 and 6 are 0 here although the
    // field itself starts from 1e-4.
    c.ref[1] = c.ref[2] = c.ref[3] = 0.1, c.ref[4] = 10.0, c.ref[5] = c.ref[6] = 0.0;
    c.k = c.eps = 1e-4;
    cases.push_back(c);
  }
  {
    // A slow inflow: k stays at its floor of 1e-6.
    InflowCase c{"SlowInflowKeepsTheFloor", {{1, 1, 40.0, 4}}};
    // At about 0.01 m/s the formula would give k = 2.5e-7, below the floor. Reference 4 is 50.
    const double v = inflowVelocity(40.0, Section), k = 1e-6, eps = inflowEps(k, Section), Qs = 10.0 + 40.0;
    c.ref[1] = c.ref[2] = c.ref[3] = 0.1 + 40.0 * v, c.ref[4] = Qs, c.ref[5] = Qs * k, c.ref[6] = Qs * eps;
    c.k = k, c.eps = eps;
    cases.push_back(c);
  }
  {
    InflowCase c{"FastInflow", {{1, 1, 1000.0, 4}}};
    const double v = inflowVelocity(1000.0, Section), k = 0.0025 * v * v, eps = inflowEps(k, Section);
    const double Qs = 1010.0;
    c.ref[1] = c.ref[2] = c.ref[3] = 0.1 + 1000.0 * v, c.ref[4] = Qs, c.ref[5] = Qs * k, c.ref[6] = Qs * eps;
    c.k = k, c.eps = eps;
    cases.push_back(c);
  }
  {
    // The later inflow group sets k and the references with the sum so far;
    // an outflow group counts in neither.
    InflowCase c{"LaterGroupOverrides", {{1, 1, 1000.0, 4}, {2, 0, -700.0, 2}, {3, 1, 40.0, 2}}};
    // The last inflow, at 0.01 m/s, puts k back on the floor of 1e-6 in place of the 1.56e-4 of
    // group 1. The sums still hold both inflows: Qs is 1050 and references 1 to 3 are about 250.5.
    const double v1 = inflowVelocity(1000.0, Section), v3 = inflowVelocity(40.0, Section);
    const double k = inflowK(v3), eps = inflowEps(k, Section), Qs = 10.0 + 1000.0 + 40.0;
    c.ref[1] = c.ref[2] = c.ref[3] = 0.1 + 1000.0 * v1 + 40.0 * v3, c.ref[4] = Qs, c.ref[5] = Qs * k,
    c.ref[6] = Qs * eps;
    c.k = k, c.eps = eps;
    cases.push_back(c);
  }
  {
    // Value 1 replaces k and epsilon only. References 1 to 4 still come from the discharge, and
    // reference 5 becomes 1010 * 0.003 = 3.03; the last two scales have no effect.
    InflowCase c{"GivenTurbulenceScales", {{1, 1, 1000.0, 4}}, 1, {0.003, 0.002, 0.001, 0.001}};
    const double v = inflowVelocity(1000.0, Section), Qs = 1010.0;
    c.ref[1] = c.ref[2] = c.ref[3] = 0.1 + 1000.0 * v, c.ref[4] = Qs, c.ref[5] = Qs * 0.003, c.ref[6] = Qs * 0.002;
    c.k = 0.003, c.eps = 0.002;
    cases.push_back(c);
  }
  {
    // Value 2 takes all six references straight from the scales, so the 1000 l/s leaves no trace
    // in them, and k and epsilon are no longer multiplied by Qs.
    InflowCase c{"GivenResidualScales", {{1, 1, 1000.0, 4}}, 2, {0.003, 0.002, 0.07, 0.05}};
    c.ref[1] = c.ref[2] = c.ref[3] = 0.07, c.ref[4] = 0.05, c.ref[5] = 0.003, c.ref[6] = 0.002;
    c.k = 0.003, c.eps = 0.002;
    cases.push_back(c);
  }
  {
    InflowCase c{"Wind", {}};
    c.wind = 2.0;
    // The surface of 24 m2 enters with a factor of 4.0 for a wind of 2.0, which gives Qs = 19.6
    // and Qv = 96.1.
    const double Qs = 10.0 + 0.1 * 4.0 * Surface, Qv = 0.1 + 4.0 * Surface;
    // k is about 1.13e-5 and epsilon about 8.3e-3. Epsilon depends on the half height of a cell,
    // so a different number of cells per column would change the expected value.
    const double k = 1.99998e-6 * std::pow(2.0, 2.5), eps = 0.4107925 * std::sqrt(k) / HalfCell;
    c.ref[1] = c.ref[2] = c.ref[3] = Qv, c.ref[4] = Qs, c.ref[5] = Qs * k, c.ref[6] = Qs * eps;
    c.k = k, c.eps = eps;
    cases.push_back(c);
  }
  {
    InflowCase c{"FaintWind", {}};
    c.wind = 1e-6;
    // The factor on the surface does not fall with the wind: it is 1e-4, which gives Qs = 10.00024
    // and Qv = 0.1024. The expected k equals the formula of the case above with 0.01 in place of
    // the wind. References 5 and 6 use 1e-4 and not the much smaller k and epsilon of the field.
    const double Qs = 10.0 + 1e-5 * Surface, Qv = 0.1 + 1e-4 * Surface;
    c.ref[1] = c.ref[2] = c.ref[3] = Qv, c.ref[4] = Qs, c.ref[5] = c.ref[6] = 1e-4 * Qs;
    c.k = 1.9999800000000003e-11, c.eps = 3.599928000360001e-17;
    cases.push_back(c);
  }
  {
    // A partitioned run takes group 1 alone, with k = epsilon = 0.01.
    InflowCase c{"PartitionedRun", {{1, 1, 300.0, 4}, {2, 1, 500.0, 2}}};
    c.mpiBlocks = 2;
    // The 500 l/s of group 2 are left out, and neither 0.1 nor 10 is added. References 5 and 6 are
    // 300 * 0.01 = 3.
    c.ref[1] = c.ref[2] = c.ref[3] = 300.0, c.ref[4] = 300.0, c.ref[5] = c.ref[6] = 3.0;
    c.k = c.eps = 0.01;
    cases.push_back(c);
  }
  return cases;
}

// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const InflowCase& c, std::ostream* os) { *os << c.name; }

class InflowCases : public ::testing::TestWithParam<InflowCase> {};

TEST_P(InflowCases, ResidualReferencesAndInflowTurbulence) {
  const InflowCase& ic = GetParam();
  BoxChannel box;
  Model& m = box.m;
  for (const Group& g : ic.groups) setGroup(m, g.g, g.inflow, g.discharge, g.side);
  m.ctl.F200Value1 = ic.scaling;
  m.ctl.F200Value2 = ic.scales[0], m.ctl.F200Value3 = ic.scales[1];
  m.ctl.F200Value4 = ic.scales[2], m.ctl.F200Value5 = ic.scales[3];
  m.ctl.WindParams[0] = ic.wind;
  m.ctl.MpiBlocks = ic.mpiBlocks;

  EXPECT_EQ(InitFlow(m), 0);
  // The tolerance is relative, so that references from about 1e-8 to 1000 are held equally
  // tightly; 1e-30 leaves a trace of room where the expected value is 0.
  for (int eq = 1; eq <= 6; ++eq)
    EXPECT_NEAR(m.eq.ResidualRef[eq], ic.ref[eq], 1e-9 * std::fabs(ic.ref[eq]) + 1e-30) << "equation " << eq;
  // The whole field starts from a single k and epsilon, even where a case has two inflow groups.
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_NEAR(m.Ckinen[c], ic.k, 1e-9 * ic.k) << "cell " << c;
    ASSERT_NEAR(m.Cepsilon[c], ic.eps, 1e-9 * ic.eps) << "cell " << c;
  }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Discharges, InflowCases, ::testing::ValuesIn(inflowCases()),
                         [](const ::testing::TestParamInfo<InflowCase>& info) { return std::string(info.param.name); });

// The field takes the values of the last inflow, but the groups keep their own: about 1.56e-4 for
// k in group 1 and the floor of 1e-6 in group 3. Group 2 is not set, so the gap in the numbers
// must not stop the loop.
TEST(InitFlow, EachInflowGroupKeepsItsOwnTurbulence) {
  BoxChannel box;
  Model& m = box.m;
  setGroup(m, 1, 1, 1000.0, 4);
  setGroup(m, 3, 1, 40.0, 2);
  InitFlow(m);
  const double k1 = inflowK(inflowVelocity(1000.0, Section)), k3 = inflowK(inflowVelocity(40.0, Section));
  EXPECT_NEAR(m.flow.groups[1].inflowK, k1, 1e-15);
  EXPECT_NEAR(m.flow.groups[1].inflowEpsilon, inflowEps(k1, Section), 1e-15);
  EXPECT_NEAR(m.flow.groups[3].inflowK, k3, 1e-15);
  EXPECT_NEAR(m.flow.groups[3].inflowEpsilon, inflowEps(k3, Section), 1e-15);
}

// ---- relaxation ----

struct RelaxCase {
  double given[4];     // K 3 entries 1, 4, 5, 6
  double expected[4];  // VelocityRelax, PressureRelax, KinEnergyRelax, EpsilonRelax
};

class RelaxCases : public ::testing::TestWithParam<RelaxCase> {};

// A factor that is too large is not cut to the upper limit but drops to the lower bound, 0.001 for
// velocity and pressure and 0.01 for k and epsilon. A velocity factor of 2.0 becomes 0.001, while
// 1.999 is kept.
TEST_P(RelaxCases, OutOfRangeFallsToTheLowerBound) {
  const RelaxCase& rc = GetParam();
  BoxChannel box;
  Model& m = box.m;
  m.ctl.RelaxCoeff[1] = rc.given[0], m.ctl.RelaxCoeff[4] = rc.given[1];
  m.ctl.RelaxCoeff[5] = rc.given[2], m.ctl.RelaxCoeff[6] = rc.given[3];
  InitFlow(m);
  EXPECT_DOUBLE_EQ(m.eq.VelocityRelax, rc.expected[0]);
  // The inverse must follow the corrected factor: a given 2.0 leads to 1000, not to 0.5.
  EXPECT_DOUBLE_EQ(m.eq.VelocityRelaxInverse, 1.0 / rc.expected[0]);
  EXPECT_DOUBLE_EQ(m.eq.PressureRelax, rc.expected[1]);
  EXPECT_DOUBLE_EQ(m.eq.KinEnergyRelax, rc.expected[2]);
  EXPECT_DOUBLE_EQ(m.eq.EpsilonRelax, rc.expected[3]);
  // The terms that take K 3's pressure factor itself see the same floor.
  EXPECT_DOUBLE_EQ(pressureRelaxOfK3(m.ctl), rc.expected[1]);
}

// The last row sits on the limits: 2.0 already counts as too large, whereas a value equal to the
// lower bound, such as 0.001, stays.
INSTANTIATE_TEST_SUITE_P(K3, RelaxCases,
                         ::testing::Values(RelaxCase{{0.8, 0.2, 0.5, 0.5}, {0.8, 0.2, 0.5, 0.5}},
                                           RelaxCase{{2.0, 0.0005, 0.01, 1.9}, {0.001, 0.001, 0.01, 1.9}},
                                           RelaxCase{{1.999, 1.5, 2.5, -1.0}, {1.999, 1.5, 0.01, 0.01}},
                                           RelaxCase{{0.001, 2.0, 0.011, 0.0}, {0.001, 0.001, 0.011, 0.01}}));

// ---- roughness ----

struct RoughnessCase {
  double roughness;   // F 16
  double strickler;   // W 1 value 1, M
  double expected;    // ks (m)
};

class RoughnessCases : public ::testing::TestWithParam<RoughnessCase> {};

// Only a negative F 16 brings in the Strickler coefficient, and its size does not matter: M = 13
// gives (26 / 13)^6 = 64. Zero does not count as negative and ends on the floor of 1e-5. So does M
// = 180, whose formula gives about 9.1e-6.
TEST_P(RoughnessCases, FromF16OrTheStricklerCoefficient) {
  const RoughnessCase& rc = GetParam();
  BoxChannel box;
  Model& m = box.m;
  m.ctl.Roughness = rc.roughness;
  m.ctl.StricklerCoefficient = rc.strickler;
  InitFlow(m);
  EXPECT_NEAR(m.ctl.Roughness, rc.expected, 1e-12 * rc.expected);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Croughness[c], m.ctl.Roughness) << "cell " << c;
  // Converted once: a second call keeps the value.
  InitFlow(m);
  // The converted roughness is positive, so the second call treats it as a given value and does
  // not apply the formula again.
  EXPECT_NEAR(m.ctl.Roughness, rc.expected, 1e-12 * rc.expected);
}

// ks = (26 / M)^6 for a negative F 16.
INSTANTIATE_TEST_SUITE_P(F16W1, RoughnessCases,
                         ::testing::Values(RoughnessCase{-1.0, 26.0, 1.0},
                                           RoughnessCase{-2.0, 50.0, (26.0 / 50.0) * (26.0 / 50.0) * (26.0 / 50.0) *
                                                                         (26.0 / 50.0) * (26.0 / 50.0) * (26.0 / 50.0)},
                                           RoughnessCase{-2.0, 13.0, 64.0}, RoughnessCase{0.0, 50.0, 1e-5},
                                           RoughnessCase{0.05, 50.0, 0.05}, RoughnessCase{-2.0, 180.0, 1e-5}));

TEST(InitFlow, ColumnRoughnessFromTheBedroughTable) {
  BoxChannel box;
  Model& m = box.m;
  m.ctl.BedroughMode = 1;
  m.ctl.Roughness = 0.02;
  // The table has to exist before the loop below writes into it; the assertion ends the test
  // otherwise.
  ASSERT_FALSE(m.RoughnessIJ.null());
  // The value encodes its column, 0.034 for i = 3 and j = 4 but 0.043 for the reverse, so swapped
  // indices would show. The ranges are the 6 x 4 columns, whose numbering starts at 2.
  for (int i = 2; i <= 7; ++i)
    for (int j = 2; j <= 5; ++j) m.RoughnessIJ(i, j) = 0.001 * (10 * i + j);
  InitFlow(m);
  for (int i = 2; i <= 7; ++i)
    for (int j = 2; j <= 5; ++j) {
      // Layer 0 of Zgrid holds the number of the bottom cell. It is checked to be above 0 before
      // it serves as an index.
      const int bottom = static_cast<int>(m.Zgrid(i, j, 0));
      ASSERT_GT(bottom, 0);
      EXPECT_DOUBLE_EQ(m.Croughness[bottom], 0.001 * (10 * i + j));
      EXPECT_DOUBLE_EQ(m.Broughness[m.Cbedcell[bottom]], 0.001 * (10 * i + j));
      // The cells above the bottom cell keep the global roughness.
      EXPECT_DOUBLE_EQ(m.Croughness[m.Ccellt[bottom]], 0.02);
    }
}

// ---- the initial field ----

TEST(InitFlow, HydrostaticPressureBelowTheSurface) {
  BoxChannelShape s;
  s.bedSlope = 0.05, s.waterLevel = 1.2, s.cellsPerColumn = 4;
  BoxChannel box(s);
  Model& m = box.m;
  // This option asks for the hydrostatic start. A cell centre 0.2 m below the level of 1.2 m must
  // get 1962 Pa, whatever the bed does beneath it.
  m.ctl.F181Option = 1;
  InitFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    ASSERT_NEAR(m.Pres[c], 9810.0 * (1.2 - m.Czcenter[c]), 1e-9) << "cell " << c;
}

TEST(InitFlow, FieldOfTheLastG18Record) {
  BoxChannel box;
  Model& m = box.m;
  // The hydrostatic start is switched on as well, so the pressure of the record has to be applied
  // after it to survive.
  m.ctl.F181Option = 1;
  m.ctl.NoG18Records = 2;
  m.ctl.G18Record[1] = {9.0, 9.0, 9.0, 9.0, 9.0, 9.0};
  // The order is the three velocities, pressure, k and epsilon. Records count from 1, and the 9.0
  // of the first would show up in the cells if it were applied last.
  m.ctl.G18Record[2] = {0.5, -0.2, 0.01, 1500.0, 0.003, 0.0004};
  InitFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Cxvel[c], 0.5);
    ASSERT_EQ(m.Cyvel[c], -0.2);
    ASSERT_EQ(m.Czvel[c], 0.01);
    ASSERT_EQ(m.Ckinen[c], 0.003);
    ASSERT_EQ(m.Cepsilon[c], 0.0004);
    ASSERT_EQ(m.Pres[c], 1500.0);  // replaces the hydrostatic pressure
  }
}

TEST(InitFlow, WithoutAFlowFieldSetsTheFieldAndLogsTheRelaxation) {
  BoxChannel box;
  Model& m = box.m;
  // Nonzero values go in first, so that the zeros found later prove that InitFlow wrote them.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 3.0, m.Pres[c] = 7.0, m.CinvAp[c] = 1.0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 2.0;
  m.ctl.NoThreads = 2;
  m.ctl.RunLetter = 'D';
  m.ctl.OpenMPSwitch[1] = 1, m.ctl.OpenMPSwitch[9] = 2;
  InitFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Cxvel[c], 0.0);
    ASSERT_EQ(m.Pres[c], 0.0);
    ASSERT_EQ(m.CinvAp[c], 0.0);
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], 0.0);
  EXPECT_EQ(m.grid.blocks[0].cellstart, 1);
  EXPECT_EQ(m.grid.blocks[0].cellend, m.grid.NoCells);
  // The relaxation factors appear as velocity, pressure, k and epsilon. The switches follow from
  // slot 0 to slot 9, so the 1 and the 2 set above stand second and last.
  EXPECT_NE(box.log().find("Relaxation: 0.800000 0.200000 0.500000 0.500000\nOpenMP G 50 0 1 0 0 0 0 0 0 0 2\n"),
            std::string::npos)
      << box.log();
  EXPECT_EQ(m.flow.HaveFlowField, 0);  // only the drivers set it
}

TEST(InitFlow, AnExistingFlowFieldIsKept) {
  BoxChannel box;
  Model& m = box.m;
  setGroup(m, 1, 1, 1000.0, 4);
  // This flag alone makes InitFlow keep the field. The k of 0.7 is far from the 1.56e-4 of the
  // inflow, so an overwrite would be noticed.
  m.flow.HaveFlowField = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 3.0, m.Ckinen[c] = 0.7;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 2.0;
  InitFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    ASSERT_EQ(m.Cxvel[c], 3.0);
    ASSERT_EQ(m.Ckinen[c], 0.7);
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], 2.0);
  // The references, the relaxation and the roughness are renewed all the same.
  EXPECT_EQ(m.eq.ResidualRef[4], 1010.0);
  EXPECT_EQ(box.log().find("Relaxation:"), std::string::npos);
}

TEST(InitFlow, EndsTheRunWhenTheLogCannotBeOpened) {
  BoxChannel box;
  Model& m = box.m;
  // The log is opened even when the field is kept and no relaxation line is due, so this path must
  // fail too.
  m.flow.HaveFlowField = 1;
  // The file has to go first, because a directory cannot be created under a name that a file
  // holds. A directory cannot be opened for writing, which forces the failure.
  std::filesystem::remove(box.dir / "boogie");
  std::filesystem::create_directory(box.dir / "boogie");  // a folder where the log should be
  try {
    InitFlow(m);
    FAIL() << "InitFlow went on without its log";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -3);
  }
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'boogie' ");
}

// ---- water-quality profiles ----

// Component c of every cell on the channel; the arrays are made here, as
// the allocation makes them for F 50 components.
void makeComponents(Model& m, int components, bool transient) {
  // Taking the size of Czcenter lets a cell number, which starts at 1, index the new arrays
  // directly.
  const long long cells = static_cast<long long>(m.Czcenter.size());
  // A failed ASSERT leaves only this function, which must return void for it, and the calling test
  // goes on.
  ASSERT_TRUE(m.Cquality.allocate(components, cells));
  if (transient) {
    ASSERT_TRUE(m.Cquality_old.allocate(components, cells));
  }
  m.ctl.NoComponents = components;
}

TEST(InitFlow, ComponentProfileIsLinearBetweenItsLevels) {
  BoxChannelShape s;
  s.cellsPerColumn = 5;
  BoxChannel box(s);
  Model& m = box.m;
  makeComponents(m, 2, true);
  m.ctl.TimeStep = 1.0;
  // Component 1: 20 at level 1.0 down to 10 at level 0.0; component 0: a
  // profile that only covers 0.35..0.75.
  m.ctl.NoG41Records = 2;
  // Record 0 describes component 1 and record 1 component 0, so the component must be read from
  // G41Value1 and not from the record number. A pair is a level and its value, listed from the top
  // down.
  m.ctl.G41Value1[0] = 1, m.ctl.G41PairCount[0] = 2;
  m.ctl.g41Pair(0, 0, 0) = 1.0, m.ctl.g41Pair(0, 0, 1) = 20.0;
  m.ctl.g41Pair(0, 1, 0) = 0.0, m.ctl.g41Pair(0, 1, 1) = 10.0;
  m.ctl.G41Value1[1] = 0, m.ctl.G41PairCount[1] = 2;
  m.ctl.g41Pair(1, 0, 0) = 0.75, m.ctl.g41Pair(1, 0, 1) = 4.0;
  m.ctl.g41Pair(1, 1, 0) = 0.35, m.ctl.g41Pair(1, 1, 1) = 8.0;
  InitFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double z = m.Czcenter[c];
    EXPECT_NEAR(m.Cquality(1, c), 10.0 + 10.0 * z, 1e-9) << "cell " << c;
    // With a time step and the array for the old values in place, the old time level must start
    // equal to the new one.
    EXPECT_EQ(m.Cquality_old(1, c), m.Cquality(1, c));
    // Outside its levels a profile keeps its end values.
    const double expected0 = z >= 0.75 ? 4.0 : z < 0.35 ? 8.0 : 4.0 + 4.0 * (0.75 - z) / 0.4;
    // At z = 0.5 component 0 is 4 + 4 * 0.25 / 0.4 = 6.5. Extending the line instead of holding
    // the ends would give 2.5 at z = 0.9.
    EXPECT_NEAR(m.Cquality(0, c), expected0, 1e-9) << "cell " << c << " at z = " << z;
  }
}

TEST(InitFlow, TwoLayerTemperatureTestField) {
  BoxChannelShape s;
  s.cellsPerColumn = 4;
  BoxChannel box(s);
  Model& m = box.m;
  // No array for old values is made here, so InitFlow has to set the field without one.
  makeComponents(m, 1, false);
  m.ctl.TemperatureComponent = 1;
  m.ctl.F69Value7 = 2;
  m.ctl.W1Value3 = 2.5;
  InitFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    EXPECT_EQ(m.Cquality(0, c), m.Czcenter[c] < 0.5 ? 10.0 : 20.0) << "cell " << c;
}

}  // namespace
}  // namespace nivra
