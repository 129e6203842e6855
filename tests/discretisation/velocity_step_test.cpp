// The velocity step of SIMPLE on the generated box channel: a uniform flow
// is a fixed point, a single cell falls freely by the backward difference
// of its form, the serial and the parallel forms agree (and differ where
// they are meant to, listed in one test), a centre coefficient out of
// range ends the computation with its stencil, and the step's switches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "flowing_channel.h"
#include "grid/grid.h"
#include "model/openmp_team.h"
#include "momentum_box.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::momentumShape;

using test::flowingChannel;
using test::VelocityBox;

// The forms of the step: serial, parallel in one piece, parallel in four.
struct Form {
  const char* name;
  int pieces;
};
constexpr Form Serial{"serial", 0}, OnePiece{"one piece", 1}, FourPieces{"four pieces", 4};

// F 206 and the team the computing thread forks for it, as a compute
// worker sets it up.
void useForm(Model& m, const Form& f) {
  m.ctl.NoThreads = f.pieces;
  applyTeamSize(m);
}

// A channel of the form given with uniform velocity U, pressure P and its
// face fluxes (CinvAp 1e-3).
std::unique_ptr<VelocityBox> uniformChannel(const Form& form, double U, double P) {
  auto b = std::make_unique<VelocityBox>(momentumShape(6, 4, 3));
  Model& m = b->m;
  useForm(m, form);
  test::setFlowField(m, U, 0.0, 0.0, [P](const Model&, int) { return P; }, 1e-3);
  return b;
}

TEST(SimpleVelocities, UniformChannelFlowIsAFixedPoint) {
  // Uniform U, no V and W, uniform pressure, slip walls: each cell's
  // neighbours hold its own velocity and nothing drives a change, so the
  // step changes nothing and every residual is 0.
  for (const Form& form : {Serial, FourPieces}) {
    SCOPED_TRACE(form.name);
    auto b = uniformChannel(form, 0.7, 5000.0);
    Model& m = b->m;
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    for (int inner = 1; inner <= 2; ++inner) {
      m.flow.OmpTime.fill(0.0);
      ASSERT_EQ(SimpleVelocities(m, inner), 0) << b->box.log();
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        ASSERT_NEAR(m.Cxvel[c], 0.7, 1e-12) << c;
        ASSERT_NEAR(m.Cyvel[c], 0.0, 1e-12) << c;
        ASSERT_NEAR(m.Czvel[c], 0.0, 1e-12) << c;
        ASSERT_GT(m.CinvAp[c], 0.0);
      }
      for (int e = 1; e <= 3; ++e) EXPECT_NEAR(m.eq.MaxResidual[e], 0.0, 1e-9) << e;
      EXPECT_EQ(m.flow.VelocitiesSolved, 1);
      EXPECT_EQ(m.eq.Equation, 3);
      EXPECT_EQ(m.Cf, m.Czvel.data());
      for (int k : {4, 5, 8, 9}) EXPECT_GT(m.flow.OmpTime[k], 0.0) << k;
      EXPECT_EQ(m.flow.OmpTime[7] > 0.0, form.pieces > 0);  // the parallel form's stamp
    }
  }
}

// ---- one cell falling freely ----

// One cell of 1 m3 with its weight as a source of W (F 181 = 2), a time
// step of 0.5 s and slip walls: rho Vol (w - w_old) / dt = -rho g Vol
// gives w = w_old - 9.81 dt. w_old = 1, w before the step 3.
struct FallingCell {
  static constexpr double Dt = 0.5, Old = 1.0, Before = 3.0, Alpha = 0.8;
  VelocityBox b{momentumShape(1, 1, 1, 0.0, [](ControlVars& c) {
    c.TimeStep = Dt;
    c.F181Option = 2;
  })};
  Model& m = b.m;
  FallingCell(int F74, const Form& form) {
    m.ctl.TransientScheme = F74;
    useForm(m, form);
    m.eq.VelocityRelax = Alpha, m.eq.VelocityRelaxInverse = 1.0 / Alpha;
    m.Czvel[1] = Before, m.Czvel_old[1] = Old;
    m.Cxvel[1] = m.Cxvel_old[1] = 0.0;
  }
};

