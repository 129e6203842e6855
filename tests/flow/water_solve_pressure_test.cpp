// WaterSolve's own pressure-correction step and its component step: the
// main driver's form does what the stand-alone step does plus its
// additions (surface storage of F 419, smoothing of triangular cells, the
// F 36 = 6 surface hook), and the water-quality components are carried by
// the flow of the iteration without being created or lost.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/flow.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// A channel of `cols` x 1 columns of `cells` cells of 1 m3, water moving
// and converging so the step has defects to remove.
struct Channel {
  test::BoxChannel box;
  Model& m = box.m;
  InnerIteration inner;
  explicit Channel(int cols = 3, int cells = 1, std::function<void(ControlVars&)> controls = {})
      : box(test::boxShape(cols, 1, cells, 1.0, 1.0, cells, std::move(controls))) {
    GridTopology& g = m.grid;
    g.FirstCell = 1, g.LastCell = g.NoCells, g.FirstSurface = 1, g.LastSurface = g.NoSurfaces;
    m.eq.ResidualRef[4] = 1.0;
    m.ctl.SolverSweeps[4] = 200;
    for (int c = 1; c <= g.NoCells; ++c) {
      m.Pres[c] = 0.0, m.CinvAp[c] = 1e-3;
      m.Cxvel[c] = 0.1 * std::sin(c), m.Cyvel[c] = 0.0, m.Czvel[c] = 0.01 * std::cos(c);
    }
    m.ctl.InnerIterations = 2;
    inner.number = 1;
    inner.Cf = m.Cf;
    inner.Cf_old = m.Cf_old;
  }
  std::vector<double> field(const Array<double>& a) const { return {a.data(), a.data() + m.grid.NoCells + 1}; }
};

TEST(WaterSolvePressure, WithoutItsAdditionsIsTheStandAloneStep) {
  Channel a(4, 3), b(4, 3);
  ASSERT_EQ(SimplePressure(a.m, 1), 0);
  ASSERT_EQ(waterSolvePressure(b.m, b.inner), StepDone);
  EXPECT_EQ(a.field(a.m.Pres), b.field(b.m.Pres));
  EXPECT_EQ(a.field(a.m.Cxvel), b.field(b.m.Cxvel));
  EXPECT_EQ(a.field(a.m.Czvel), b.field(b.m.Czvel));
  EXPECT_EQ(a.m.eq.MaxResidual[4], b.m.eq.MaxResidual[4]);
  EXPECT_EQ(a.m.eq.DefectCell, b.m.eq.DefectCell);
}

// F 419 with a free surface: the storage A / (g dt) of each column's water
// surface (A = 1 m2) goes into every cell (1), the top cell (2) or is
// shared by the column's cells (3).
TEST(WaterSolvePressure, SurfaceStorageOfF419) {
  const double dt = 2.0, storage = 1.0 / (9.81 * dt);
  auto centres = [&](int mode) {
    Channel t(2, 3);
    t.m.ctl.FreeSurfaceAlgorithm = 1;
    t.m.ctl.TimeStep = dt;
    t.m.ctl.F419Option = mode;
    EXPECT_EQ(waterSolvePressure(t.m, t.inner), StepDone);
    return t.field(t.m.Cap);
  };
  const std::vector<double> none = centres(0);
  for (int mode = 1; mode <= 3; ++mode) {
    const std::vector<double> with = centres(mode);
    Channel shape(2, 3);
    for (int c = 1; c < static_cast<int>(none.size()); ++c) {
      const bool top = shape.m.Ccellt[c] == 0;
      const double expected = mode == 1 ? storage : mode == 2 ? (top ? storage : 0.0) : storage / 3.0;
      EXPECT_NEAR(with[c] - none[c], expected, 1e-12) << "mode " << mode << " cell " << c;
    }
  }
}

// F 235 = 6: after the solve each triangular cell's correction is drawn
// towards its lateral neighbours (a missing one counts 0).
TEST(WaterSolvePressure, TriangularCellsSmoothedAfterTheSolve) {
  auto correction = [](int treatment) {
    Channel t(3, 1);
    t.m.ctl.F181Option = 1;  // no reference shift: the solved values stay as they are
    t.m.ctl.SpecialTreatment = treatment;
    t.m.Ctrekant[2] = 1;
    EXPECT_EQ(waterSolvePressure(t.m, t.inner), StepDone);
    return t.field(t.m.CfStorage);
  };
  const std::vector<double> plain = correction(0), smoothed = correction(6);
  EXPECT_EQ(smoothed[1], plain[1]);
  EXPECT_EQ(smoothed[3], plain[3]);
  EXPECT_NEAR(smoothed[2], 0.75 * plain[2] + 0.125 * (plain[1] + plain[3]), 1e-15);
}

