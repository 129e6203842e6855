// The k-epsilon step on the generated channel, in its two forms: the
// stand-alone step of the drivers built from steps and WaterSolve's own k
// and epsilon. A flowing channel keeps k and epsilon positive; a k that
// decays below MinKinEnergy ends at it; the k equation of one cell of still
// water is the sum of its terms worked out here; serial and parallel runs
// agree; the forms differ only where they should (relaxation factor, face
// coefficients of k, wall cells and floor of epsilon, acceleration and
// column solver); a foreign equation is refused, and G 50 element 10 makes
// the assembly serial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "discretisation/flowing_channel.h"
#include "flow/flow.h"
#include "grid/grid.h"
#include "model/openmp_team.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::flowingChannel;
using test::VelocityBox;

enum class Form { StandAlone, WaterSolve };
const char* nameOf(Form f) { return f == Form::StandAlone ? "stand-alone" : "WaterSolve"; }

void usePieces(Model& m, int pieces) {
  m.ctl.NoThreads = pieces;
  applyTeamSize(m);
}

// One k-epsilon step of the form: k, then epsilon.
int turbulenceStep(Model& m, Form f, int inner = 1) {
  if (f == Form::WaterSolve) {
    InnerIteration it;
    it.number = inner;
    return waterSolveSteps().turbulenceEquations(m, it);
  }
  const int k = SimpleTurbulence(m, 5);
  const int e = SimpleTurbulence(m, 6);
  return k < 0 ? k : e;
}

// The flowing channel with old values of k and epsilon for its time step;
// `controls` as the arrays are made.
std::unique_ptr<VelocityBox> turbulentChannel(int pieces, const std::function<void(ControlVars&)>& controls = {}) {
  auto b = flowingChannel(controls);
  Model& m = b->m;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Ckinen_old[c] = 0.9 * m.Ckinen[c];
    m.Cepsilon_old[c] = 1.1 * m.Cepsilon[c];
  }
  usePieces(m, pieces);
  return b;
}

// Still water in a 6 x 4 channel of 4 cells a column, uniform k and
// epsilon, a transient run of 20 s steps, slip walls.
std::unique_ptr<VelocityBox> stillWater(double k, double eps) {
  auto b = std::make_unique<VelocityBox>(test::momentumShape(6, 4, 4, 0.0, [](ControlVars& c) { c.TimeStep = 20.0; }));
  Model& m = b->m;
  m.ctl.OpenMPSwitch[8] = 1;  // one serial solve in every form
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
    m.Cxvel_old[c] = m.Cyvel_old[c] = m.Czvel_old[c] = 0.0;
    m.Ckinen[c] = m.Ckinen_old[c] = k;
    m.Cepsilon[c] = m.Cepsilon_old[c] = eps;
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  return b;
}

// Largest relative difference of k, epsilon, eddy viscosity and residuals.
double largestDifference(const Model& a, const Model& b) {
  double d = 0.0;
  const auto rel = [&d](double x, double y) { d = std::max(d, std::fabs(x - y) / (1e-30 + std::fabs(x))); };
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    rel(a.Ckinen[c], b.Ckinen[c]), rel(a.Cepsilon[c], b.Cepsilon[c]), rel(a.Cgamma[c], b.Cgamma[c]);
  }
  rel(a.eq.MaxResidual[5], b.eq.MaxResidual[5]), rel(a.eq.MaxResidual[6], b.eq.MaxResidual[6]);
  return d;
}

// The first cell with neighbours on all six sides.
int interiorCell(const Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (test::interiorCell(m, c)) return c;
  return 0;
}