TEST(SimpleVelocities, OneCellFallsByTheBackwardDifference) {
  const double fall = FallingCell::Old - 9.81 * FallingCell::Dt;  // the backward difference
  const double a = FallingCell::Alpha;
  struct Case {
    const char* name;
    int F74;
    Form form;
    double w;  // after one step
  };
  const Case cases[] = {
      // Transient terms before the neighbour sum: under-relaxed towards the fall.
      {"F 74 = 0, serial", 0, Serial, a * fall + (1.0 - a) * FallingCell::Before},
      {"F 74 = 0, parallel", 0, FourPieces, a * fall + (1.0 - a) * FallingCell::Before},
      // After the relaxation: the time derivative alone decides, no relaxation.
      {"F 74 = 1, serial", 1, Serial, fall},
      // The parallel form always adds them before the neighbour sum.
      {"F 74 = 1, parallel", 1, FourPieces, a * fall + (1.0 - a) * FallingCell::Before},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FallingCell f(k.F74, k.form);
    ASSERT_EQ(SimpleVelocities(f.m, 1), 0) << f.b.box.log();
    EXPECT_NEAR(f.m.Czvel[1], k.w, 1e-12);
  }
  // Repeated inner iterations of one time step reach the fall in every form.
  for (const Form& form : {Serial, FourPieces}) {
    FallingCell f(0, form);
    for (int inner = 1; inner <= 12; ++inner) SimpleVelocities(f.m, inner);
    EXPECT_NEAR(f.m.Czvel[1], fall, 1e-5) << form.name;
  }
}

// ---- the serial and the parallel forms ----

// Two inner iterations (the second recomputes the face fluxes).
void twoSteps(Model& m) {
  ASSERT_EQ(SimpleVelocities(m, 1), 0);
  ASSERT_EQ(SimpleVelocities(m, 2), 0);
}

// Every field the step leaves: equal bit for bit (tolerance 0) or within
// the relative tolerance.
void expectSameResults(const Model& a, const Model& b, double tolerance) {
  const auto near = [tolerance](double x, double y) {
    return tolerance == 0.0 ? x == y : std::fabs(x - y) <= tolerance * (1.0 + std::fabs(x));
  };
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    ASSERT_TRUE(near(a.Cxvel[c], b.Cxvel[c])) << c << ": " << a.Cxvel[c] << " " << b.Cxvel[c];
    ASSERT_TRUE(near(a.Cyvel[c], b.Cyvel[c])) << c;
    ASSERT_TRUE(near(a.Czvel[c], b.Czvel[c])) << c;
    ASSERT_TRUE(near(a.CinvAp[c], b.CinvAp[c])) << c;
    if (!a.CinvAp2.null()) {
      ASSERT_TRUE(near(a.CinvAp2[c], b.CinvAp2[c])) << c;
    }
  }
  for (int s = 1; s <= a.grid.NoSurfaces; ++s) ASSERT_TRUE(near(a.Fflux[s], b.Fflux[s])) << s;
  for (int e = 1; e <= 3; ++e) EXPECT_TRUE(near(a.eq.MaxResidual[e], b.eq.MaxResidual[e])) << e;
}

