// What each consumer of "timei" takes from a file whose records are of
// several kinds: every quantity is interpolated over the records that gave
// it, a record of another kind between them changes nothing of it, and a
// quantity no record gave keeps the value of the control file. The file is
// read by the reader, the values are those the consumers compute, and the
// expected values come from the records' own numbers, interpolated here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bed_grid.h"
#include "discretisation/discretisation.h"
#include "discretisation/equation/equation.h"
#include "flow/boundaries/boundaries.h"
#include "flow/free_surface/free_surface.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "sediment/loop/time_loop.h"
#include "sediment/transport/inflow_conc.h"
#include "sediment/transport/transport.h"
#include "waterquality/quality_terms.h"

namespace nivra {
namespace {

using Q = TimeiQuantity;

// The control file's values the series may replace.
constexpr double OwnDischarge = 300.0;   // l/s of groups 1 and 2
constexpr double OwnMConc = 0.0005;      // the M data set of group 1, size 1
constexpr double OwnTimeStep = 30.0;     // s
constexpr double OwnWind[3] = {4.0, 1.0, 0.0};

// The numbers a record of time record r gives for each quantity: distinct
// per record, so an interpolation over the wrong records shows.
double discharge(int r, int g) { return (1.0 + r) * (1.0 + 0.1 * g); }  // m3/s
double level1(int r) { return 10.0 + r; }
double level2(int r) { return 20.0 + 2.0 * r; }
double sediment(int r) { return 0.001 * (1.0 + r); }
double wind(int r, int k) { return k == 0 ? 2.0 + r : k == 1 ? 0.5 : 0.25 + 0.1 * r; }
double mConc(int r) { return 0.01 * (1.0 + r); }
double irradiance(int r) { return 100.0 * (1.0 + r); }
double componentInflow(int r) { return 5.0 + r; }
double timeStep(int r) { return 10.0 + r; }

std::string num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, " %.10g", v);
  return b;
}
std::string nine(int r) {
  std::string s;
  for (int g = 1; g <= 9; ++g) s += num(discharge(r, g));
  return s;
}
std::string windOf(int r) { return num(wind(r, 0)) + num(wind(r, 1)) + num(wind(r, 2)); }

// A record of kind `kind` at time t for time record r, with every value the
// run set up below asks of it (one inflow group of one size, a wind on F 52,
// one M data set, an irradiance and a component inflow, a reference cell).
// The discharges of I and J records are never group discharges: 999 shows
// where they would be taken.
std::string record(char kind, double t, int r) {
  const std::string T = num(t);
  switch (kind) {
    case 'H': return "H" + T + num(level1(r)) + num(level2(r)) + "\n";
    case 'I':
      return "I" + T + " 999 999" + num(level1(r)) + num(level2(r)) + num(sediment(r)) + windOf(r) +
             num(irradiance(r)) + "\n";
    case 'J':
      return "J" + T + " 999 999" + num(level1(r)) + num(level2(r)) + num(timeStep(r)) + num(sediment(r)) +
             num(irradiance(r)) + "\n";
    case 'M':
      return "M" + T + num(timeStep(r)) + windOf(r) + num(mConc(r)) + num(irradiance(r)) + num(componentInflow(r)) +
             "\n";
    case 'N':
      return "N" + T + num(timeStep(r)) + nine(r) + num(level2(r)) + windOf(r) + num(mConc(r)) + num(irradiance(r)) +
             num(componentInflow(r)) + "\n";
    case 'D': return "D" + T + nine(r) + num(level2(r)) + "\n";
    case 'Q': return "Q" + T + nine(r) + "\n";
    case 'C': return "C" + T + num(sediment(r)) + "\n";
    default: return "";
  }
}

// The quantities each record kind gives in that run.
const std::map<char, std::vector<Q>> Gives = {
    {'H', {Q::Level1, Q::Level2}},
    {'I', {Q::Level1, Q::Level2, Q::SedimentInflow, Q::Wind, Q::WqInput}},
    {'J', {Q::Level1, Q::Level2, Q::SedimentInflow, Q::WqInput, Q::TimeStep}},
    {'M', {Q::Wind, Q::MConcentrations, Q::WqInput, Q::CompConc, Q::TimeStep}},
    {'N', {Q::GroupDischarges, Q::Level2, Q::Wind, Q::MConcentrations, Q::WqInput, Q::CompConc, Q::TimeStep}},
    {'D', {Q::GroupDischarges, Q::Level2}},
    {'Q', {Q::GroupDischarges}},
    {'C', {Q::SedimentInflow}},
};

