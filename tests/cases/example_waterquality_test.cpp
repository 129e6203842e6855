// The example case examples/waterquality run end to end as ./run.sh runs
// it: a straight reach 1000 m long, 20 m wide and 2 m deep carrying
// 20 m3/s, and two components on its converged flow. Component 0 is made
// at a constant rate in all the water and is clear at the inflow (the
// inflow group carries it at 0); component 1 enters at C0 = 10 and decays
// at first order. In a steady run a rate p of a Q data set acts as
// p / (1 - |p|) per second. What the run must show, against arithmetic of
// the case alone: the water carries past each cross-section what was made
// in the water upstream of it, and the decaying component what the inflow
// brought less what decayed upstream, C0 exp(-k V / Q) after a water
// volume V; and between two cross-sections what enters less what leaves
// is what decays between them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "example_case.h"
#include "grid/grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// The example's numbers, as its control file and koosurf give them.
constexpr int Columns = 100, Rows = 5;  // cell columns i = 2..101, j = 2..6
constexpr double Discharge = 20.0;      // m3/s
constexpr double C0 = 10.0;             // M 1 1 10.0
constexpr double Made = 0.002 / (1.0 - 0.002), Decay = 0.0005 / (1.0 - 0.0005);  // Q 1 0, Q 2 1 1 (per second)
constexpr int MadeComp = 0, DecayComp = 1;

struct QualityExample {
  test::ReachRun run;
  QualityExample() {
    run.dir.write("koosurf", test::exampleFile("waterquality", "koosurf"));
    test::runCase(run, test::exampleFile("waterquality", "control"));
  }
  const Model& m() const { return *run.m; }
  std::vector<int> column(int i) const {
    std::vector<int> cells;
    for (int j = 2; j <= Rows + 1; ++j)
      for (int c : cellsUp(m().mesh, bottomCell(m(), i, j))) cells.push_back(c);
    return cells;
  }
  double volume(int i) const {
    double v = 0.0;
    for (int c : column(i)) v += m().Cvol[c];
    return v;
  }
  // What the face fluxes carry of component `comp` through the west faces
  // of cross-section column i (kg/s times concentration), each face at the
  // value of the cell upstream of it.
  double carried(int i, int comp) const {
    double f = 0.0;
    for (int c : column(i)) {
      const double F = m().Fflux[m().mesh.surf[MeshView::West][c]];
      f += F * m().Cquality(comp, F >= 0.0 ? m().mesh.nbr[MeshView::West][c] : c);
    }
    return f;
  }
  double decaying(int i) const {
    double d = 0.0;
    for (int c : column(i)) d += Decay * 1000.0 * m().Cvol[c] * m().Cquality(DecayComp, c);
    return d;
  }
};

const QualityExample& example() {
  static const QualityExample e;
  return e;
}

TEST(ExampleWaterQuality, ComponentsFollowWhatWasMadeAndWhatDecayedUpstream) {
  const QualityExample& e = example();
  ASSERT_EQ(e.run.code, 0) << e.run.log;
  ASSERT_NE(e.run.log.find("Solution converged"), std::string::npos) << e.run.log;
  EXPECT_NE(e.run.log.find("Started components"), std::string::npos);
  EXPECT_EQ(e.run.log.find("not available"), std::string::npos);
  EXPECT_TRUE(e.run.dir.exists("compres"));
  EXPECT_TRUE(e.run.dir.exists("ParaView3U.vtk"));
  double upstream = 0.0;  // water volume between the inflow and cross-section i
  for (int i = 3; i <= Columns + 1; ++i) {
    upstream += e.volume(i - 1);
    const double Q = 1000.0 * Discharge;
    ASSERT_NEAR(test::sectionDischarge(e.m(), i, Rows + 1), Discharge, 1e-3 * Discharge) << "cross-section " << i;
    const double made = Made * 1000.0 * upstream;
    EXPECT_NEAR(e.carried(i, MadeComp), made, 0.01 * made) << "cross-section " << i;
    const double left = Q * C0 * std::exp(-Decay * upstream / Discharge);
    EXPECT_NEAR(e.carried(i, DecayComp), left, 0.02 * left) << "cross-section " << i;
  }
}

// The decaying component's balance over the reach between the first and
// the last interior cross-section.
TEST(ExampleWaterQuality, WhatEntersLessWhatLeavesDecaysBetween) {
  const QualityExample& e = example();
  ASSERT_EQ(e.run.code, 0);
  double decayed = 0.0;
  for (int i = 3; i <= Columns; ++i) decayed += e.decaying(i);
  const double in = e.carried(3, DecayComp), out = e.carried(Columns + 1, DecayComp);
  ASSERT_GT(out, 0.2 * in);
  ASSERT_LT(out, 0.6 * in);
  EXPECT_NEAR(in - out, decayed, 0.01 * decayed);
}

}  // namespace
}  // namespace nivra
