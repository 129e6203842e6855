// The bed-cell exchange of the suspended-sediment iterations: the material
// the bed can give, the imposed bed concentration (mode 1), the capped
// erosion flux (modes 2 and 3), the rounds of the drivers with a recording
// solver in place of the real one, the bed-slope transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bed_grid.h"
#include "model/model.h"
#include "sediment/sediment.h"

namespace nivra {
namespace {

constexpr double Dt = 10.0;

// A 3 x 3 plan of columns with two cells each over two bed layers of 0.5 m;
// `sizes` grain sizes of 1 mm and 0.5 mm falling at 0.1 and 0.05 m/s.
struct Bed : test::BedGrid {
  explicit Bed(int sizes, int layers = 2, int mode = 1, const std::function<void(Model&)>& more = {})
      : BedGrid(3, 3, 2, 1.0, [=](Model& mm) {
          mm.ctl.NoSizes = sizes;
          mm.ctl.NoLayers = layers;
          mm.ctl.TransientSediment = mode;
          mm.ctl.TimeStep = Dt;
          mm.ctl.SedDiameter[2] = 0.0005;
          mm.ctl.SedFallVelocity[2] = 0.05;
          if (more) more(mm);
        }) {
    m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
    if (!m.Bsolidfraction.null())
      for (int b = 1; b <= 9; ++b)
        for (int l = 0; l <= m.ctl.NoLayers; ++l) m.Bsolidfraction(l, b) = 0.5;
    if (sizes > 1)
      for (int b = 1; b <= 9; ++b) setFractions(b, {0.6, 0.4});
  }
};

// ---- what the bed can give and what the bottom cell gets ----

TEST(BedCellExchange, EdgeCases) {
  const int b = 5;  // the middle column
  {
    SCOPED_TRACE("mode 1, empty bed (M = 0): never below the no-erosion value");
    Bed g(1);
    g.m.BSedDistrib(1, 0, b) = 0.0;
    g.m.Bsizework1(1, b) = 3.0;  // inflow of the bed cell (kg/s x C)
    g.m.Bsizework2(1, b) = 200.0;
    g.m.Bconc(1, b) = 0.5;
    const double S = 3.0, Cdep = S / (0.1 * 1000.0 * 1.0 + 200.0);
    EXPECT_NEAR(availableBedMaterial(g.m, b, 1), 0.0, 0.0);
    EXPECT_DOUBLE_EQ(imposedBedConcentration(g.m, b, 1), S / 200.0);  // min(S/B2, cap) above Cdep
    g.m.Bconc(1, b) = 0.001;                                            // cap below Cdep
    EXPECT_DOUBLE_EQ(imposedBedConcentration(g.m, b, 1), Cdep);
    g.m.Bconc(1, b) = 0.0;  // a zero cap
    EXPECT_DOUBLE_EQ(imposedBedConcentration(g.m, b, 1), Cdep);
    EXPECT_GT(Cdep, 0.0);
  }
  {
    SCOPED_TRACE("mode 2, cohesion 5 Pa against 3 Pa and 6 Pa");
    Bed g(2, 2, 2, [](Model& mm) { mm.ctl.CohesionPerSize[1] = 5.0; });
    g.m.Bconc(1, b) = 0.01;
    g.setShear(b, 3.0);
    EXPECT_EQ(erosionFlux(g.m, b, 1), 0.0);
    g.setShear(b, 6.0);
    // cap: pickup 100 kg/s x f 0.6 x 0.01 below the supply 1000 x 0.6 x 0.5 x 0.5 / 10
    EXPECT_DOUBLE_EQ(erosionFlux(g.m, b, 1), 100.0 * 0.6 * 0.01);
  }
  {
    SCOPED_TRACE("erosion cap modes with the present concentration above the caps");
    struct Case {
      int mode;
      double Cc, want;  // want: the cap concentration
    };
    for (const Case k : {Case{0, 0.02, 0.6 * 0.01}, Case{1, 0.008, 0.008}, Case{2, 0.02, 0.01}, Case{2, 0.008, 0.008}}) {
      SCOPED_TRACE(k.mode);
      Bed g(2, 2, 2, [&](Model& mm) { mm.ctl.F304Option = k.mode; });
      g.m.Bconc(1, b) = 0.01;
      g.m.Cconc(1, g.cell(b, 1)) = k.Cc;
      EXPECT_DOUBLE_EQ(erosionFlux(g.m, b, 1), 100.0 * k.want);
    }
  }
  {
    SCOPED_TRACE("four layers: 5 % of the coarsest size in layer 2 shields the deeper layers at low shear");
    Bed g(2, 4);
    for (int l = 0; l <= 4; ++l)
      g.m.BSedDistrib(l, 0, b) = 0.1 * (l + 1), g.m.BSedDistrib(l, 1, b) = 0.3, g.m.BSedDistrib(l, 2, b) = 0.7;
    g.m.BSedDistrib(2, 1, b) = 0.05;
    const auto layer = [&](int l) { return 1000.0 * g.m.BSedDistrib(l, 0, b) * g.m.BSedDistrib(l, 2, b); };
    g.setShear(b, 0.5 * 485.595 * 0.001);
    EXPECT_DOUBLE_EQ(availableBedMaterial(g.m, b, 2), layer(1));
    g.setShear(b, 2.0 * 485.595 * 0.001);
    EXPECT_NEAR(availableBedMaterial(g.m, b, 2), layer(1) + layer(2) + layer(3) + layer(4), 1e-9);
  }
  {
    // At a corner the average weighs the own column 4, two side neighbours
    // 2 each, one diagonal 1; it never gives more than the own layer 1
    // holds: a corner thinner than its neighbours gives what it has.
    struct Case {
      const char* name;
      double cornerThickness;
      bool holdsLess;  // the corner holds less than the average
    };
    for (const Case k : {Case{"a thick corner gives the average", 2.0, false},
                         Case{"a thin corner gives what it holds", 0.01, true},
                         Case{"an empty corner gives nothing", 0.0, true}}) {
      SCOPED_TRACE(k.name);
      Bed g(2, 2, 1, [](Model& mm) { mm.ctl.F160Option = 1; });
      for (int q = 1; q <= 9; ++q) g.m.BSedDistrib(1, 0, q) = 0.1 * q;  // thickness tells the column
      const int corner = g.column(1, 1), e = g.column(2, 1), n = g.column(1, 2), ne = g.column(2, 2);
      g.m.BSedDistrib(1, 0, corner) = k.cornerThickness;
      const auto t = [&](int q) { return g.m.BSedDistrib(1, 0, q); };
      const double average = 1000.0 * 0.4 * (4 * t(corner) + 2 * t(e) + 2 * t(n) + t(ne)) / 9.0;
      const double own = 1000.0 * 0.4 * t(corner);
      EXPECT_EQ(own < average, k.holdsLess);
      EXPECT_NEAR(availableBedMaterial(g.m, corner, 2), std::min(average, own), 1e-12);
    }
  }
  {
    SCOPED_TRACE("mode 3: deposition beyond the mixing depth leaves nothing in reach");
    Bed g(2, 2, 3);
    const int c = g.cell(b, 1);
    g.m.Bconc(1, b) = 0.01;
    g.m.Cconc(1, c) = 0.004;
    std::array<double, 3> mass{};
    sumTopBedMass(g.m, b, mass.data(), 0.2 - 0.001);
    EXPECT_EQ(mass[1] + mass[2], 0.0);
    EXPECT_EQ(erosionFluxInReach(g.m, b, 1, mass[1], mass[1] / (mass[1] + mass[2] + 1e-30)), 0.0);
  }
}

// Mode 1 over a bed layer of 1 cm: the layer gives in one step of 10 s its
// material M = 1000 A f t (one size: 1000 A t) times F 26 over the step, so
// the bottom cell is held at (M F 26 / dt + S) / B2, which lies above the
// value of a bed that only takes sediment, S / (1000 w A + B2), and below
// the cap f Ceq.
TEST(BedCellExchange, AThinLayerGivesItsMaterialOverTheTimeStep) {
  const int b = 5;  // the middle column
  const double t = 0.01, F26 = 0.5, S = 3.0, B2 = 200.0, Ceq = 0.5, w = 0.1, A = 1.0;
  for (const int sizes : {1, 2}) {
    SCOPED_TRACE(sizes);
    Bed g(sizes);
    Model& m = g.m;
    ASSERT_EQ(m.ctl.TimeStep, 10.0);
    ASSERT_EQ(m.Barea[b], A);
    m.ctl.F26Value = F26;
    m.BSedDistrib(1, 0, b) = t;
    if (sizes == 1) m.BSedDistrib(1, 1, b) = 1.0;
    m.Bsizework1(1, b) = S;  // the inflow (no neighbour holds sediment)
    m.Bsizework2(1, b) = B2;
    m.Bconc(1, b) = Ceq;
    const double f = sizes == 1 ? 1.0 : 0.6;
    const double M = 1000.0 * A * (sizes == 1 ? 1.0 : f) * t;
    const double Cero = (M * F26 / 10.0 + S) / B2, Cdep = S / (1000.0 * w * A + B2), Ccap = f * Ceq;
    ASSERT_GT(Cero, 1.5 * Cdep);
    ASSERT_LT(Cero, 0.1 * Ccap);
    EXPECT_DOUBLE_EQ(availableBedMaterial(m, b, 1), M);
    EXPECT_DOUBLE_EQ(imposedBedConcentration(m, b, 1), Cero);
  }
}

TEST(BedCellExchange, TransferIteration) {
  struct Case {
    int mode, N;
    std::vector<int> due;  // iterations with a transfer
  };
  for (const Case& k : {Case{1, 1, {}}, Case{1, 5, {1}}, Case{3, 5, {2}}, Case{3, 1, {0}}, Case{2, 5, {}}}) {
    std::vector<int> got;
    for (int it = 0; it < k.N; ++it)
      if (bedSlopeTransferDue(k.mode, it, k.N, true, true)) got.push_back(it);
    EXPECT_EQ(got, k.due) << "mode " << k.mode << ", N " << k.N;
  }
  EXPECT_FALSE(bedSlopeTransferDue(1, 1, 5, false, true));  // a driver without mode 1
  EXPECT_FALSE(bedSlopeTransferDue(3, 2, 5, true, false));  // a driver without mode 3
}

// ---- the drivers with a solver that records ----

// Mode 1, one size, one column of three cells over an empty bed: the
// solver double does an exact solve of the column (Gauss-Seidel to
// convergence) and checks that the bed cell holds the value the previous
// round imposed. With a high equilibrium concentration the bed cell
// neither gives nor takes (what flows in flows out); with a low one the bed
// takes the deposition.
TEST(ConcentrationDrivers, OneColumnBedCellBalance) {
  for (const double cap : {0.1, 1e-7}) {
    SCOPED_TRACE(cap);
    test::BedGrid g(1, 1, 3, 1.0, [](Model& mm) {
      mm.ctl.TransientSediment = 1;
      mm.ctl.TimeStep = Dt;
      mm.ctl.ConcIterations = 4;
    });
    Model& m = g.m;
    const int bot = g.cell(1, 1), mid = g.cell(1, 2), top = g.cell(1, 3);
    const double a = 1000.0 * m.Cvol[bot] / Dt, mix = 50.0;  // transient and vertical mixing coefficients
    for (int c : {bot, mid, top}) m.Cat[c] = m.Ccellt[c] ? mix : 0.0, m.Cab[c] = m.Ccellb[c] ? mix : 0.0;
    for (int c : {bot, mid, top}) m.Cap[c] = a + m.Cat[c] + m.Cab[c], m.Csource[c] = a * 0.002;
    m.Csource[top] += 100.0 * 0.004;  // an inflow into the top cell
    m.Cap[top] += 100.0;
    m.BSedDistrib(1, 0, 1) = 0.0;  // nothing to erode
    m.Bsizework1(1, 1) = m.Csource[bot];
    m.Bsizework2(1, 1) = a + mix;
    m.Bconc(1, 1) = cap;
    int solves = 0;
    ConcentrationSolvers exact;
    exact.oneSize = [&](Model& mm) {
      if (solves++ > 0) {
        EXPECT_EQ(mm.Cap[bot], 1e30);
        EXPECT_DOUBLE_EQ(mm.Csource[bot] / mm.Cap[bot], mm.Cf[bot]);
      }
      EXPECT_EQ(mm.Cf, mm.Cconc.row(1));
      for (int sweep = 0; sweep < 400; ++sweep)
        for (int c : {bot, mid, top})
          mm.Cf[c] = (mm.Cat[c] * mm.Cf[mm.Ccellt[c]] + mm.Cab[c] * mm.Cf[mm.Ccellb[c]] + mm.Csource[c]) / mm.Cap[c];
    };
    ASSERT_EQ(sedimentIterTSCOneSizeWith(m, exact), 0);
    EXPECT_EQ(solves, 4);
    const double Cb = m.Cconc(1, bot);
    const double in = mix * m.Cconc(1, mid) + m.Bsizework1(1, 1);
    const double out = m.Bsizework2(1, 1) + (cap > 0.01 ? 0.0 : 0.1 * 1000.0 * 1.0);  // + deposition
    EXPECT_NEAR(Cb * out, in, 1e-12 * in);
    EXPECT_GT(Cb, 0.0);
    EXPECT_EQ(m.WarningText.get(), "Iter, 3   ");
  }
}

// Mode 3: the second round sees the deposit of the first (deeper than the
// mixing depth) and gives no erosion; a solver's -1e-12 is clipped to 0.
TEST(ConcentrationDrivers, FractionsRoundsAndClipping) {
  Bed g(2, 3, 3, [](Model& mm) { mm.ctl.ConcIterations = 2; });
  Model& m = g.m;
  const int b = 5, c = g.cell(b, 1);
  for (int k = 1; k <= 9; ++k) m.Bnolayers[k] = 1;
  for (int s = 1; s <= 2; ++s) m.Bconc(s, b) = 0.01, m.Bsizework1(s, b) = 7.0;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) m.Zgrid(i, j, 1) = 1.0, m.BedIJ(3, i, j) = 0.0;
  std::vector<double> bedSource;
  ConcentrationSolvers rec;
  rec.perSize = [&](Model& mm, int s) {
    EXPECT_EQ(mm.Cf, mm.Cconc.row(s));
    if (s == 1) bedSource.push_back(mm.Csource_size(1, c));
    for (int k = 1; k <= 18; ++k) mm.Cf[k] = s == 1 ? 0.5 : -1e-12;  // heavy deposition of size 1
  };
  ASSERT_EQ(sedimentIterFractionsWith(m, rec), 0);
  ASSERT_EQ(bedSource.size(), 2u);
  EXPECT_GT(bedSource[0], 7.0);  // first round: erosion of the mixing depth
  EXPECT_EQ(bedSource[1], 7.0);  // second: the deposit is beyond reach
  EXPECT_GT(m.Bedmove[b], 0.001);
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(m.Cconc(2, k), 0.0);
  EXPECT_EQ(m.Bsizework3(1, b), 0.0);
  EXPECT_DOUBLE_EQ(m.sed.SedBedChangeMass, m.sed.IterBedChangeMass);
}

// Mode 3 over the bare non-erodible bed (the grid's bed on that level at
// every corner) with 1 mm of sand that earlier steps laid in the stack:
// where the grid moves with the bed its levels hold no sediment there and
// the water takes none; on a fixed grid (F 255 2, F 68 2, any F 255 that
// moves no grid point) the grid's levels never rose with the sand and the
// stack is the bed, so the water takes the mixing depth's sand from it:
// A x 1000 x packing x D x fraction over the time step.
TEST(ConcentrationDrivers, OnAFixedGridTheWaterReachesTheSandTheStackHolds) {
  struct Row {
    int f255, f68;
    bool reaches;
  };
  for (const Row row : {Row{0, 0, false}, Row{1, 0, false}, Row{4, 0, false}, Row{2, 0, true}, Row{0, 2, true},
                        Row{5, 0, true}}) {
    SCOPED_TRACE("F 255 " + std::to_string(row.f255) + ", F 68 " + std::to_string(row.f68));
    Bed g(2, 3, 3, [&](Model& mm) {
      mm.ctl.ConcIterations = 1;
      mm.ctl.F255Option = row.f255;
      mm.ctl.Hydrostatic = row.f68;
    });
    Model& m = g.m;
    const int b = 5, c = g.cell(b, 1);
    constexpr double Laid = 0.001, D = 0.001;  // m: the sand in the stack, the mixing depth (the largest grain)
    for (int k = 1; k <= 9; ++k) m.Bnolayers[k] = 1, m.BSedDistrib(1, 0, k) = Laid, m.BSedDistrib(0, 0, k) = 0.0;
    for (int s = 1; s <= 2; ++s) m.Bconc(s, b) = 0.01, m.Bsizework1(s, b) = 7.0;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) m.Zgrid(i, j, 1) = 1.0, m.BedIJ(3, i, j) = 1.0;
    double bedSource = 0.0;
    ConcentrationSolvers rec;
    rec.perSize = [&](Model& mm, int s) {
      if (s == 1) bedSource = mm.Csource_size(1, c);
      for (int k = 1; k <= 18; ++k) mm.Cf[k] = 0.0;  // clear water: nothing settles
    };
    ASSERT_EQ(sedimentIterFractionsWith(m, rec), 0);
    const double taken = row.reaches ? m.Barea[b] * 1000.0 * 0.5 * D * 0.6 / Dt : 0.0;
    EXPECT_NEAR(bedSource - 7.0, taken, 1e-12);
    EXPECT_NEAR(m.Bsizework3(1, b), taken, 1e-12);
  }
}