// One record of a file: its kind, its time and the time record it fills.
struct Rec {
  char kind;
  double t;
  int row;
};

// The time records that a record of `recs` gave q for, with their times,
// in the order of time.
std::map<int, double> givingRows(const std::vector<Rec>& recs, Q q) {
  std::map<int, double> rows;
  for (const Rec& x : recs)
    for (Q g : Gives.at(x.kind))
      if (g == q) rows[x.row] = x.t;
  return rows;
}

// Linear interpolation over the time records given q, the last one's value
// after them; `own` when none was. (The test times never lie before the
// first of them.)
double expected(const std::vector<Rec>& recs, Q q, double t, const std::function<double(int)>& value, double own) {
  const std::map<int, double> rows = givingRows(recs, q);
  if (rows.empty()) return own;
  auto b = rows.begin();
  auto a = b;
  for (; b != rows.end() && b->second <= t; ++b) a = b;
  if (b == rows.end() || b == rows.begin()) return value(a->first);
  const double w = (b->second - t) / (b->second - a->second);
  return w * value(a->first) + (1.0 - w) * value(b->first);
}

// The time step in force: that of the first record giving it at or after t,
// else the last one's.
double expectedStep(const std::vector<Rec>& recs, double t) {
  double step = OwnTimeStep;
  for (const auto& [row, time] : givingRows(recs, Q::TimeStep)) {
    step = timeStep(row);
    if (time >= t) break;
  }
  return step;
}