TEST(TurbulenceStep, AFlowingChannelKeepsKAndEpsilonPositive) {
  for (Form f : {Form::StandAlone, Form::WaterSolve}) {
    for (int pieces : {0, 4}) {
      SCOPED_TRACE(std::string(nameOf(f)) + ", pieces " + std::to_string(pieces));
      auto b = turbulentChannel(pieces);
      Model& m = b->m;
      for (int n = 1; n <= 10; ++n) ASSERT_EQ(turbulenceStep(m, f, n), 0) << b->box.log();
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        EXPECT_GT(m.Ckinen[c], 0.0) << c;
        EXPECT_GT(m.Cepsilon[c], 0.0) << c;
        EXPECT_TRUE(std::isfinite(m.Ckinen[c]) && std::isfinite(m.Cepsilon[c])) << c;
      }
      for (int e : {5, 6}) EXPECT_TRUE(m.eq.MaxResidual[e] > 0.0 && std::isfinite(m.eq.MaxResidual[e])) << e;
    }
  }
}

// Still water with a strong dissipation and rough walls: no production
// anywhere, every k decays in the step. With MinKinEnergy above all the
// values the solve gives, every cell ends at MinKinEnergy exactly.
TEST(TurbulenceStep, AKDrivenBelowMinKinEnergyEndsAtIt) {
  const double k0 = 1e-3;
  for (Form f : {Form::StandAlone, Form::WaterSolve}) {
    SCOPED_TRACE(nameOf(f));
    auto free = stillWater(k0, 1.0);
    free->m.ctl.WallLawMode = 0;
    ASSERT_EQ(turbulenceStep(free->m, f), 0);
    for (int c = 1; c <= free->m.grid.NoCells; ++c) {  // decayed everywhere
      EXPECT_GT(free->m.Ckinen[c], 0.0) << c;
      EXPECT_LT(free->m.Ckinen[c], 0.9 * k0) << c;
    }
    auto floored = stillWater(k0, 1.0);
    floored->m.ctl.WallLawMode = 0;
    floored->m.ctl.MinKinEnergy = 0.9 * k0;
    ASSERT_EQ(turbulenceStep(floored->m, f), 0);
    for (int c = 1; c <= floored->m.grid.NoCells; ++c) EXPECT_EQ(floored->m.Ckinen[c], 0.9 * k0) << c;
  }
}

// The k equation of a cell of still water with all six neighbours: no
// production, the dissipation rho eps / k Vol, the time derivative
// rho Vol / dt, pure diffusion through the faces (lateral faces h x 1 m at
// 1 m, bed and top faces 1 m2 at h, eddy viscosity 90 k^2 / eps), then
// under-relaxation with the K 3 factor.
TEST(TurbulenceStep, TheKEquationOfOneCellIsTheSumOfItsTerms) {
  const double k = 2e-3, kOld = 1.5e-3, eps = 1e-4, dt = 20.0;
  for (int pieces : {0, 4}) {
    for (double alpha : {0.6, 1.0}) {
      SCOPED_TRACE("pieces " + std::to_string(pieces) + ", alpha " + std::to_string(alpha));
      auto b = stillWater(k, eps);
      Model& m = b->m;
      usePieces(m, pieces);
      for (int c = 1; c <= m.grid.NoCells; ++c) m.Ckinen_old[c] = kOld;
      m.ctl.RelaxCoeff[5] = alpha;
      const int c = interiorCell(m);
      ASSERT_GT(c, 0);
      ASSERT_EQ(SimpleTurbulence(m, 5), 0) << b->box.log();

      const double vol = m.Cvol[c], h = 2.0 * m.Ckdist[c];
      ASSERT_NEAR(vol, h, 1e-12);  // 1 m x 1 m in plan
      const double gamma = m.ctl.MinGamma + m.ctl.ArtEddyVisc + 90.0 * k * k / eps;
      EXPECT_NEAR(m.Cgamma[c], gamma, 1e-12 * gamma);
      const double neighbours = gamma * (4.0 * h / 1.0 + 2.0 * 1.0 / h);
      EXPECT_NEAR(m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c] + m.Cat[c] + m.Cab[c], neighbours, 1e-9 * neighbours);
      const double dissipation = 1000.0 * eps / k * vol, transient = 1000.0 * vol / dt;
      const double cap = (dissipation + transient + neighbours) / alpha;
      EXPECT_NEAR(m.Cap[c], cap, 1e-9 * cap);
      const double source = transient * kOld + (1.0 - alpha) * cap * k;
      EXPECT_NEAR(m.Csource[c], source, 1e-9 * source);
      // What the solve made of it: a k between the old values and zero.
      EXPECT_GT(m.Ckinen[c], 0.0);
      EXPECT_LT(m.Ckinen[c], k);
    }
  }
}

