// The sources of one water-quality component on a column of three cells:
// every reaction type against its formula worked out here, the order of
// the passes, the light down the column, the point loads and the inflow
// concentrations with their time series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/equation_state.h"
#include "quality_column.h"
#include "waterquality/waterquality.h"
#include "support/timei_series.h"

namespace nivra {
namespace {

using test::QualityColumn;

constexpr double K = 1.182033e-5;  // per day to per second
constexpr int Self = 1;            // the component assembled
constexpr double Steady = 1e-20;

WaterQualityRecord record(int type, std::initializer_list<int> ints, std::initializer_list<double> reals,
                          int component = Self) {
  WaterQualityRecord r;
  r.component = component;
  r.type = type;
  std::copy(ints.begin(), ints.end(), r.ints.begin());
  std::copy(reals.begin(), reals.end(), r.reals.begin());
  return r;
}

// The values of the column by level (0 bed .. 2 top), for the hand formulas.
struct Hand {
  double dt;
  int N;
  static double C(int l) { return QualityColumn::value(Self, l); }
  static double Ca(int l) { return QualityColumn::value(2, l); }
  static double Cb(int l) { return QualityColumn::value(3, l); }
  static double T0(int l) { return QualityColumn::value(0, l); }
  static double depth(int l) { return 2.5 - l; }
  static constexpr double M = 2000.0;  // the mass of water in a cell (kg): 1000 V
  static double f(double I, double Is) { return 1.0 - std::exp(-I / Is); }
  static double light(double I0, double eps, int l) { return I0 * std::min(std::exp(-eps * depth(l)), 1.0); }
  static double monod(double x, double k) { return x / (k + x); }
  // exp(mu K dt / N) - 1 times C M / dt, in its steady limit mu K C M / N.
  double grow(double mu, int l) const {
    if (dt == Steady) return mu * K * C(l) * M / N;
    return (std::exp(mu * K * dt / N) - 1.0) * C(l) * M / dt;
  }
  double secondOrder(double p1, double factor, int l) const {
    if (dt == Steady) return p1 * Ca(l) * C(l) * K * factor * M / N;
    return (std::exp(p1 * Ca(l) * C(l) * K * dt / N * factor) - 1.0) * M / dt;
  }
};

struct SourceRow {
  std::string name;
  WaterQualityRecord q;
  double dt = 2.0;
  int N = 1;
  int temperature = 0;  // F 67
  std::function<double(const Hand&, int)> source;  // expected Csource by level
  std::function<void(Model&, const QualityColumn&)> setup = {};
};

double onlyTop(int l, double v) { return l == 2 ? v : 0.0; }
double onlyBed(int l, double v) { return l == 0 ? v : 0.0; }
constexpr double I0 = 300.0;  // the irradiance at 50 s between 200 at 0 s and 400 at 100 s

std::vector<SourceRow> sourceRows() {
  using H = Hand;
  return {
      // ---- every cell ----
      {"zero order", record(1, {}, {0.1}), 2.0, 1, 0, [](const H&, int) { return 0.1 * 2000.0 * 0.9; }},
      {"zero order steady", record(1, {}, {0.1}), Steady, 1, 0, [](const H&, int) { return 0.1 * 2000.0 / 0.9; }},
      {"first order on Ca", record(2, {2}, {-0.2}), 2.0, 1, 0, [](const H&, int l) { return -320.0 * H::Ca(l); }},
      {"first order steady", record(2, {1}, {-0.2}), Steady, 1, 0,
       [](const H&, int l) { return -500.0 * H::C(l); }},
      {"first order, two inner iterations", record(2, {1}, {-0.5}), 0.5, 2, 0,
       [](const H&, int l) { return -0.5 * 2000.0 * H::C(l) * 1.0; }},
      {"product", record(3, {2, 3}, {0.5}), 2.0, 1, 0, [](const H&, int l) { return 1000.0 * H::Ca(l) * H::Cb(l); }},
      {"at least Cb", record(4, {2, 3}, {0.01, 9.0}), 2.0, 1, 0, [](const H&, int l) { return 2000.0 * H::Cb(l); }},
      {"product above Cb", record(4, {2, 3}, {2.0, 9.0}), 2.0, 1, 0,
       [](const H&, int l) { return 4000.0 * H::Ca(l) * H::Cb(l); }},
      {"no effect 5", record(5, {}, {3.0}), 2.0, 1, 0, [](const H&, int) { return 0.0; }},
      {"no effect 17", record(17, {2}, {1, 2, 3, 4, 5, 6, 7}), 2.0, 1, 0, [](const H&, int) { return 0.0; }},
      {"no effect 251", record(251, {2, 3}, {1, 2, 3, 4, 5}), 2.0, 1, 0, [](const H&, int) { return 0.0; }},
      {"Monod", record(120, {2}, {0.3, 1.5}), 2.0, 1, 0,
       [](const H&, int l) { return 600.0 * H::C(l) * H::monod(H::Ca(l), 1.5); }},
      {"Monod without nutrient and constant", record(120, {0}, {0.3, 0.0}), 2.0, 1, 0,
       [](const H&, int) { return 0.0; }, [](Model& m, const QualityColumn& col) {
         for (int c : col.cells) m.Cquality(0, c) = 0.0;
       }},
      {"two Monod terms", record(230, {2, 3}, {0.3, 1.0, 10.0}), 2.0, 1, 0,
       [](const H&, int l) { return 600.0 * H::C(l) * std::min(H::monod(H::Ca(l), 1.0), H::monod(H::Cb(l), 10.0)); }},
      {"three Monod terms", record(340, {2, 3, 0}, {0.3, 1.0, 10.0, 100.0}), 2.0, 1, 0,
       [](const H&, int l) {
         return 600.0 * H::C(l) *
                std::min({H::monod(H::Ca(l), 1.0), H::monod(H::Cb(l), 10.0), H::monod(H::T0(l), 100.0)});
       }},
      {"second order 121", record(121, {2}, {0.05, 1.05}), 3600.0, 2, 1,
       [](const H& h, int l) { return h.secondOrder(0.05, std::pow(1.05, H::T0(l) - 20.0), l); }},
      {"second order 121 steady", record(121, {2}, {0.05, 1.05}), Steady, 1, 0,
       [](const H& h, int l) { return h.secondOrder(0.05, 1.0, l); }},
      {"second order 122 steady", record(122, {2}, {-0.05, 1.05}), Steady, 1, 1,
       [](const H& h, int l) { return h.secondOrder(-0.05, std::pow(1.05, H::T0(l) - 20.0), l); }},
      // ---- vertical transfers: F upwards from a cell into the one above ----
      {"transfer up", record(11, {}, {0.001}), 2.0, 1, 0,
       [](const H&, int l) {
         const double F[3] = {2.0 * H::C(0), 2.0 * H::C(1), 2.0 * H::C(2)};
         return l == 0 ? -F[0] : l == 1 ? F[0] - F[1] : F[1];  // the top cell keeps its own
       }},
      {"transfer down and out through the bed", record(11, {}, {-0.001}), 2.0, 1, 0,
       [](const H&, int l) {
         const double F[3] = {2.0 * H::C(0), 2.0 * H::C(1), 2.0 * H::C(2)};
         return l == 0 ? -F[0] + F[1] : l == 1 ? -F[1] + F[2] : -F[2];
       }},
      {"saturating transfer", record(123, {2}, {0.002, 0.5}), 2.0, 1, 0,
       [](const H&, int l) {
         auto F = [](int k) { return 4.0 * H::Ca(k) * H::C(k) / (0.5 + H::C(k)); };
         return l == 0 ? -F(0) : l == 1 ? F(0) - F(1) : F(1);
       }},
      // ---- the water surface ----
      {"surface flux", record(1001, {}, {0.3}), 2.0, 1, 0, [](const H&, int l) { return onlyTop(l, 600.0); }},
      {"surface exchange", record(1002, {0}, {0.2, 8.0}), 2.0, 1, 0,
       [](const H&, int l) { return onlyTop(l, 400.0 * (8.0 - H::C(l))); }},
      {"surface product", record(1003, {2, 3}, {0.1}), 2.0, 1, 0,
       [](const H&, int l) { return onlyTop(l, 200.0 * H::Ca(l) * H::Cb(l)); }},
      {"surface at least Cb", record(1004, {2, 3}, {0.01, 5.0}), 2.0, 1, 0,
       [](const H&, int l) { return onlyTop(l, 2000.0 * H::Cb(l)); }},
      {"surface flux on Ca", record(1012, {2}, {0.4}), 2.0, 1, 0,
       [](const H&, int l) { return onlyTop(l, 800.0 * H::Ca(l)); }},
      {"turbulent surface exchange", record(1102, {}, {6.0, 0.5}), 2.0, 1, 0,
       [](const H&, int l) { return onlyTop(l, (6.0 - H::C(l)) * 1000.0 * 0.5 * 0.03 * 2.0); },
       [](Model& m, const QualityColumn& col) {
         for (int c : col.cells) m.Cgamma[c] = 0.01;
         m.Cgamma[col.cells[2]] = 0.03;
       }},
      // ---- the bed (per volume of the bed cell) ----
      {"bed source", record(2001, {}, {0.1}), 2.0, 1, 0, [](const H&, int l) { return onlyBed(l, 200.0); }},
      {"bed source on Ca", record(2002, {2}, {0.1}), 2.0, 1, 0,
       [](const H&, int l) { return onlyBed(l, 200.0 * H::Ca(l)); }},
      {"bed product", record(2003, {2, 3}, {0.1}), 2.0, 1, 0,
       [](const H&, int l) { return onlyBed(l, 200.0 * H::Ca(l) * H::Cb(l)); }},
      {"bed at least Cb", record(2004, {2, 3}, {0.01, 1.0}), 2.0, 1, 0,
       [](const H&, int l) { return onlyBed(l, 2000.0 * H::Cb(l)); }},
      {"erosion", record(2030, {}, {0.2, 0.001, 1.5}), 2.0, 1, 0,
       [](const H&, int l) { return onlyBed(l, 2.0 * std::pow(300.0 * 0.01 - 0.2, 1.5)); },
       [](Model& m, const QualityColumn& col) {
         for (int c : col.cells) m.Ckinen[c] = 0.01;
       }},
      {"erosion below the critical stress", record(2030, {}, {5.0, 0.001, 1.5}), 2.0, 1, 0,
       [](const H&, int) { return 0.0; },
       [](Model& m, const QualityColumn& col) {
         for (int c : col.cells) m.Ckinen[c] = 0.01;
       }},
      // ---- growth limited by light and nutrients ----
      {"self-shaded growth", record(42, {}, {0.1, 0.2, 1.2, 150.0}), 3600.0, 1, 0,
       [](const H& h, int l) { return h.grow(1.2 * H::f(H::light(I0, 0.1 * H::C(l) + 0.2, l), 150.0), l); }},
      {"growth at fixed extinction, upper limit", record(152, {0}, {0.4, 1.5, 100.0, 0.1, 1.25}), Steady, 1, 0,
       [](const H& h, int l) {
         return h.grow(std::clamp(1.5 * H::f(H::light(I0, 0.4, l), 100.0), 0.1, 1.25), l);
       }},
      {"growth shaded by Ca", record(162, {2}, {0.05, 0.1, 1.0, 120.0, 0.0, 0.9}), 3600.0, 2, 0,
       [](const H& h, int l) {
         return h.grow(std::clamp(H::f(H::light(I0, 0.05 * H::Ca(l) + 0.1, l), 120.0), 0.0, 0.9), l);
       }},
      {"growth limited by light and Cb", record(272, {2, 3}, {0.05, 0.1, 1.0, 120.0, 3.0, 0.0, 10.0}), 3600.0, 1, 0,
       [](const H& h, int l) {
         const double mu = std::min(H::f(H::light(I0, 0.05 * H::Ca(l) + 0.1, l), 120.0), H::monod(H::Cb(l), 3.0));
         return h.grow(std::clamp(mu, 0.0, 10.0), l);
       }},
      {"self-shaded growth on Ca and Cb", record(281, {2, 3}, {0.1, 0.2, 2.0, 150.0, 1.5, 2.0, 3.0, 1.07}), 3600.0,
       1, 1,
       [](const H& h, int l) {
         const double mu = std::min({2.0 * H::f(H::light(I0, 0.1 * H::C(l) + 0.2, l), 150.0),
                                     1.5 * H::monod(H::Ca(l), 2.0), 1.5 * H::monod(H::Cb(l), 3.0)});
         return h.grow(mu * std::pow(1.07, H::T0(l) - 20.0), l);
       }},
      {"growth on a light component", record(252, {2, 3}, {1.0, 2.0, 0.8, 1.0, 1.05}), 3600.0, 1, 1,
       [](const H& h, int l) {
         const double mu = std::min(H::f(H::Ca(l), 2.0), 0.8 * H::monod(H::Cb(l), 1.0));
         return h.grow(mu * std::pow(1.05, H::T0(l) - 20.0), l);
       }},
      {"growth on a light component, Cb and Cc", record(361, {2, 3, 0}, {1.0, 2.0, 0.8, 1.0, 30.0, 1.05}), 3600.0,
       1, 1,
       [](const H& h, int l) {
         const double mu =
             std::min({H::f(H::Ca(l), 2.0), 0.8 * H::monod(H::Cb(l), 1.0), 0.8 * H::monod(H::T0(l), 30.0)});
         return h.grow(mu * std::pow(1.05, H::T0(l) - 20.0), l);
       }},
      // ---- uptake: the component is consumed by the growth it limits ----
      {"uptake shaded by Ca", record(291, {2, 3}, {0.05, 0.1, 2.0, 120.0, 1.5, 0.5, 3.0, 1.06, 0.3}), 3600.0, 1,
       1,
       [](const H& h, int l) {
         const double mu = std::min({2.0 * H::f(H::light(I0, 0.05 * H::Ca(l) + 0.1, l), 120.0),
                                     1.5 * H::monod(H::C(l), 0.5), 1.5 * H::monod(H::Cb(l), 3.0)});
         return -h.grow(mu * std::pow(1.06, H::T0(l) - 20.0) * 0.3, l);
       }},
      {"uptake on a light component, C and Cb", record(371, {2, 3, 0}, {1.0, 2.0, 0.8, 0.5, 1.0, 1.05, 0.4}),
       Steady, 1, 0,
       [](const H& h, int l) {
         const double mu =
             std::min({H::f(H::Ca(l), 2.0), 0.8 * H::monod(H::C(l), 0.5), 0.8 * H::monod(H::Cb(l), 1.0)});
         return -h.grow(mu * 0.4, l);
       }},
      {"uptake on a light component and C", record(261, {2, 3}, {1.0, 2.0, 0.8, 0.5, 1.05, 0.4}), 3600.0, 1, 0,
       [](const H& h, int l) {
         return -h.grow(std::min(H::f(H::Ca(l), 2.0), 0.8 * H::monod(H::C(l), 0.5)) * 0.4, l);
       }},
  };
}

class ComponentSourceTypes : public ::testing::TestWithParam<SourceRow> {};

TEST_P(ComponentSourceTypes, AddWhatTheirFormulaGives) {
  const SourceRow& row = GetParam();
  QualityColumn col;
  Model& m = col.m;
  col.irradianceSeries();
  m.flow.stime = 50.0;
  m.ctl.TimeStep = row.dt;
  m.ctl.InnerIterations = row.N;
  m.ctl.TemperatureComponent = row.temperature;
  m.ctl.NoQRecords = 1;
  m.ctl.QRecord[0] = row.q;
  if (row.setup) row.setup(m, col);
  col.assemble(Self);
  ASSERT_EQ(componentSources(m), 0) << col.log();
  const Hand h{row.dt, row.N};
  for (int l = 0; l < 3; ++l) {
    const int c = col.cells[static_cast<size_t>(l)];
    const double want = row.source(h, l);
    EXPECT_NEAR(m.Csource[c], want, 1e-9 * std::max(std::fabs(want), 1e-6)) << "level " << l;
    EXPECT_EQ(m.Cap[c], 7.0) << "level " << l;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ComponentSourceTypes, ::testing::ValuesIn(sourceRows()), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// A record of another component, or of a type this build lacks for another
// component, leaves the sources of this one alone.
TEST(ComponentSources, OnlyTheComponentsOwnRecordsAct) {
  QualityColumn col;
  Model& m = col.m;
  m.ctl.NoQRecords = 2;
  m.ctl.QRecord[0] = record(1001, {}, {0.3}, 2);
  m.ctl.QRecord[1] = record(1060, {}, {1, 2, 3, 4, 5, 6}, 3);
  col.assemble(Self);
  ASSERT_EQ(componentSources(m), 0) << col.log();
  for (int c : col.cells) {
    EXPECT_EQ(m.Csource[c], 0.0);
    EXPECT_EQ(m.Cap[c], 7.0);
  }
}

// Every reaction type of the records is built: each acts without a "not
// available" line, beside a record that adds its own share.
TEST(ComponentSources, EveryReactionTypeIsBuilt) {
  for (int type : {51, 81, 113, 131, 132, 133, 151, 161, 221, 282, 6100, 1060, 2149}) {
    QualityColumn col;
    Model& m = col.m;
    m.ctl.TimeStep = 10.0;
    m.ctl.NoQRecords = 2;
    m.ctl.QRecord[0] = record(1001, {}, {0.3});
    m.ctl.QRecord[1] = record(type, {}, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
    col.assemble(Self);
    EXPECT_EQ(componentSources(m), 0) << type;
    EXPECT_EQ(col.log().find("not available"), std::string::npos) << col.log();
  }
}

// Records given in the reverse order act in the same order: the passes fix
// it, so the sources have the same bits.
TEST(ComponentSources, PassOrderDoesNotFollowTheControlFile) {
  const std::vector<WaterQualityRecord> records = {
      record(1001, {}, {0.3}),          record(2001, {}, {0.7}),           record(2, {1}, {-0.2}),
      record(152, {0}, {0.4, 1.5, 100.0, 0.1, 1.25}), record(42, {}, {0.1, 0.2, 1.2, 150.0}),
      record(121, {2}, {0.05, 1.0}),    record(2030, {}, {0.2, 0.001, 1.5}), record(123, {2}, {0.002, 0.5}),
      record(1102, {}, {6.0, 0.5}),     record(122, {2}, {-0.03, 1.0}),    record(11, {}, {-0.001}),
  };
  auto sources = [&](bool reversed) {
    QualityColumn col;
    Model& m = col.m;
    col.irradianceSeries();
    m.flow.stime = 50.0;
    m.ctl.TimeStep = 3600.0;
    for (int c : col.cells) m.Ckinen[c] = 0.01, m.Cgamma[c] = 0.02;
    m.ctl.NoQRecords = static_cast<int>(records.size());
    for (size_t k = 0; k < records.size(); ++k) m.ctl.QRecord[k] = records[reversed ? records.size() - 1 - k : k];
    col.assemble(Self);
    EXPECT_EQ(componentSources(m), 0);
    std::vector<double> s;
    for (int c : col.cells) s.push_back(m.Csource[c]);
    return s;
  };
  const auto forward = sources(false), backward = sources(true);
  for (size_t l = 0; l < 3; ++l) {
    EXPECT_NE(forward[l], 0.0);
    EXPECT_EQ(forward[l], backward[l]) << "level " << l;
  }
}

// The light down the column: exp(-eps z) at the depth z of each cell's
// centre; a negative extinction is limited to the light of the surface.
TEST(ComponentSources, LightFallsOffDownTheColumn) {
  struct Case {
    double eps;
    double attenuation[3];  // bed .. top
  };
  const Case cases[] = {
      {0.5, {std::exp(-1.25), std::exp(-0.75), std::exp(-0.25)}},
      {0.0, {1.0, 1.0, 1.0}},
      {-0.8, {1.0, 1.0, 1.0}},
  };
  for (const Case& k : cases) {
    QualityColumn col;
    Model& m = col.m;
    col.irradianceSeries();
    m.flow.stime = 50.0;
    m.ctl.TimeStep = Steady;
    // mu = p2 f(I, p3) with no limits acting.
    m.ctl.NoQRecords = 1;
    m.ctl.QRecord[0] = record(152, {0}, {k.eps, 1.0, 200.0, -1e9, 1e9});
    col.assemble(Self);
    ASSERT_EQ(componentSources(m), 0);
    for (int l = 0; l < 3; ++l) {
      const double I = 300.0 * k.attenuation[l];
      const double want = (1.0 - std::exp(-I / 200.0)) * K * Hand::C(l) * 2000.0;
      EXPECT_NEAR(m.Csource[col.cells[static_cast<size_t>(l)]], want, 1e-9 * want) << k.eps << " level " << l;
    }
  }
}

// Without a time series the irradiance is 0, said once per run; the lower
// limit of the growth still acts in the dark.
TEST(ComponentSources, NoIrradianceSeriesMeansDarkness) {
  QualityColumn col;
  Model& m = col.m;
  m.timei.NoTimei = 0;
  m.ctl.TimeStep = Steady;
  m.ctl.NoQRecords = 2;
  m.ctl.QRecord[0] = record(152, {0}, {0.4, 1.5, 100.0, 0.1, 1.25});
  m.ctl.QRecord[1] = record(42, {}, {0.1, 0.2, 1.2, 150.0});
  for (int call = 0; call < 2; ++call) {
    col.assemble(Self);
    ASSERT_EQ(componentSources(m), 0);
    for (int l = 0; l < 3; ++l)
      EXPECT_NEAR(m.Csource[col.cells[static_cast<size_t>(l)]], 0.1 * K * Hand::C(l) * 2000.0, 1e-9 * 0.1 * K * 2000.0);
  }
  const std::string log = col.log();
  const std::string line = "no time series gives the irradiance";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// ---- point loads ----

// An area's value is shared among its cells by top-face area: in a steady
// run as a rate, in time steps as an amount released in the first step only.
TEST(ComponentSources, PointLoadsGoOutInTheFirstTimeStep) {
  struct Case {
    double dt, stime, perCell;  // perCell: the source of each of the two cells
  };
  const Case cases[] = {
      {Steady, 0.0, 3.0},      // 6 kg/s shared by two equal faces
      {10.0, 10.0, 0.3},       // 6 kg over the first step of 10 s
      {1e-4, 1e-4, 3e4},       // a step below 1 ms
      {1e-4, 2e-4, 0.0},       // the second step
      {10.0, 20.0, 0.0},
  };
  for (const Case& k : cases) {
    QualityColumn col;
    Model& m = col.m;
    m.ctl.TimeStep = k.dt;
    m.flow.stime = k.stime;
    SurfaceSource& a = m.SurfaceSources[3];
    a.component = Self;
    a.noCells = 2;
    a.value = 6.0;
    a.cells[0] = col.cells[2];
    a.cells[1] = col.cells[0];  // the bed cell's top face has the same area
    m.SurfaceSources[4] = a;
    m.SurfaceSources[4].component = 2;  // another component's area
    col.assemble(Self);
    ASSERT_EQ(componentSources(m), 0);
    EXPECT_NEAR(m.Csource[col.cells[2]], k.perCell, 1e-12 * k.perCell) << k.dt << " " << k.stime;
    EXPECT_NEAR(m.Csource[col.cells[0]], k.perCell, 1e-12 * k.perCell) << k.dt << " " << k.stime;
    EXPECT_EQ(m.Csource[col.cells[1]], 0.0);
  }
}

// ---- inflow concentrations ----

struct InflowColumn : QualityColumn {
  int face = 0, cell = 0;  // the west face of the bed cell and the cell behind it
  InflowColumn() {
    face = m.mesh.surf[MeshView::West][cells[0]];
    cell = m.Fcell1[face] != 0 ? m.Fcell1[face] : m.Fcell2[face];
  }
  // Group g brings q_ls (l/s) through the face, whose area is the group's.
  void group(int g, double q_ls, int inflow = 1) {
    DischargeGroup& grp = m.flow.groups[static_cast<size_t>(g)];
    grp.inflow = inflow;
    grp.surfaces = 1;
    grp.surfaceList = {0, face};
    grp.discharge = q_ls;
    grp.area = m.Farea[face];
  }
};

// Passes 2 and 3: the group's own component and concentration, and the M
// data sets; a component sees only the groups that carry it.
TEST(ComponentSources, InflowGroupsFeedOnlyTheirComponents) {
  InflowColumn col;
  Model& m = col.m;
  ASSERT_EQ(col.cell, col.cells[0]);
  col.group(1, 30.0);
  m.flow.groups[1].component = Self, m.flow.groups[1].concentration = 4.0;
  col.group(2, 50.0);
  m.flow.groups[2].component = 2, m.flow.groups[2].concentration = 9.0;
  col.group(3, 70.0, 0);  // no inflow group
  m.flow.groups[3].component = Self, m.flow.groups[3].concentration = 100.0;
  // An M data set for the component on group 2, another for component 2 on group 1.
  m.ctl.NoMDataSets = 2;
  m.ctl.mGiven(2, Self) = 0, m.ctl.mInflowConc(2, Self) = 0.5;
  m.ctl.mGiven(1, 2) = 1, m.ctl.mInflowConc(1, 2) = 8.0;
  col.assemble(Self);
  ASSERT_EQ(componentSources(m), 0);
  // Group 1 through its own concentration, group 2 through the M data set.
  EXPECT_DOUBLE_EQ(m.Cap[col.cell], 7.0 + 30.0 + 50.0);
  EXPECT_DOUBLE_EQ(m.Csource[col.cell], 4.0 * 30.0 + 0.5 * 50.0);
  col.assemble(2);
  ASSERT_EQ(componentSources(m), 0);
  EXPECT_DOUBLE_EQ(m.Cap[col.cell], 7.0 + 50.0 + 30.0);
  EXPECT_DOUBLE_EQ(m.Csource[col.cell], 9.0 * 50.0 + 8.0 * 30.0);
}

// A group that carries the component itself and by an M data set as well
// brings it twice (the cell takes both); the log says once per group and
// component that the inflow concentration is the mean of the two.
TEST(ComponentSources, AComponentAGroupCarriesTwiceCountsTwiceWithAWarning) {
  InflowColumn col;
  Model& m = col.m;
  ASSERT_TRUE(m.log.create());
  col.group(1, 30.0);
  m.flow.groups[1].component = Self, m.flow.groups[1].concentration = 0.0;  // as the automatic groups
  col.group(2, 50.0);
  m.flow.groups[2].component = 2;  // the M data set names another component: no double
  m.ctl.NoMDataSets = 2;
  m.ctl.mGiven(1, Self) = 0, m.ctl.mInflowConc(1, Self) = 1.0;
  m.ctl.mGiven(2, Self) = 1, m.ctl.mInflowConc(2, Self) = 3.0;
  for (int call = 0; call < 2; ++call) {
    col.assemble(Self);
    ASSERT_EQ(componentSources(m), 0);
    // Group 1 twice (at 0 and 1: the mean 0.5 on twice its water), group 2 once.
    EXPECT_DOUBLE_EQ(m.Cap[col.cell], 7.0 + 2 * 30.0 + 50.0);
    EXPECT_DOUBLE_EQ(m.Csource[col.cell], (0.0 + 1.0) * 30.0 + 3.0 * 50.0);
  }
  const std::string warning =
      "Warning: discharge group 1 carries water-quality component 1 and the data set M 1 1 gives it too: "
      "both count, so the inflow concentration is the mean of the two\n";
  EXPECT_EQ(m.log.contents(), warning);  // once, and for group 1 only
}

// The M data set's concentration in time: the column of its order number in
// the series, linear between records, extended before the first, held
// after the last; a single record holds; without a series the constant,
// and the constant too when the series gives other quantities only (the
// discharges of D records, the sediment of I records).
TEST(ComponentSources, InflowConcentrationFollowsTheTimeSeries) {
  constexpr auto M = static_cast<unsigned>(TimeiQuantity::MConcentrations);
  constexpr auto Others = static_cast<unsigned>(TimeiQuantity::GroupDischarges) |
                          static_cast<unsigned>(TimeiQuantity::SedimentInflow);
  struct Case {
    const char* name;
    int records;
    double stime, want;
    unsigned given = M;
  };
  // Records at 10, 20, 40 s with 1, 3, 2.
  const Case cases[] = {
      {"before the first", 3, 5.0, 0.0},  {"at the first", 3, 10.0, 1.0}, {"between", 3, 15.0, 2.0},
      {"at a record", 3, 20.0, 3.0},       {"between later", 3, 30.0, 2.5}, {"after the last", 3, 100.0, 2.0},
      {"one record", 1, 100.0, 1.0},       {"no records", 0, 15.0, 0.75},
      {"a series without M or N records", 3, 15.0, 0.75, Others},
  };
  for (const Case& k : cases) {
    InflowColumn col;
    Model& m = col.m;
    col.group(1, 20.0);
    m.ctl.NoMDataSets = 2;
    m.ctl.mGiven(1, Self) = 1;  // the second M data set: column 1
    m.ctl.mInflowConc(1, Self) = 0.75;
    if (m.TimeiTime.null()) {
      ASSERT_TRUE(m.TimeiTime.allocate(4));
    }
    if (m.TimeiSedConc.null()) {
      ASSERT_TRUE(m.TimeiSedConc.allocate(4, 20));
    }
    const double t[3] = {10.0, 20.0, 40.0}, v[3] = {1.0, 3.0, 2.0};
    for (int r = 0; r < 3; ++r) {
      m.TimeiTime[r] = t[r];
      m.TimeiSedConc(r, 0) = 50.0;  // the first M data set's column
      m.TimeiSedConc(r, 1) = v[r];
    }
    test::markSeries(m, k.records, k.given);
    m.flow.stime = k.stime;
    m.ctl.TimeStep = 5.0;
    col.assemble(Self);
    ASSERT_EQ(componentSources(m), 0);
    EXPECT_NEAR(m.Csource[col.cell], k.want * 20.0, 1e-9) << k.name;
    EXPECT_DOUBLE_EQ(m.Cap[col.cell], 27.0) << k.name;
  }
}

}  // namespace
}  // namespace nivra