// The row of three columns between inflow group 1 and outflow group 2. A
// transient sediment run of one size with a wind, one M data set for group
// 1, a water-quality record that takes the irradiance and one that takes the
// component inflow (Q 1060), and a reference cell group.
struct SeriesRun : test::BoundaryRow {
  SeriesRun()
      : BoundaryRow(OwnDischarge, [](Model& m) {
          m.ctl.TimeStep = OwnTimeStep;
          m.ctl.TransientSediment = 1;
          m.ctl.NoSizes = 1;
          for (int k = 0; k < 3; ++k) m.ctl.WindParams[k] = OwnWind[k];
          m.ctl.NoMDataSets = 1;
          m.ctl.mGiven(1, 1) = 0;
          m.ctl.mInflowConc(1, 1) = OwnMConc;
          m.ctl.NoQRecords = 2;
          m.ctl.QRecord[0].type = 151;
          m.ctl.QRecord[1].type = 1060;
          m.ctl.RefCellGroup = 1;
          // the free surface's reference column and a second one
          m.ctl.iPres = 1, m.ctl.jPres = 1;
          m.ctl.RefCell1 = 1, m.ctl.RefI2 = 3, m.ctl.RefJ2 = 1;
          m.ctl.TurbulenceModel = 5;  // the wind's eddy viscosity
        }) {
    // the cells the wind drag walks, and the water surface over each column
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    EXPECT_TRUE(m.Cquality.allocate(1, m.grid.NoCells + 1));  // water at 0 deg C
    for (int b = 1; b <= m.grid.NoColumns; ++b) {
      const int face = m.grid.NoSurfaces + b;
      m.Csurft[cell(b, levels)] = face;
      m.Farea[face] = 1.0;
    }
  }
  // The concentration the sediment inflow gives the inflow cells now.
  double sedimentInflow() {
    const int c = cell(1, 1);
    m.Cap[c] = m.Csource[c] = 0.0;
    EXPECT_EQ(inflowConcOneSize(m), 0);
    return m.Csource[c] / m.Cap[c];
  }
  // The reference levels the free surface takes now: that of its reference
  // column and that of the second one.
  std::pair<double, double> referenceLevels() {
    surfaceReferenceUpdate(m);
    return {m.flow.ZRef, m.flow.ZRef2};
  }
  // The wind speed the eddy viscosity of turbulence model 5 was computed
  // with: every cell takes base + 219.08 u_w k_top with u_w^2 = 1.2e-6 W^2
  // (the drag law of F 52 option 0 below 5.6 m/s).
  double windOfViscosity() {
    EddyViscosity(m, 1, m.grid.NoCells);
    const double uw = (m.Cgamma[1] - m.ctl.ArtEddyVisc - m.ctl.MinGamma) / (219.08 * halfHeight());
    return std::sqrt(uw * uw / 1.2e-6);
  }
  // The wind (speed and the x and y factors of its direction) the shear on
  // the water surface was computed with, from a top cell: the k it imposes
  // is 1.99998e-6 F, and its x and y forces 0.0012 F times the factor and
  // the surface's area, with F = W^2 (the drag law of F 52 option 0 below
  // 5.6 m/s).
  std::array<double, 3> windOfDrag() {
    const int top = cell(1, levels);
    const double area = m.Farea[m.mesh.surf[MeshView::Top][top]];
    EXPECT_GT(area, 0.0);
    std::array<double, 3> imposed{};
    for (const auto [equation, n] : {std::pair{5, 0}, {1, 1}, {2, 2}}) {
      m.Cap[top] = m.Csource[top] = 0.0;
      EXPECT_EQ(WindDrag(m, equation), 0);
      imposed[n] = equation == 5 ? m.Csource[top] / m.Cap[top] : m.Csource[top];
    }
    const double F = imposed[0] / 1.99998e-6;
    return {std::sqrt(F), imposed[1] / (0.0012 * F * area), imposed[2] / (0.0012 * F * area)};
  }
  // The levels the column-wise surface update gives the groups' edges from
  // the series: the outflow level it returns, and the level it set the
  // points of the inflow edges to (-1 where it moved none).
  std::pair<double, double> edgeLevels() {
    const int K = m.ctl.MaxK;
    for (size_t i = 0; i < m.Zgrid.extent(0); ++i)
      for (size_t j = 0; j < m.Zgrid.extent(1); ++j) m.Zgrid(i, j, K) = -1.0;
    const double outflow = tfsTimeSeriesLevels(m);
    double inflow = -1.0;
    for (size_t i = 0; i < m.Zgrid.extent(0); ++i)
      for (size_t j = 0; j < m.Zgrid.extent(1); ++j)
        if (m.Zgrid(i, j, K) != -1.0 && m.Zgrid(i, j, K) != outflow) inflow = m.Zgrid(i, j, K);
    return {outflow, inflow};
  }
  // The weather the surface heat balance (Q 1060) of water at 0 deg C was
  // computed with: the irradiance, the wind function and the air
  // temperature, each read back from a top cell's heat source under
  // parameters that leave it the only term (the vapour pressure p3 that of
  // the water at 0 deg C, 4.596, cancels the evaporation; one higher turns
  // it into a gain of W; p1 1 takes the irradiance, p4 0 and p2 1 the long-wave
  // radiation of the air, 0.0049 (1 + 0.031 sqrt(p3)) (Ta + 273)^4). Nothing when
  // the series gives no weather.
  std::array<double, 3> weatherOfHeatBalance() {
    const int top = cell(1, levels);
    const double es0 = 4.596;
    auto heat = [&](std::array<double, 10> reals) {
      const WaterQualityRecord record{.component = 0, .type = 1060, .ints = {}, .reals = reals};
      m.Csource[top] = 0.0;
      quality::surfaceHeatBalance(m, {m, 0}, {record});
      return m.Csource[top] / (1000.0 * m.Farea[m.Csurft[top]]);
    };
    const double irradiance = heat({1.0, 0.0, es0, 1.0});
    const double wind = heat({0.0, 0.0, es0 + 1.0, 1.0});
    const double radiation = heat({0.0, 1.0, es0, 0.0}) / (0.0049 * (1.0 + 0.031 * std::sqrt(es0)));
    return {irradiance, wind, radiation > 0.0 ? std::pow(radiation, 0.25) - 273.0 : 0.0};
  }
};

struct Case {
  std::string name;
  std::vector<Rec> recs;
};

std::string fileOf(const std::vector<Rec>& recs) {
  std::string s;
  for (const Rec& x : recs) s += record(x.kind, x.t, x.row);
  return s;
}

