// Momentum sources and boundary terms: gravity and buoyancy against the
// weight of the water worked out here, the local relaxations, the drag
// terms, the limit of cells with few neighbours, and the order and
// conditions of the calls to the water-flow services.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "grid/grid.h"
#include "model/not_available.h"
#include "momentum_box.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

using test::momentumShape;

// The services of the water flow as doubles that record what was called.
struct ServiceLog {
  std::vector<std::string> calls;
  void install(Model& m) {
    m.services.setBoundaryConditions = [this](Model&) { return calls.push_back("setBoundaryConditions"), 0; };
    m.services.ReadVegdata = [this](Model&) { return calls.push_back("ReadVegdata"), 0; };
    m.services.WindDrag = [this](Model&, int e) { return calls.push_back("WindDrag " + std::to_string(e)), 0; };
  }
};

// The equation e of the whole grid with Cap and Csource at 0.
void startEquation(Model& m, int e) {
  ASSERT_TRUE(selectEquation(m, e));
  test::wholeRange(m);
  test::fillCentreAndSource(m, 0.0, 0.0);
}

TEST(GravitySources, WeightOfTheWaterInW) {
  // One column of four cells of 1, 2, 3 and 4 m3 from the bed up. F 181 =
  // 2: every cell carries its own weight; 1 and 3 share it with the cells
  // above and below (half a cell more at the bed, half a cell less at the
  // top); 3 also inside the column. The column's weight is kept whole.
  test::BoxChannel box(momentumShape(1, 1, 4));
  Model& m = box.m;
  for (int c = 1; c <= 4; ++c) m.Cvol[c] = c;
  struct Case {
    int option;
    double weight[4];  // N, bed cell first
  };
  const Case cases[] = {
      {2, {9810.0, 2 * 9810.0, 3 * 9810.0, 4 * 9810.0}},
      {1, {4905.0 * (1 + 2), 9810.0 * 2, 9810.0 * 3, 4905.0 * (4 + 3)}},
      {3, {4905.0 * (1 + 2), 2452.5 * (2 * 2 + 1 + 3), 2452.5 * (2 * 3 + 2 + 4), 4905.0 * (4 + 3)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.option);
    m.ctl.F181Option = k.option;
    startEquation(m, 3);
    gravitySources(m, 3, 1, m.grid.NoCells);
    double column = 0.0;
    for (int c = 1; c <= 4; ++c) {
      EXPECT_DOUBLE_EQ(m.Csource[c], -k.weight[c - 1]) << c;
      column += m.Csource[c];
    }
    EXPECT_DOUBLE_EQ(column, -9810.0 * 10.0);
    // U and V have no weight, whatever F 181 says.
    startEquation(m, 1);
    gravitySources(m, 1, 1, m.grid.NoCells);
    for (int c = 1; c <= 4; ++c) ASSERT_EQ(m.Csource[c], 0.0);
  }
}

TEST(GravitySources, SurfaceSlopeDrivesTheColumnsBelow) {
  // F 135: a horizontal water surface (n_x = n_y = 0) drives nothing; a
  // tilted top face drives every cell of its column by 9810 n_z n_x /
  // (n_x + n_y) per m3.
  test::BoxChannel box(momentumShape(3, 2, 3, 0.0, [](ControlVars& c) { c.GravitySourceOn = 1; }));
  Model& m = box.m;
  startEquation(m, 1);
  gravitySources(m, 1, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Csource[c], 0.0);
  int top = 0;
  for (int c = 1; c <= m.grid.NoCells && top == 0; ++c)
    if (m.Ccellt[c] == 0) top = c;
  const int s = m.Csurft[top];
  const double nx = 0.1, ny = 0.05, nz = std::sqrt(1.0 - nx * nx - ny * ny);
  m.Fvec_x[s] = nx, m.Fvec_y[s] = ny, m.Fvec_z[s] = nz;
  for (int e : {1, 2}) {
    startEquation(m, e);
    gravitySources(m, e, 1, m.grid.NoCells);
    const double g = 9810.0 * nz * (e == 1 ? nx : ny) / (nx + ny);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double expected = m.Cbedcell[c] == m.Cbedcell[top] ? g * m.Cvol[c] : 0.0;
      EXPECT_NEAR(m.Csource[c], expected, 1e-9) << e << " " << c;
    }
  }
}