// F 36 = 6: in the last inner iteration the surface is computed right after
// the face fluxes and the run ends there; in the others the step goes on.
TEST(WaterSolvePressure, SurfaceHookOfF36Equals6OnlyInTheLastInnerIteration) {
  struct Case {
    int number;
    double resMaxPrev;
    bool hook;
  };
  for (const Case c : {Case{1, 0.5, false}, Case{2, 0.5, true}, Case{2, 2e6, false}}) {
    Channel t(3, 1);
    t.m.ctl.FreeSurfaceAlgorithm = 6;
    t.m.ctl.iPres = 3, t.m.ctl.jPres = 2;  // a reference column with cells
    t.m.flags.NoWindow = 1;
    t.m.flow.Iter = 1;
    t.inner.number = c.number;
    t.inner.ResMaxPrev = c.resMaxPrev;
    const std::vector<double> before = t.field(t.m.Pres);
    const int r = waterSolvePressure(t.m, t.inner);
    const bool surfaced = t.m.StatusText.get() == " Surface ";
    EXPECT_EQ(surfaced, c.hook) << c.number;
    // After the surface the step ends the run (or fails with a step of the
    // surface this build lacks); otherwise it goes on.
    EXPECT_EQ(r != StepDone, c.hook) << c.number << ": " << r;
    EXPECT_EQ(t.field(t.m.Pres) == before, c.hook) << "no correction after the hook";
  }
}

// ---- water-quality components ----

struct ComponentChannel : Channel {
  std::vector<int> equations;  // what componentSources was called with
  ComponentChannel()
      : Channel(4, 2, [](ControlVars& c) {
          c.NoComponents = 2;
          c.TimeStep = 10.0;
        }) {
    m.services.componentSources = [this](Model& model) {
      equations.push_back(model.eq.Equation);
      return 0;
    };
  }
};

// A component of the same concentration everywhere, also at the previous
// time level, stays so whatever the flow does (nothing enters that is not
// already there), and the step covers the whole grid from now on.
TEST(WaterSolveComponents, UniformConcentrationStaysUniformOverTheWholeGrid) {
  ComponentChannel t;
  Model& m = t.m;
  m.grid.FirstCell = 3, m.grid.LastCell = 5, m.grid.FirstSurface = 2, m.grid.LastSurface = 4;
  for (int b = 0; b < 2; ++b)
    for (int c = 0; c <= m.grid.NoCells; ++c) m.Cquality(b, c) = m.Cquality_old(b, c) = 3.0 + b;
  ASSERT_EQ(waterSolveComponents(m, t.inner), StepDone) << t.box.log();
  EXPECT_EQ(t.equations, (std::vector<int>{8, 9}));
  EXPECT_EQ(m.grid.FirstCell, 1);
  EXPECT_EQ(m.grid.LastCell, m.grid.NoCells);
  EXPECT_EQ(m.grid.LastSurface, m.grid.NoSurfaces);
  for (int b = 0; b < 2; ++b)
    for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_NEAR(m.Cquality(b, c), 3.0 + b, 1e-9) << b << " " << c;
}

// A point load in one cell of a still channel: with the storage term of
// the time step the mass that entered is 1000 V (c - c_old) / dt summed
// over the cells, equal to the load (no water leaves the closed box).
TEST(WaterSolveComponents, PointLoadIsKeptByTheStorageTerm) {
  ComponentChannel t;
  Model& m = t.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
  const double load = 50.0;  // added to Csource of cell 1 (g/s in kg-based units)
  m.services.componentSources = [&](Model& model) {
    model.Csource[1] += load;
    return 0;
  };
  m.ctl.SolverSweeps[FirstQualityEquation] = 500;
  m.ctl.SolverSweeps[FirstQualityEquation + 1] = 500;
  ASSERT_EQ(waterSolveComponents(m, t.inner), StepDone) << t.box.log();
  for (int b = 0; b < 2; ++b) {
    double gained = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      gained += 1000.0 * m.Cvol[c] * (m.Cquality(b, c) - m.Cquality_old(b, c)) / m.ctl.TimeStep;
    EXPECT_NEAR(gained, load, 1e-6 * load) << "component " << b;
  }
}

}  // namespace
}  // namespace nivra
