// The two-dimensional drivers on a small channel with its depth-averaged
// layer: the layer cells paired with the water columns under them, the
// vertical flux of the hydrostatic pass from the gains of the cells, the
// stop on a centre coefficient that vanishes, the stops on divergence and
// lost water after an inner iteration, and the refusal of a grid without
// the layer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow.h"
#include "discretisation/discretisation.h"
#include "flow/drivers/drivers.h"
#include "flow/steps/steps.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// 3 x 2 columns of 3 cells, 1 m x 1 m in plan, 1.5 m of water over a flat
// bed, generated again with the layer (F 68 = 1): cells 1..18 are the
// columns, 19..24 the layer.
struct LayerChannel : test::BoxChannel {
  static constexpr int Columns = 6;

  explicit LayerChannel(std::function<void(ControlVars&)> controls = {})
      : BoxChannel(test::boxShape(3, 2, 3, 1.0, 1.0, 1.5, std::move(controls))) {
    m.ctl.Hydrostatic = 1;
    EXPECT_EQ(Unstructure(m), 1) << log();
    EXPECT_EQ(metric(m), 0) << log();
    rebuildColumnTables(m);
    refreshMeshView(m);
  }
  const Block& layer() const { return m.grid.blocks[m.grid.NoBlocks]; }
  // The computation range on the three-dimensional cells.
  void columnsRange() {
    m.grid.FirstCell = 1;
    m.grid.LastCell = layer().cellstart - 1;
    m.grid.FirstSurface = 1;
    m.grid.LastSurface = layer().surfstart - 1;
  }
  void layerRange() {
    m.grid.FirstCell = layer().cellstart;
    m.grid.LastCell = layer().cellend;
    m.grid.FirstSurface = layer().surfstart;
    m.grid.LastSurface = layer().surfend;
  }
};

TEST(DepthAveragedLayer, EachLayerCellStandsOverItsWaterColumn) {
  LayerChannel g;
  const Model& m = g.m;
  ASSERT_EQ(g.layer().skip, 1);
  EXPECT_EQ(layerColumnCount(m), LayerChannel::Columns);
  std::vector<int> layers;
  const int pairs = forEachLayerColumn(m, g.layer().cellstart, g.layer().cellend, [&](int d, int top) {
    layers.push_back(d);
    EXPECT_EQ(m.Ccellt[top], 0);
    EXPECT_NEAR(m.Cxcenter[d], m.Cxcenter[top], 1e-12);
    EXPECT_NEAR(m.Cycenter[d], m.Cycenter[top], 1e-12);
    double depth = 0.0;
    for (int c : cellsDown(m.mesh, top)) depth += 2.0 * m.Ckdist[c];
    EXPECT_NEAR(2.0 * m.Ckdist[d], depth, 1e-12) << "layer cell " << d;
  });
  EXPECT_EQ(pairs, LayerChannel::Columns);
  for (int k = 0; k < static_cast<int>(layers.size()); ++k) EXPECT_EQ(layers[k], g.layer().cellstart + k);
  // A layer counted short pairs no more cells than it has.
  EXPECT_EQ(forEachLayerColumn(m, g.layer().cellstart, g.layer().cellstart + 1, [](int, int) {}), 2);
}

// ---- vertical flux of the hydrostatic pass ----

// Every column gains 4, -1 and 2 kg/s through its side faces (bed cell,
// middle, top cell); the vertical faces start without flux and W at 0.
struct VerticalFluxCase {
  int variant;
  std::array<double, 2> faces;  // flux through the top face of the bed cell and of the middle cell
  std::array<double, 3> W;      // bed cell, middle, top cell
};

// Variant 4: the gains less the column's net gain 5 shared by height.
double balanced(const Model& m, int c, double gain, double H) { return gain - m.Ckdist[c] * 5.0 / H; }

class VerticalFlux : public ::testing::TestWithParam<int> {};