TEST(MomentumSources, TemperatureBuoyancyOfW) {
  // F 75 = 12 deg C: water at the reference temperature has no buoyancy;
  // water at 4.03 deg C (densest) sinks most, warmer water rises.
  test::BoxChannel box(momentumShape(2, 1, 3, 0.0, [](ControlVars& c) {
    c.NoComponents = 1;
    c.TemperatureComponent = 1;
    c.F75Given = 1;
    c.F75Value = 12.0;
  }));
  Model& m = box.m;
  ServiceLog services;
  services.install(m);
  double* T = m.Cquality.row(0);
  for (int c = 1; c <= m.grid.NoCells; ++c) T[c] = 12.0;
  startEquation(m, 3);
  EXPECT_EQ(MomentumSourcesAndBCs(m), 0);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Csource[c], 0.0);
  const double temperatures[] = {4.029325, 0.0, 8.0, 12.0, 20.0, 25.0};
  for (int c = 1; c <= 6; ++c) T[c] = temperatures[c - 1];
  startEquation(m, 3);
  MomentumSourcesAndBCs(m);
  const auto rho = [](double t) { return 999.9726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(t - 4.029325), 1.894816)); };
  for (int c = 1; c <= 6; ++c) {
    EXPECT_NEAR(m.Csource[c], 9.81 * (rho(12.0) - rho(T[c])) * m.Cvol[c], 1e-9) << c;
    if (c > 1) {
      EXPECT_LT(m.Csource[1], m.Csource[c]);
    }
  }
  EXPECT_GT(m.Csource[5], 0.0);
}