TEST(SimpleVelocities, SerialAndParallelFormsAgree) {
  // One piece gives the serial form's bits; four pieces the same within
  // round-off (the residual sums are added up in another order).
  struct Case {
    const char* name;
    std::function<void(ControlVars&)> controls;
  };
  const Case cases[] = {
      {"transient, F 74 = 0", {}},
      {"limit of cells with few neighbours (F 382)", [](ControlVars& c) { c.F382Option = 1; }},
      {"theta weighting and two old levels", [](ControlVars& c) { c.F61Value = 0.4; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto serial = flowingChannel(k.controls);
    twoSteps(serial->m);
    for (const Form& form : {OnePiece, FourPieces}) {
      SCOPED_TRACE(form.name);
      auto parallel = flowingChannel(k.controls);
      useForm(parallel->m, form);
      twoSteps(parallel->m);
      expectSameResults(serial->m, parallel->m, form.pieces == 1 ? 0.0 : 1e-12);
    }
    // The step did change the flow.
    auto start = flowingChannel(k.controls);
    double change = 0.0;
    for (int c = 1; c <= start->m.grid.NoCells; ++c) change += std::fabs(serial->m.Cxvel[c] - start->m.Cxvel[c]);
    EXPECT_GT(change, 1e-3);
  }
}

TEST(SimpleVelocities, NestedSideListsEnterCapInBothForms) {
  // A bed cell lists the two upper cells of its west column, upstream, as
  // its west neighbours (F 137). The serial form adds their list
  // coefficients to Cap; so does the parallel form, and the two agree.
  const auto nested = [](Model& m) {
    test::makeNeighbourLists(m);
    int c = 0;
    for (int x = 1; x <= m.grid.NoCells && c == 0; ++x) {
      const test::CellPosition p = test::cellPosition(m, x);
      if (p.i == 2 && p.j == 1 && p.k == 0) c = x;
    }
    m.CnoWest[c] = 2;
    m.CwestList(c, 0) = m.Ccellt[m.Ccellw[c]];
    return c;
  };
  auto serial = flowingChannel();
  const int c = nested(serial->m);
  twoSteps(serial->m);
  auto parallel = flowingChannel();
  nested(parallel->m);
  useForm(parallel->m, FourPieces);
  twoSteps(parallel->m);
  expectSameResults(serial->m, parallel->m, 1e-12);
  const Model& m = parallel->m;
  const double listed = m.CawList(c, 0) + m.CawList(c, 1);
  EXPECT_GT(listed, 0.0);
  EXPECT_GE(m.eq.VelocityRelax / m.CinvAp[c], listed);
}

TEST(SimpleVelocities, WhereTheSerialAndParallelFormsDiffer) {
  // The forms differ on purpose in four points; each case shows one.
  //  1. Transient terms with F 74 != 0: after the relaxation (serial),
  //     before the neighbour sum (parallel): CinvAp differs.
  //  2. A slide run (F 236): the serial form takes block 1 with F 114 = 5
  //     (no vertical term in U on the tilted faces), the parallel form the
  //     F 114 given (0): U differs; F 114 is given back afterwards.
  //  3. Thin-bed averaging of CinvAp (F 327): only the parallel form.
  //  4. An unset residual reference: both end the computation with 1, the
  //     serial form's message names the equation.
  {
    SCOPED_TRACE("1. transient terms after the relaxation");
    auto serial = flowingChannel([](ControlVars& c) { c.TransientScheme = 1; });
    auto parallel = flowingChannel([](ControlVars& c) { c.TransientScheme = 1; });
    useForm(parallel->m, OnePiece);
    ASSERT_EQ(SimpleVelocities(serial->m, 1), 0);
    ASSERT_EQ(SimpleVelocities(parallel->m, 1), 0);
    // Serially Cap = S / α + a, in parallel (S + a) / α: CinvAp is larger serially.
    for (int c = 1; c <= serial->m.grid.NoCells; ++c) ASSERT_GT(serial->m.CinvAp[c], parallel->m.CinvAp[c]) << c;
  }
  {
    SCOPED_TRACE("2. the pressure gradient of a slide run");
    auto serial = flowingChannel([](ControlVars& c) { c.SlideMode = 1; });
    auto parallel = flowingChannel([](ControlVars& c) { c.SlideMode = 1; });
    useForm(parallel->m, OnePiece);
    twoSteps(serial->m);
    twoSteps(parallel->m);
    double differs = 0.0;
    for (int c = 1; c <= serial->m.grid.NoCells; ++c) differs += std::fabs(serial->m.Cxvel[c] - parallel->m.Cxvel[c]);
    EXPECT_GT(differs, 1e-6);
    EXPECT_EQ(serial->m.ctl.PressureGradientMode, 0);
  }
  {
    SCOPED_TRACE("3. thin-bed averaging of CinvAp");
    const auto thinBed = [](Model& m) {
      m.ctl.F327Option = 1;
      for (int c = 1; c <= m.grid.NoCells; ++c)
        if (m.Ccellb[c] == 0) m.Ckdist[c] = 0.005;  // 0.005 / sqrt(1 m2) < 0.01
    };
    auto serial = flowingChannel();
    auto parallel = flowingChannel();
    thinBed(serial->m);
    thinBed(parallel->m);
    useForm(parallel->m, FourPieces);
    twoSteps(serial->m);
    twoSteps(parallel->m);
    int columnsAveraged = 0, columnsVarying = 0;
    for (int c = 1; c <= serial->m.grid.NoCells; ++c) {
      if (serial->m.Ccellb[c] != 0) continue;
      const int top = c + 2;
      columnsAveraged += parallel->m.CinvAp[c] == parallel->m.CinvAp[top] && parallel->m.CinvAp[c] == parallel->m.CinvAp[c + 1];
      columnsVarying += serial->m.CinvAp[c] != serial->m.CinvAp[top];
    }
    EXPECT_EQ(columnsAveraged, 24);
    EXPECT_EQ(columnsVarying, 24);
  }
  {
    SCOPED_TRACE("4. an unset residual reference");
    struct Ending {
      Form form;
      const char* message;
    };
    for (const Ending& k : {Ending{Serial, "Error, residual not set for Equation no. 1\n"},
                            Ending{FourPieces, "Error residual not set\n"}}) {
      auto b = flowingChannel();
      useForm(b->m, k.form);
      b->m.eq.ResidualRef[1] = 0.0;
      EXPECT_EQ(test::exitCodeOf([&] { SimpleVelocities(b->m, 1); }), 1) << k.form.name;
      EXPECT_NE(b->box.log().find(k.message), std::string::npos) << k.form.name << "\n" << b->box.log();
    }
  }
}

TEST(SimpleVelocities, CentreCoefficientOutOfRangeEndsTheComputation) {
  // Still water without diffusion (turbulence model 6 with F 77 = 0 and
  // F 72 = 0): the neighbour coefficients are 0, and only the cells the
  // grid generator marked (F 96) get a centre coefficient. Cells 7 and 20
  // are not marked: the lowest of them, 7, ends the run with its stencil,
  // in either form.
  for (const Form& form : {Serial, FourPieces}) {
    SCOPED_TRACE(form.name);
    auto b = uniformChannel(form, 0.0, 100.0);
    Model& m = b->m;
    m.ctl.TurbulenceModel = 6, m.ctl.Diffusivity = m.ctl.Diffusivity2 = 0.0, m.ctl.MinGamma = 0.0;
    m.ctl.F96Option = 1;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cwallflag[c] = c == 7 || c == 20 ? 0 : 1;
    RhieChowFluxes(m, 1, m.grid.NoSurfaces);
    EXPECT_EQ(test::exitCodeOf([&] { SimpleVelocities(m, 1); }), 1);
    EXPECT_EQ(m.WarningText.get(), "Error, Cap(7) = 0.000000e+00\n");
    EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
    EXPECT_FALSE(m.regionFailure.failed());
    for (int c = 1; c < 7; ++c) EXPECT_NEAR(m.CinvAp[c], 1.0 / (1000.0 * m.Cvol[c] * 1.25), 1e-15) << c;
  }
}

TEST(SimpleVelocities, WithF69Value4OnlyUAndVAreSolved) {
  VelocityBox b(momentumShape(3, 2, 2));
  Model& m = b.m;
  m.ctl.F69Value4 = 1;
  test::setFlowField(m, 0.2, 0.1, 0.05, [](const Model& mm, int c) { return 10.0 * mm.Cxcenter[c]; }, 1e-3);
  m.eq.MaxResidual[3] = 42.0;
  ASSERT_EQ(SimpleVelocities(m, 1), 0);
  EXPECT_EQ(m.eq.MaxResidual[3], 42.0);
  EXPECT_EQ(m.eq.Equation, 2);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Czvel[c], 0.05);
}

TEST(SimpleVelocities, FirstStepUsesTheDriversFaceFluxes) {
  // Until a velocity step has solved an equation (after the control file
  // is read) the fluxes are the driver's; from then on each step computes
  // them anew first.
  VelocityBox b(momentumShape(3, 2, 2));
  Model& m = b.m;
  test::setFlowField(m, 0.3, 0.0, 0.0, [](const Model&, int) { return 0.0; }, 1e-3);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.25 * s;
  ASSERT_EQ(m.flow.VelocitiesSolved, 0);
  SimpleVelocities(m, 1);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_EQ(m.Fflux[s], 0.25 * s);
  EXPECT_EQ(m.flow.VelocitiesSolved, 1);
  SimpleVelocities(m, 2);
  int recomputed = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) recomputed += m.Fflux[s] != 0.25 * s;
  EXPECT_GT(recomputed, m.grid.NoSurfaces / 2);
}