TEST_P(VerticalFlux, FromTheGainsOfTheCells) {
  LayerChannel g;
  Model& m = g.m;
  g.columnsRange();
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Czvel[c] = 0.0;
  const std::array<double, 3> gains = {4.0, -1.0, 2.0};
  const int bed = bottomCell(m, 2, 2);
  const int mid = m.Ccellt[bed], top = m.Ccellt[mid];
  ASSERT_GT(top, 0);
  ASSERT_EQ(m.Ccellt[top], 0);
  for (int c = 1; c <= m.grid.LastCell; ++c) {
    int k = 0;
    for ([[maybe_unused]] int x : cellsDown(m.mesh, m.Ccellb[c])) ++k;
    m.Csource[c] = gains[k];
  }
  const double A = m.Farea[m.Csurft[top]];
  const double H = m.Ckdist[bed] + m.Ckdist[mid] + m.Ckdist[top];
  const double b0 = balanced(m, bed, 4.0, H), b1 = balanced(m, mid, -1.0, H), b2 = balanced(m, top, 2.0, H);
  const std::vector<VerticalFluxCase> cases = {
      // From the surface down: the faces carry the gains of the cells above them.
      {0, {-1.0, -2.0}, {0.0005 * -1.0 / A, 0.0005 * -3.0 / A, 0.0005 * -2.0 / A}},
      // From the bed up: the faces carry the gains of the cells below them.
      {1, {4.0, 3.0}, {0.0005 * 4.0 / A, 0.0005 * 7.0 / A, 0.0005 * 3.0 / A}},
      // W of each cell from its own gain, faces from the mean W.
      {2, {500.0 * (-0.004 + 0.001), 500.0 * (0.001 - 0.002)}, {-0.004 / A, 0.001 / A, -0.002 / A}},
      // The same under-relaxed from rest: W a fifth of it, the faces a fifth of their W.
      {3, {100.0 * (-0.0008 + 0.0002), 100.0 * (0.0002 - 0.0004)}, {-0.0008 / A, 0.0002 / A, -0.0004 / A}},
      // From the surface down after the column is balanced.
      {4,
       {-(b2 + b1), -b2},
       {0.0005 * -(b2 + b1) / A, 0.0005 * (-(b2 + b1) - b2) / A, 0.0005 * -b2 / A}},
      // Any other variant leaves the column alone.
      {7, {0.0, 0.0}, {0.0, 0.0, 0.0}},
  };
  const VerticalFluxCase& want = cases[GetParam()];
  verticalFluxFromLateralDefects(m, want.variant);
  EXPECT_NEAR(m.Fflux[m.Csurft[bed]], want.faces[0], 1e-12);
  EXPECT_NEAR(m.Fflux[m.Csurft[mid]], want.faces[1], 1e-12);
  EXPECT_EQ(m.Fflux[m.Csurft[top]], 0.0);  // no water through the surface
  EXPECT_EQ(m.Fflux[m.Csurfb[bed]], 0.0);  // nor through the bed
  EXPECT_NEAR(m.Czvel[bed], want.W[0], 1e-12);
  EXPECT_NEAR(m.Czvel[mid], want.W[1], 1e-12);
  EXPECT_NEAR(m.Czvel[top], want.W[2], 1e-12);
  if (want.variant == 0 || want.variant == 1 || want.variant == 4) {
    // Continuity: every cell but the last of the walk keeps what it gains
    // moving on; after the balance of variant 4 every cell does.
    auto kept = [&](int c) { return m.Csource[c] + m.Fflux[m.Csurfb[c]] - m.Fflux[m.Csurft[c]]; };
    if (want.variant != 1) {
      EXPECT_NEAR(kept(top), 0.0, 1e-12);
    }
    EXPECT_NEAR(kept(mid), 0.0, 1e-12);
    if (want.variant != 0) {
      EXPECT_NEAR(kept(bed), 0.0, 1e-12);
    }
  }
  if (want.variant == 4) {
    EXPECT_NEAR(m.Csource[bed], b0, 1e-12);
    EXPECT_NEAR(b0 + b1 + b2, 0.0, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(F69Value4, VerticalFlux, ::testing::Range(0, 6));

TEST(DepthAveragedLayer, LateralDefectIsTheWaterTheSideFacesBringIn) {
  LayerChannel g;
  Model& m = g.m;
  g.columnsRange();
  const MeshView& v = m.mesh;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 0.0;
  const int c = bottomCell(m, 3, 2);
  m.Fflux[v.surf[MeshView::West][c]] = 10.0;  // in
  m.Fflux[v.surf[MeshView::East][c]] = 7.0;   // out
  m.Fflux[v.surf[MeshView::South][c]] = 1.0;  // in
  m.Fflux[v.surf[MeshView::North][c]] = -2.0; // in from the north
  lateralDefects(m);
  EXPECT_DOUBLE_EQ(m.Csource[c], 10.0 - 7.0 + 1.0 + 2.0);
}

// ---- the stop on a vanishing centre coefficient ----

TEST(DepthAveragedVelocity, CentreCoefficientOfNothingStopsTheRunWithoutSolving) {
  // Still water, no face coefficients, walls without friction (an F 15
  // without a law): nothing holds the U equation of the first layer cell.
  LayerChannel g;
  Model& m = g.m;
  g.layerRange();
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
    m.Cae[c] = m.Caw[c] = m.Can[c] = m.Cas[c] = m.Cat[c] = m.Cab[c] = 0.0;
    m.Cyvel[c] = 0.25;  // V is never solved: it keeps this
  }
  m.ctl.WallLawMode = 3;
  m.eq.VelocityRelax = 0.8;
  m.eq.VelocityRelaxInverse = 1.25;
  m.eq.Equation = 1;
  const int first = g.layer().cellstart;
  EXPECT_NO_THROW(SolveVelocities2D(m, 2));
  EXPECT_EQ(m.flags.ErrorBreak, 1);
  EXPECT_EQ(m.WarningText.get().rfind("Error, Cap(" + std::to_string(first) + ") = ", 0), 0u) << m.WarningText.get();
  const std::string log = g.log();
  EXPECT_NE(log.find("Error 4, Cap(" + std::to_string(first) + ") = "), std::string::npos) << log;
  EXPECT_NE(log.find("Velocities: "), std::string::npos) << log;
  EXPECT_NE(log.find("Volume = "), std::string::npos) << log;
  EXPECT_NE(log.find("Neighbour indexes: 0 0 " + std::to_string(first + 1)), std::string::npos) << log;
  EXPECT_NE(log.find("Bed level: 0.000000e+00"), std::string::npos) << log;
  EXPECT_NE(log.find("Water level: 1.500000e+00"), std::string::npos) << log;
  for (int c = first; c <= g.layer().cellend; ++c) EXPECT_EQ(m.Cyvel[c], 0.25);
}

// ---- the density gradient of a temperature layering ----

// Water warmer to the north (j) and towards the surface: V feels the
// lateral difference of the density integrated from the surface down.
struct LayeredWater : LayerChannel {
  LayeredWater() : LayerChannel([](ControlVars& c) { c.NoComponents = 1; }) {
    m.ctl.TemperatureComponent = 1;
    m.ctl.WallLawMode = 3;
    m.eq.VelocityRelax = 0.8;
    m.eq.VelocityRelaxInverse = 1.25;
    for (int e = 1; e <= 6; ++e) m.eq.ResidualRef[e] = 1.0;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      m.Cquality(0, c) = 4.0 + 6.0 * m.Cycenter[c] + 2.0 * m.Czcenter[c];
  }
  // Csource of V after the step in still water with face coefficients of 1,
  // without and with the density term: the term.
  std::vector<double> densityTerm(int mode) {
    std::vector<double> without(m.grid.NoCells + 1), with(m.grid.NoCells + 1);
    for (double factor : {0.0, 1.0}) {
      m.ctl.StratificationFactor = factor;
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
        m.Cae[c] = m.Caw[c] = m.Can[c] = m.Cas[c] = m.Cat[c] = m.Cab[c] = 1.0;
      }
      m.eq.Equation = 1;
      EXPECT_EQ(SolveVelocities2D(m, mode), 0);
      EXPECT_EQ(m.flags.ErrorBreak, 0);
      for (int c = 1; c <= m.grid.NoCells; ++c) (factor == 0.0 ? without : with)[c] = m.Csource[c];
    }
    for (int c = 1; c <= m.grid.NoCells; ++c) with[c] -= without[c];
    return with;
  }
};

// The term of V in the cells of the column of top cell `top`, from the
// surface down: S of a side = rho kdist of the side's neighbour of the cell
// and of the cell above; Gy grows by the one-sided or central difference.
std::vector<double> expectedColumnTerms(const Model& m, int top) {
  const MeshView& v = m.mesh;
  auto rho = [&](int c) { return 0.001 * waterDensity(m.Cquality(0, c)); };
  auto S = [&](const int* side, int c, int above) {
    const int n = side ? side[c] : c;
    double s = rho(n) * m.Ckdist[n];
    if (above > 0) {
      const int a = side ? side[above] : above;
      if (a > 0) s += rho(a) * m.Ckdist[a];
    }
    return s;
  };
  const int *south = v.nbr[MeshView::South], *north = v.nbr[MeshView::North];
  std::vector<double> terms;
  double Gy = 0.0;
  int above = 0;
  for (int c : cellsDown(v, top)) {
    if (south[c] > 0 && north[c] > 0) Gy += 0.5 * (S(north, c, above) - S(south, c, above));
    else if (south[c] > 0) Gy += S(nullptr, c, above) - S(south, c, above);
    else if (north[c] > 0) Gy += S(north, c, above) - S(nullptr, c, above);
    const double Ay = m.Fareay[v.surf[MeshView::South][c]] + m.Fareay[v.surf[MeshView::North][c]];
    terms.push_back(-4905.0 * Ay * Gy);  // no gradient along x: Gx = 0
    above = c;
  }
  return terms;
}

TEST(DepthAveragedVelocity, DensityGradientOfATemperatureLayering) {
  LayeredWater g;
  Model& m = g.m;
  g.columnsRange();
  const std::vector<double> columns = g.densityTerm(3);
  g.layerRange();
  const std::vector<double> layer = g.densityTerm(2);
  int checked = 0;
  forEachLayerColumn(m, g.layer().cellstart, g.layer().cellend, [&](int d, int top) {
    const std::vector<double> want = expectedColumnTerms(m, top);
    double sum = 0.0;
    int k = 0;
    for (int c : cellsDown(m.mesh, top)) {
      EXPECT_NEAR(columns[c], want[k], 1e-9 * (1.0 + std::fabs(want[k]))) << "cell " << c;
      sum += want[k];
      ++k;
    }
    EXPECT_NE(sum, 0.0);
    EXPECT_NEAR(layer[d], sum, 1e-9 * (1.0 + std::fabs(sum))) << "layer cell " << d;
    ++checked;
  });
  EXPECT_EQ(checked, LayerChannel::Columns);
}

// ---- a grid without the layer ----

TEST(DepthAveragedDrivers, GridWithoutTheLayerIsRefusedWithoutEndingTheProcess) {
  for (auto driver : {MbFlow2D, MbFlow2DHystat}) {
    test::BoxChannel g(test::boxShape(3, 2, 3, 1.0, 1.0, 1.5));
    Model& m = g.m;
    m.flags.WaterFlowActive = 1;
    EXPECT_NO_THROW(driver(m));
    EXPECT_EQ(m.flags.ErrorBreak, 1);
    EXPECT_EQ(m.flags.WaterFlowActive, 0);
    EXPECT_EQ(m.WarningText.get(), " Error: no depth-averaged layer in the grid ");
    EXPECT_NE(g.log().find("the grid holds no depth-averaged layer"), std::string::npos) << g.log();
  }
}

// ---- the stops after an inner iteration ----

// A residual above F 301 stops the drivers as a divergence, a continuity
// defect above 1e-6 of its reference as a continuity error: each is noted
// for the terminal with its own line, the one it leaves in the log. A pass
// within both limits goes on.
TEST(DepthAveragedDrivers, EachStopIsToldWithItsOwnLine) {
  struct Stop {
    const char* name;
    double residual, defect;  // the largest residual; the continuity defect (l/s) of a reference of 1000
    const char* line;         // the stop's line in "boogie" and the run's failure; nullptr: goes on
  } stops[] = {
      {"residual above F 301", 2e10, 0.0, "Solution diverged"},
      {"continuity", 0.01, -2.5, "Error in continuity"},
      {"both within their limits", 0.01, 5e-4, nullptr},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    LayerChannel g;
    Model& m = g.m;
    m.flags.WaterFlowActive = 1;
    m.eq.MaxResidual.fill(0.001);
    m.eq.MaxResidual[2] = s.residual;
    m.eq.ResidualRef[4] = 1000.0;
    m.eq.ContinuityDefect = s.defect;
    double resMax = 0.0;
    EXPECT_EQ(depthAveragedInnerCheck(m, 1, resMax), s.line == nullptr);
    EXPECT_DOUBLE_EQ(resMax, s.residual);
    const bool stopped = s.line != nullptr;
    EXPECT_EQ(m.flags.ErrorBreak.load(), stopped ? 1 : 0);
    EXPECT_EQ(m.flags.WaterFlowActive.load(), stopped ? 0 : 1);
    EXPECT_EQ(m.flags.FlowFailed.load(), stopped ? 1 : 0);
    EXPECT_EQ(m.FlowFailure.get(), stopped ? s.line : "");
    if (stopped) {
      EXPECT_EQ(m.WarningText.get(), std::string(s.line) + "  ");
      EXPECT_TRUE(g.log().ends_with(std::string(s.line) + "\n")) << g.log();
    }
  }
}

}  // namespace
}  // namespace nivra