TEST(MomentumSources, RotationSedimentAndMarkedCells) {
  test::BoxChannel box(momentumShape(2, 2, 2));
  Model& m = box.m;
  ServiceLog services;
  services.install(m);
  m.ctl.MomentumSourceGiven = 1, m.ctl.MomentumSourceCoeff = 0.5, m.ctl.F80Value2 = 0.2;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.3, m.Cyvel[c] = -0.4, m.Cconc(0, c) = 0.01;
  startEquation(m, 1);
  MomentumSourcesAndBCs(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double V = m.Cvol[c], a = 1000.0 * 0.5 * -0.4;
    EXPECT_NEAR(m.Csource[c], V * a, 1e-9);
    EXPECT_NEAR(m.Cap[c], 0.2 * std::sqrt(2.0 * m.Ckdist[c] * V) * std::fabs(a - 300.0), 1e-9);
  }
  // Suspended sediment makes the water heavier: SedDensity 9810 F 18 Vol C.
  m.ctl.MomentumSourceGiven = 0, m.ctl.SedDensityFactor = 0.5;
  startEquation(m, 3);
  MomentumSourcesAndBCs(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_NEAR(m.Csource[c], -2.65 * 9810.0 * 0.5 * m.Cvol[c] * 0.01, 1e-9);
  // F 96: cells the grid generator marked take 1000 Vol more in Cap.
  m.ctl.SedDensityFactor = 0.0, m.ctl.F96Option = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cwallflag[c] = c == 3 ? 1 : 0;
  startEquation(m, 2);
  MomentumSourcesAndBCs(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_EQ(m.Cap[c], c == 3 ? 1000.0 * m.Cvol[c] : 0.0);
}

TEST(MomentumSources, FlatBedCellsAreRelaxedByOneHalf) {
  // F 291 value 2 with two flagged bed cells side by side (their bed face
  // is half their column's plan area). Relaxing by one half doubles Cap
  // and adds ½ Cap φ. Option 3 relaxes each flagged cell and its lateral
  // neighbours, so each of the two is relaxed twice.
  test::BoxChannel box(momentumShape(4, 1, 1));
  Model& m = box.m;
  ServiceLog services;
  services.install(m);
  const int a = 2, b = 3;
  ASSERT_EQ(m.Ccelle[a], b);
  for (int c : {a, b}) m.Fareaz[m.Csurfb[c]] *= 0.5;
  struct Case {
    int option;
    int relaxations[5];  // cells 1..4
  };
  for (const Case k : {Case{1, {0, 0, 1, 1, 0}}, Case{2, {0, 0, 1, 1, 0}}, Case{3, {0, 1, 2, 2, 1}}}) {
    SCOPED_TRACE(k.option);
    m.ctl.F291Value2 = k.option;
    startEquation(m, 1);
    for (int c = 1; c <= 4; ++c) m.Cxvel[c] = 0.5 * c, m.Cap[c] = 10.0, m.Csource[c] = 1.0;
    MomentumSourcesAndBCs(m);
    for (int c = 1; c <= 4; ++c) {
      double cap = 10.0, source = 1.0;
      for (int r = 0; r < k.relaxations[c]; ++r) cap *= 2.0, source += 0.5 * cap * m.Cxvel[c];
      EXPECT_DOUBLE_EQ(m.Cap[c], cap) << c;
      EXPECT_DOUBLE_EQ(m.Csource[c], source) << c;
    }
  }
}

TEST(MomentumSources, DragZones) {
  // G 22 over the columns of the first row: C 1000 sqrt(plan area) times
  // the part of each cell inside the level band; below C = 0.7 also times
  // the horizontal speed; a band above the water adds nothing.
  test::BoxChannel box(momentumShape(3, 2, 2));  // cells of 0.5 m
  Model& m = box.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.6, m.Cyvel[c] = 0.8;
  const Block& blk = m.grid.blocks[1];
  struct Case {
    double zlow, zhigh, C;
    double overlapBed, overlapTop;  // m inside the band
    double factor;                  // speed factor
  };
  for (const Case k : {Case{0.25, 0.75, 0.7, 0.25, 0.25, 1.0}, Case{0.25, 0.75, 0.69, 0.25, 0.25, 1.0},
                       Case{0.1, 0.3, 2.0, 0.2, 0.0, 1.0}, Case{1.2, 3.0, 1.0, 0.0, 0.0, 1.0}}) {
    m.ctl.NoDragZones = 1;
    m.ctl.DragZone[1] = {blk.istart, blk.iend, blk.jstart, blk.jstart, k.zlow, k.zhigh, k.C};
    test::fillCentreAndSource(m, 0.0, 0.0);
    dragZoneSource(m);
    const double speed = 1.0;  // |(0.6, 0.8)|, so the factor below C = 0.7 changes nothing here
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const bool inZone = m.Cycenter[c] < 1.0;
      const double overlap = m.Ccellb[c] == 0 ? k.overlapBed : k.overlapTop;
      const double expected = inZone ? k.C * 1000.0 * 1.0 * overlap * speed : 0.0;
      EXPECT_NEAR(m.Cap[c], expected, 1e-6) << k.C << " " << c;  // the generated levels hold to about 1e-10 m
    }
  }
  // The speed factor: at 0.5 m/s C = 0.69 takes half of what C = 0.7 takes.
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.3, m.Cyvel[c] = 0.4;
  double cap[2];
  for (int n = 0; n < 2; ++n) {
    m.ctl.DragZone[1] = {blk.istart, blk.istart, blk.jstart, blk.jstart, 0.0, 1.0, n == 0 ? 0.7 : 0.69};
    test::fillCentreAndSource(m, 0.0, 0.0);
    dragZoneSource(m);
    cap[n] = m.Cap[1];
  }
  EXPECT_NEAR(cap[1], 0.69 / 0.7 * 0.5 * cap[0], 1e-9);
}

TEST(MomentumSources, ShallowColumnsDragOnTheirNeighbours) {
  // F 341: where the water at a face is shallow against the two bed cells
  // (r = mean depth / summed half heights below ½), both columns take
  // 1000 (1 - r²) |u.n| in Cap. East faces carry U, north faces V.
  test::BoxChannel box(momentumShape(3, 2, 1));
  Model& m = box.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 2.0, m.Cyvel[c] = 0.0;
  const int K = m.ctl.MaxK;
  const double depth = 0.2;  // cells of 1 m: half heights 0.5 + 0.5, r = 0.2
  for (size_t i = 0; i < m.Zgrid.extent(0); ++i)
    for (size_t j = 0; j < m.Zgrid.extent(1); ++j) m.Zgrid(i, j, K) = m.Zgrid(i, j, 1) + depth;
  test::fillCentreAndSource(m, 0.0, 0.0);
  ShallowInterfaceDrag(m);
  const double r = 0.2, per = 1000.0 * (1.0 - r * r) * 2.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int faces = (m.Ccelle[c] > 0) + (m.Ccellw[c] > 0);
    EXPECT_NEAR(m.Cap[c], faces * per, 1e-9) << c;
  }
  // Deep water (r = 1) drags nothing.
  for (size_t i = 0; i < m.Zgrid.extent(0); ++i)
    for (size_t j = 0; j < m.Zgrid.extent(1); ++j) m.Zgrid(i, j, K) = m.Zgrid(i, j, 1) + 1.0;
  test::fillCentreAndSource(m, 0.0, 0.0);
  ShallowInterfaceDrag(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cap[c], 0.0);
}