// Each kind of time record between two records of another kind (D records
// that come first make time records), and the records that attach to time
// records (D after the first time record, Q, C) on the first two of three.
std::vector<Case> cases() {
  std::vector<Case> out;
  const std::string timeKinds = "HIJMND";
  for (char outer : timeKinds)
    for (char inner : timeKinds)
      if (inner != outer && inner != 'D')
        out.push_back({std::string(1, inner) + " between " + outer + " records",
                       {{outer, 0, 0}, {inner, 500, 1}, {outer, 1000, 2}}});
  out.push_back({"Q on the first two of three H records",
                 {{'H', 0, 0}, {'H', 500, 1}, {'H', 1000, 2}, {'Q', 0, 0}, {'Q', 500, 1}}});
  out.push_back({"C on the first two of three M records",
                 {{'M', 0, 0}, {'M', 500, 1}, {'M', 1000, 2}, {'C', 0, 0}, {'C', 500, 1}}});
  out.push_back({"D on the first two of three I records",
                 {{'I', 0, 0}, {'I', 500, 1}, {'I', 1000, 2}, {'D', 0, 0}, {'D', 500, 1}}});
  out.push_back({"N, M, N: the discharges of the N records hold through the M record",
                 {{'N', 0, 0}, {'M', 900, 1}, {'N', 100000, 2}}});
  return out;
}

TEST(TimeiConsumers, EachQuantityIsInterpolatedOverTheRecordsThatGaveIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    SeriesRun run;
    Model& m = run.m;
    run.dir.write("timei", fileOf(c.recs));
    ASSERT_EQ(readTimei(m), 0) << fileOf(c.recs) << run.log();
    const double last = c.recs.back().t;
    for (double t : {0.0, 0.25 * last, 0.5 * last, 0.9 * last, last, 1.5 * last}) {
      SCOPED_TRACE(t);
      m.flow.stime = t;
      auto want = [&](Q q, const std::function<double(int)>& value, double own) {
        return expected(c.recs, q, t, value, own);
      };
      const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * (1.0 + std::abs(b)); };

      // discharges per group, as the flow and the sediment stage take them
      groupDischarges(m);
      for (int g = 1; g <= 2; ++g) {
        const double q = want(Q::GroupDischarges, [g](int r) { return 1000.0 * discharge(r, g); }, OwnDischarge);
        EXPECT_PRED2(near, m.flow.GroupDischarge[g], q) << "group " << g;
      }
      // the M data set's value, and the sediment the inflow group brings
      // (the series' sediment when it gives one, else the M data set's)
      const double M = want(Q::MConcentrations, mConc, OwnMConc);
      EXPECT_PRED2(near, mDataSetValue(m, 1, 1), M);
      EXPECT_PRED2(near, run.sedimentInflow(), want(Q::SedimentInflow, sediment, M));
      // the reference levels of the free surface (the first from Level2, the
      // second from Level1), the wind, the irradiance and the component inflow
      const auto [zRef, zRef2] = run.referenceLevels();
      if (!givingRows(c.recs, Q::Level2).empty()) {
        EXPECT_PRED2(near, zRef, want(Q::Level2, level2, -1.0));
      }
      if (!givingRows(c.recs, Q::Level1).empty()) {
        EXPECT_PRED2(near, zRef2, want(Q::Level1, level1, -1.0));
      }
      for (int k = 0; k < 3; ++k)
        EXPECT_PRED2(near, timeSeriesValue(m, Q::Wind, m.TimeiWind, k, OwnWind[k]),
                     want(Q::Wind, [k](int r) { return wind(r, k); }, OwnWind[k]))
            << "wind " << k;
      EXPECT_NEAR(run.windOfViscosity(), want(Q::Wind, [](int r) { return wind(r, 0); }, OwnWind[0]), 1e-6);
      const std::array<double, 3> drag = run.windOfDrag();
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(drag[k], want(Q::Wind, [k](int r) { return wind(r, k); }, OwnWind[k]), 1e-9) << "drag wind " << k;
      const auto [outflowEdge, inflowEdge] = run.edgeLevels();
      EXPECT_PRED2(near, outflowEdge, want(Q::Level2, level2, -1.0)) << "edge levels";
      EXPECT_PRED2(near, inflowEdge, want(Q::Level1, level1, -1.0)) << "edge levels";
      const std::array<double, 3> weather = run.weatherOfHeatBalance();
      const bool weatherGiven = !givingRows(c.recs, Q::CompConc).empty();
      EXPECT_NEAR(weather[0], weatherGiven ? want(Q::WqInput, irradiance, 0.0) : 0.0, 1e-9) << "heat balance";
      EXPECT_NEAR(weather[1], weatherGiven ? want(Q::Wind, [](int r) { return wind(r, 0); }, OwnWind[0]) : 0.0, 1e-9)
          << "heat balance";
      EXPECT_NEAR(weather[2], weatherGiven ? want(Q::CompConc, componentInflow, 0.0) : 0.0, 1e-9) << "heat balance";
      EXPECT_PRED2(near, quality::surfaceIrradiance(m), want(Q::WqInput, irradiance, 0.0));
      bool absent = true;
      EXPECT_PRED2(near, quality::seriesValue(m, m.TimeiCompConc, Q::CompConc, absent), want(Q::CompConc, componentInflow, 0.0));
      // the time step of the sediment time loop
      m.ctl.TimeStep = OwnTimeStep;
      timeStepOfSeries(m);
      EXPECT_EQ(m.ctl.TimeStep, expectedStep(c.recs, t));
    }
  }
}