// A turbulence model whose sources add nothing to k and epsilon (F 24 = 2):
// what the equation solved before left in Cap and Csource (here the
// pressure correction's, made up) does not enter k or epsilon.
TEST(TurbulenceStep, TheEquationSolvedBeforeLeavesNothingBehind) {
  for (Form f : {Form::StandAlone, Form::WaterSolve}) {
    SCOPED_TRACE(nameOf(f));
    auto clean = turbulentChannel(0);
    auto used = turbulentChannel(0);
    for (Model* m : {&clean->m, &used->m}) m->ctl.TurbulenceModel = 2;
    for (int c = 1; c <= used->m.grid.NoCells; ++c) used->m.Cap[c] = 3e4 + c, used->m.Csource[c] = -250.0 * c;
    ASSERT_EQ(turbulenceStep(clean->m, f), 0);
    ASSERT_EQ(turbulenceStep(used->m, f), 0);
    EXPECT_EQ(largestDifference(clean->m, used->m), 0.0);
  }
}

TEST(TurbulenceStep, SerialAndPiecesAgree) {
  for (Form f : {Form::StandAlone, Form::WaterSolve}) {
    SCOPED_TRACE(nameOf(f));
    auto serial = turbulentChannel(0);
    ASSERT_EQ(turbulenceStep(serial->m, f), 0);
    auto one = turbulentChannel(1);
    ASSERT_EQ(turbulenceStep(one->m, f), 0);
    EXPECT_EQ(largestDifference(serial->m, one->m), 0.0);  // the serial bits
    auto four = turbulentChannel(4);
    ASSERT_EQ(turbulenceStep(four->m, f), 0);
    EXPECT_LE(largestDifference(serial->m, four->m), 1e-12);
    auto start = turbulentChannel(0);
    EXPECT_GT(largestDifference(start->m, serial->m), 1e-3);  // the step did change k and epsilon
  }
}

// With the K 3 factors equal to the working factors, and no wall cell
// holding an imposed epsilon (slip walls), WaterSolve's k and epsilon are
// the stand-alone step's to the bit; the working factors are what it uses.
TEST(TurbulenceStep, WaterSolveRelaxesWithTheWorkingFactors) {
  auto prepare = [](Model& m, double relaxK, double relaxEps) {
    m.ctl.WallLawMode = 1;
    m.eq.KinEnergyRelax = 0.55, m.eq.EpsilonRelax = 0.45;
    m.ctl.RelaxCoeff[5] = relaxK, m.ctl.RelaxCoeff[6] = relaxEps;
  };
  auto driver = turbulentChannel(0);
  prepare(driver->m, 0.8, 0.8);
  ASSERT_EQ(turbulenceStep(driver->m, Form::WaterSolve), 0);
  auto same = turbulentChannel(0);
  prepare(same->m, 0.55, 0.45);
  ASSERT_EQ(turbulenceStep(same->m, Form::StandAlone), 0);
  EXPECT_EQ(largestDifference(driver->m, same->m), 0.0);
  auto other = turbulentChannel(0);
  prepare(other->m, 0.8, 0.8);
  ASSERT_EQ(turbulenceStep(other->m, Form::StandAlone), 0);
  EXPECT_GT(largestDifference(driver->m, other->m), 1e-6);
}