TEST(SimpleVelocities, AccelerationsByK5) {
  // K 5 of U: 10, 11, 12 multigrid (with F 168 and its coarse levels), 1,
  // 2, 3 block correction, at every call, at the first inner iteration, or
  // only at the first inner iteration of the first outer one. Either
  // acceleration moves U before the point solver, so the step's velocities
  // differ from those of a step without acceleration exactly when one ran.
  struct Case {
    int K5, inner, iter;
    const char* called;  // nullptr: none
  };
  const Case cases[] = {
      {10, 2, 3, "AlgMGSolve"}, {11, 1, 3, "AlgMGSolve"}, {11, 2, 1, nullptr}, {12, 1, 1, "AlgMGSolve"},
      {12, 1, 2, nullptr},      {1, 2, 2, "BlockCorrection"}, {2, 1, 5, "BlockCorrection"}, {2, 2, 1, nullptr},
      {3, 1, 1, "BlockCorrection"}, {3, 2, 1, nullptr},   {0, 1, 1, nullptr},
  };
  auto step = [](int K5, int inner, int iter, int& result, std::string& log) {
    VelocityBox b(momentumShape(4, 3, 2, 0.0, [](ControlVars& c) { c.MgLevelsRequested = 1; }));
    Model& m = b.m;
    m.grid.blocks[1].active = 1;
    SetupMultigrid(m);
    m.ctl.MultigridEq[1] = K5, m.flow.Iter = iter;
    test::setFlowField(m, 0.1, 0.0, 0.0, [](const Model&, int) { return 0.0; }, 1e-3);
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.1 + 0.01 * std::sin(1.3 * c);
    result = SimpleVelocities(m, inner);
    log = b.box.log();
    return std::vector<double>(m.Cxvel.data(), m.Cxvel.data() + m.grid.NoCells + 1);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.K5) + " inner " + std::to_string(k.inner) + " iter " + std::to_string(k.iter));
    int result = 0, plainResult = 0;
    std::string log, plainLog;
    const std::vector<double> u = step(k.K5, k.inner, k.iter, result, log);
    const std::vector<double> plain = step(0, k.inner, k.iter, plainResult, plainLog);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.find("not available"), std::string::npos) << log;
    EXPECT_EQ(u != plain, k.called != nullptr) << "U moved by " << (k.called ? k.called : "nothing");
  }
}

}  // namespace
}  // namespace nivra