// A series whose first record lies after the start of the run: before it
// the sediment an inflow group brings is held at the first record's, never
// the line of the first two extended backwards (which would bring less, or
// below nothing, before the series begins); between the records it is
// interpolated as always.
TEST(TimeiConsumers, TheSedimentInflowIsHeldAtTheFirstRecordBeforeIt) {
  SeriesRun run;
  Model& m = run.m;
  const std::vector<Rec> late = {{'I', 300, 0}, {'I', 600, 1}, {'I', 100000, 2}};
  run.dir.write("timei", fileOf(late));
  ASSERT_EQ(readTimei(m), 0) << run.log();
  const struct {
    double t, conc;
  } cases[] = {{0.0, sediment(0)}, {150.0, sediment(0)}, {300.0, sediment(0)},
               {450.0, 0.5 * (sediment(0) + sediment(1))}, {600.0, sediment(1)}};
  for (const auto& k : cases) {
    m.flow.stime = k.t;
    EXPECT_NEAR(run.sedimentInflow(), k.conc, 1e-12) << "at " << k.t << " s";
  }
}

// A second read in the same process (the window computing again with
// another "timei") takes from the series only what the new file gives: a
// file of I records after one of D records leaves the groups their own
// discharges, and one of D records after it takes them from the series; a
// record of the new file that gives no discharge is none of the series'
// discharges, though the record of the same place in the file before gave
// one.
TEST(TimeiConsumers, ASecondReadTakesOnlyWhatItsFileGives) {
  const std::vector<Rec> dFile = {{'D', 0, 0}, {'D', 600, 1}};
  const std::vector<Rec> iFile = {{'I', 0, 0}, {'I', 600, 1}};
  const std::vector<Rec> threeD = {{'D', 0, 0}, {'D', 100, 1}, {'D', 1000, 2}};
  const std::vector<Rec> dThenID = {{'D', 0, 0}, {'I', 100, 1}, {'D', 1000, 2}};
  const struct {
    const char* what;
    std::vector<const std::vector<Rec>*> files;
    double t;
  } reads[] = {
      {"D, then I, then D records", {&dFile, &iFile, &dFile}, 300.0},
      {"D D D, then D I D", {&threeD, &dThenID}, 50.0},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.what);
    SeriesRun run;
    Model& m = run.m;
    m.flow.stime = read.t;
    for (const std::vector<Rec>* recs : read.files) {
      run.dir.write("timei", fileOf(*recs));
      ASSERT_EQ(readTimei(m), 0);
      groupDischarges(m);
      const double want = expected(*recs, Q::GroupDischarges, read.t,
                                   [](int r) { return 1000.0 * discharge(r, 1); }, OwnDischarge);
      EXPECT_NEAR(m.flow.GroupDischarge[1], want, 1e-9) << fileOf(*recs);
      EXPECT_EQ(want == OwnDischarge, recs == &iFile);
    }
  }
}

}  // namespace
}  // namespace nivra