// Mode 2: the last round leaves the erosion flux of the bed cell in
// Bsizework1, the rounds before add it to the saved source.
TEST(ConcentrationDrivers, ErosionSourcesOfModeTwo) {
  Bed g(2, 2, 2, [](Model& mm) { mm.ctl.ConcIterations = 3; });
  Model& m = g.m;
  const int b = 5, c = g.cell(b, 1);
  for (int s = 1; s <= 2; ++s) m.Bconc(s, b) = 0.01, m.Bsizework1(s, b) = 2.0;
  std::vector<double> src;
  ConcentrationSolvers rec;
  rec.perSize = [&](Model& mm, int s) {
    if (s == 1) src.push_back(mm.Csource_size(1, c));
  };
  ASSERT_EQ(bedConcIterWith(m, rec), 0);
  const double E = 100.0 * 0.6 * 0.01;
  EXPECT_EQ(src, (std::vector<double>{2.0 + E, 2.0 + E, 2.0 + E}));
  EXPECT_DOUBLE_EQ(m.Bsizework1(1, b), E);
  EXPECT_EQ(m.WarningText.get(), " Sediment iter 2         ");
}

// ---- bed-slope transfer ----

// Flow along +y over a bed sloping down toward +x: sediment goes to the
// east neighbour only, and what the bed cell loses its neighbour gains.
TEST(BedSlopeTransfer, TowardTheDownslopeSideAndConserved) {
  Bed g(1);
  Model& m = g.m;
  const int b = 5, c = g.cell(b, 1), e = g.cell(6, 1), w = g.cell(4, 1);
  for (int k = 1; k <= 9; ++k) g.setShear(k, 2.0), g.setVelocity(k, 0.0, 1.0);
  g.tiltBed(b, 0.2);
  for (int k = 1; k <= 18; ++k) m.Cconc(1, k) = 0.01;
  // Lateral faces of the bed cell, area vectors along the grid lines.
  struct Face {
    int d, f;
    double ax, ay;
  };
  for (const Face k : {Face{MeshView::East, 101, 0.5, 0.0}, Face{MeshView::West, 102, 0.5, 0.0},
                       Face{MeshView::North, 103, 0.0, 0.5}, Face{MeshView::South, 104, 0.0, 0.5}}) {
    m.mesh.surf[k.d][c] = k.f;
    m.Fareax[k.f] = k.ax, m.Fareay[k.f] = k.ay;
  }
  std::vector<double> before(19);
  for (int k = 1; k <= 18; ++k) before[k] = m.Csource[k];
  bedSlopeTransfer(m, 1);
  double total = 0.0;
  for (int k = 1; k <= 18; ++k) total += m.Csource[k] - before[k];
  EXPECT_NEAR(total, 0.0, 1e-12);
  {
    EXPECT_GT(m.Csource[e] - before[e], 0.0);
    EXPECT_LT(m.Csource[c] - before[c], 0.0);
    EXPECT_EQ(m.Csource[w] - before[w], 0.0);
  }
}

}  // namespace
}  // namespace nivra