// Water flows in through the west end of the channel (a boundary face with
// a flux into its cell). The power law lets the inflow carry k in through
// that face; the turbulence form of the face coefficients leaves a boundary
// face to the boundary conditions. The serial form always takes the power
// law; the parallel form of WaterSolve the turbulence form, the stand-alone
// step the power law unless G 50 element 1 asks for the turbulence form.
TEST(TurbulenceStep, KFaceCoefficientsOfTheParallelForms) {
  const double inflow = 100.0;  // kg/s
  struct Case {
    Form form;
    int pieces, faceSwitch;
    double expected;
  };
  const Case cases[] = {
      {Form::StandAlone, 0, 0, inflow}, {Form::WaterSolve, 0, 0, inflow},
      {Form::StandAlone, 4, 0, inflow}, {Form::WaterSolve, 4, 0, 0.0},
      {Form::StandAlone, 4, 1, 0.0},    {Form::WaterSolve, 4, 1, 0.0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(nameOf(t.form)) + ", pieces " + std::to_string(t.pieces) + ", G 50 #1 " +
                 std::to_string(t.faceSwitch));
    auto b = turbulentChannel(t.pieces);
    Model& m = b->m;
    m.ctl.OpenMPSwitch[0] = t.faceSwitch;
    int s = 0;
    for (int x = 1; x <= m.grid.NoSurfaces && s == 0; ++x)
      if (m.Fcell1[x] == 0 && m.Fcell2[x] > 0 && m.Ftype2[x] == MeshView::West) s = x;
    ASSERT_GT(s, 0);
    m.Fflux[s] = inflow;
    const int c = m.Fcell2[s];
    // k's coefficient of that side as the boundary conditions find it.
    double seen = -1.0;
    m.services.setBoundaryConditions = [&seen, c](Model& model) {
      if (model.eq.Equation == 5) seen = model.Caw[c];
      return setBoundaryConditions(model);
    };
    ASSERT_EQ(turbulenceStep(m, t.form), 0) << b->box.log();
    EXPECT_EQ(seen, t.expected);
  }
}

// Epsilon of slip walls and still water with no dissipation left: the
// equation has no source, epsilon solves to 0. WaterSolve keeps it at
// 1e-16; the stand-alone step leaves it as solved.
TEST(TurbulenceStep, WaterSolveKeepsEpsilonAboveItsFloor) {
  for (Form f : {Form::StandAlone, Form::WaterSolve}) {
    SCOPED_TRACE(nameOf(f));
    auto b = stillWater(1e-3, 0.0);
    Model& m = b->m;
    ASSERT_EQ(turbulenceStep(m, f), 0) << b->box.log();
    const double expected = f == Form::WaterSolve ? 1e-16 : 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Cepsilon[c], expected) << c;
  }
}

// Rough walls impose epsilon in the cells along them with a centre
// coefficient of 1e30 for each wall side. WaterSolve keeps that
// coefficient; the stand-alone step under-relaxes it like any other.
TEST(TurbulenceStep, WallCellsKeepTheirImposedEpsilonInWaterSolve) {
  const double alpha = 0.4;
  auto driver = turbulentChannel(0);
  auto alone = turbulentChannel(0);
  for (Model* m : {&driver->m, &alone->m}) {
    m->ctl.RelaxCoeff[5] = m->eq.KinEnergyRelax;
    m->ctl.RelaxCoeff[6] = m->eq.EpsilonRelax = alpha;
  }
  ASSERT_EQ(turbulenceStep(driver->m, Form::WaterSolve), 0);
  ASSERT_EQ(turbulenceStep(alone->m, Form::StandAlone), 0);
  int fixed = 0;
  for (int c = 1; c <= driver->m.grid.NoCells; ++c) {
    const double cap = driver->m.Cap[c];
    if (cap < 1e20) continue;
    ++fixed;
    const double walls = std::round(cap / 1e30);
    EXPECT_GE(walls, 1.0) << c;
    EXPECT_NEAR(cap / 1e30, walls, 1e-12 * walls) << c;
    EXPECT_NEAR(alone->m.Cap[c], cap / alpha, 1e-12 * cap / alpha) << c;
  }
  EXPECT_GT(fixed, 0);
}