TEST(LimitCoeffFewNeighbours, RaisesOnlyCellsWithFewerThanThreeNeighbours) {
  // A 3 x 3 plan of one-cell columns: the corners have two lateral
  // neighbours, the edge cells three, the middle four.
  test::BoxChannel box(momentumShape(3, 3, 1));
  Model& m = box.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 10.0 * c;
  std::vector<double> before(m.Cap.data(), m.Cap.data() + m.grid.NoCells + 1);
  m.Ckdist[2] *= 2.0;  // an edge cell twice as high
  limitCoeffFewNeighbours(m, 1, m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const int n = (m.Ccelle[c] > 0) + (m.Ccellw[c] > 0) + (m.Ccelln[c] > 0) + (m.Ccells[c] > 0);
    if (n >= 3) {
      EXPECT_EQ(m.Cap[c], before[c]) << c;
      continue;
    }
    double expected = before[c];
    for (int X : {m.Ccelle[c], m.Ccellw[c], m.Ccells[c], m.Ccelln[c]})
      if (X > 0) expected = std::max(expected, m.Ckdist[c] * m.Cap[X] / m.Ckdist[X]);
    EXPECT_EQ(m.Cap[c], expected) << c;
  }
  // The corner with the smallest number took the larger Cap of a neighbour.
  EXPECT_GT(m.Cap[1], before[1]);
}

TEST(MomentumSourcesAndBCs, ServicesAreCalledByTheirSwitches) {
  test::BoxChannel box(momentumShape(2, 1, 1));
  Model& m = box.m;
  struct Case {
    const char* name;
    int equation, vegetation;
    double wind;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"U, nothing switched on", 1, 0, 0.0, {"setBoundaryConditions"}},
      {"U with vegetation and wind", 1, 2, 3.0, {"setBoundaryConditions", "ReadVegdata", "WindDrag 1"}},
      {"V with wind", 2, 0, 3.0, {"setBoundaryConditions", "WindDrag 2"}},
      {"W: no wind on W", 3, 1, 3.0, {"setBoundaryConditions", "ReadVegdata"}},
      {"a wind of 1e-10 m/s is none", 1, 0, 1e-10, {"setBoundaryConditions"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ServiceLog services;
    services.install(m);
    m.ctl.VegetationMode = k.vegetation, m.ctl.WindParams[0] = k.wind;
    startEquation(m, k.equation);
    m.flow.OmpTime[6] = 0.0;
    EXPECT_EQ(MomentumSourcesAndBCs(m), 0);
    EXPECT_EQ(services.calls, k.calls);
    EXPECT_GT(m.flow.OmpTime[6], 0.0);
  }
}

TEST(MomentumSourcesAndBCs, ServicesThisBuildLacksAreReported) {
  // Unwired services and missing steps say so in "boogie"; the terms after
  // them are still added and the first failure is the result.
  test::BoxChannel box(momentumShape(2, 1, 2, 0.0, [](ControlVars& c) { c.F181Option = 2; }));
  Model& m = box.m;
  m.services = unwiredServices();
  m.ctl.SecondNeighbourStencil[3] = 12;  // bounded deferred correction: nothing to correct at rest
  startEquation(m, 3);
  EXPECT_EQ(MomentumSourcesAndBCs(m), NotAvailable);
  for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_NEAR(m.Csource[c], -9810.0 * m.Cvol[c], 1e-9);
  const std::string log = box.log();
  EXPECT_NE(log.find("setBoundaryConditions: not available in this build"), std::string::npos) << log;
  EXPECT_EQ(log.find("TvdDeferredCorrection"), std::string::npos) << log;
}

TEST(MomentumSourcesAndBCs, TheProgramWiresTheBoundaryConditions) {
  // The real services: the boundary conditions of the water flow (no
  // discharge groups here, so they add nothing), the vegetation of
  // "vegdata" and the wind on the top cells.
  test::BoxChannel box(momentumShape(2, 1, 2, 0.0, [](ControlVars& c) { c.VegetationMode = 1; }));
  Model& m = box.m;
  m.services = realServices();
  m.ctl.WindParams = {2.0, 1.0, 0.0};
  box.dir.write("vegdata", "V 2 2 -10 -5 50 60 1 1 1 1\n");
  startEquation(m, 1);
  EXPECT_EQ(MomentumSourcesAndBCs(m), 0);
  const std::string log = box.log();
  EXPECT_EQ(log.find("not available"), std::string::npos) << log;
  EXPECT_EQ(m.flow.VegdataRead, 1);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    EXPECT_EQ(m.Cporosity[c], bottomCell(m, 2, 2) == columnBottom(m.mesh, c) ? 1.0 : 0.0) << c;
}

}  // namespace
}  // namespace nivra