// The accelerations and the column solver each form takes: the block
// correction (K 5 = 1) only in WaterSolve's k, the column solver
// (F 186 = 1) only in WaterSolve's epsilon; the other form solves as
// without them. The multigrid (K 5 = 10, on the coarse levels of F 168)
// acts on epsilon in both forms.
TEST(TurbulenceStep, AccelerationsAndColumnSolverOfTheForms) {
  struct Case {
    const char* name;
    Form form;
    std::function<void(ControlVars&)> set;
    bool changes;  // the result differs from the step without the setting
  };
  const auto blockCorrection = [](ControlVars& c) { c.MultigridEq[5] = 1; };
  const auto columnSolver = [](ControlVars& c) { c.F186Option = 1; };
  const auto multigrid = [](ControlVars& c) { c.MultigridEq[6] = 10, c.MgLevelsRequested = 1; };
  const Case cases[] = {
      {"block correction", Form::WaterSolve, blockCorrection, true},
      {"block correction", Form::StandAlone, blockCorrection, false},
      {"column solver", Form::WaterSolve, columnSolver, true},
      {"column solver", Form::StandAlone, columnSolver, false},
      {"multigrid", Form::WaterSolve, multigrid, true},
      {"multigrid", Form::StandAlone, multigrid, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(nameOf(t.form)) + ", " + t.name);
    auto plain = turbulentChannel(0);
    auto with = turbulentChannel(0, t.set);
    for (Model* m : {&plain->m, &with->m}) {
      m->grid.blocks[1].active = 1;  // the block takes part in the corrections
      if (m->ctl.MgLevelsRequested > 0) {
        ASSERT_EQ(SetupMultigrid(*m), 0);
      }
    }
    ASSERT_EQ(turbulenceStep(plain->m, t.form), 0);
    ASSERT_EQ(turbulenceStep(with->m, t.form), 0) << with->box.log();
    if (t.changes)
      EXPECT_GT(largestDifference(plain->m, with->m), 1e-9);
    else
      EXPECT_EQ(largestDifference(plain->m, with->m), 0.0);
  }
}

TEST(TurbulenceStep, AnEquationOtherThanKOrEpsilonIsRefused) {
  auto b = turbulentChannel(0);
  Model& m = b->m;
  m.eq.Equation = 3;
  const double k = m.Ckinen[1], cap = m.Cap[1];
  EXPECT_EQ(SimpleTurbulence(m, 7), -1);
  EXPECT_NE(b->box.log().find("SimpleTurbulence: equation 7 is neither k (5) nor epsilon (6)"), std::string::npos);
  EXPECT_EQ(m.eq.Equation, 3);
  EXPECT_EQ(m.Ckinen[1], k);
  EXPECT_EQ(m.Cap[1], cap);
}

// The residual monitors of the two assemblies say differently that the
// residual reference of k was never set: the serial one names the
// equation, the one of the pieces does not. With F 206 pieces only the
// value 0 of G 50 element 10 lets the assembly run in pieces.
TEST(TurbulenceStep, G50ElementTenMakesTheAssemblySerial) {
  struct Case {
    int pieces, element10;
    const char* message;
  };
  const Case cases[] = {
      {4, 0, "Error residual not set\n"},
      {4, 1, "Error, residual not set for Equation no. 5\n"},
      {4, 2, "Error, residual not set for Equation no. 5\n"},
      {0, 0, "Error, residual not set for Equation no. 5\n"},
  };
  for (Form f : {Form::StandAlone, Form::WaterSolve}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(std::string(nameOf(f)) + ", pieces " + std::to_string(t.pieces) + ", G 50 #10 " +
                   std::to_string(t.element10));
      auto b = turbulentChannel(t.pieces);
      Model& m = b->m;
      m.ctl.OpenMPSwitch[9] = t.element10;
      m.eq.ResidualRef[5] = 0.0;
      EXPECT_EQ(test::exitCodeOf([&] { turbulenceStep(m, f); }), 1);
      EXPECT_NE(b->box.log().find(t.message), std::string::npos) << b->box.log();
    }
  }
}

}  // namespace
}  // namespace nivra
