// Wall laws outside the state they are written for: k = 0 in wall cells
// (the laminar branches divide by y+ = 0), a wall function without a law
// (F 305 with a mode other than 0, 5, 8), a cell without roughness. Every
// term stays finite; where a law gives no U+ the wall has the friction of
// laminar flow, mu A / y. And the laws on parallel pieces of whole columns
// write what one call on the whole range writes.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "wall_box.h"

namespace nivra {
namespace {

struct Setting {
  const char* label;
  int mode, faceSwitch, nearWall, kMode;
  double minK;      // F 138
  bool laminar;     // the bed friction of the middle cell is mu A / y
};

const Setting Settings[] = {
    {"per face, smooth", 5, 1, 0, 0, 1e-20, true},      {"per face, no law (F 15 = 7)", 7, 1, 0, 0, 1e-20, true},
    {"per face, transitional", 8, 1, 0, 0, 1e-20, false}, {"per face, rough", 0, 1, 0, 0, 1e-20, false},
    {"rough, laminar near wall", 0, 0, 3, 0, 1e-20, true}, {"smooth", 5, 0, 0, 0, 1e-20, true},
    {"mode 19, laminar near wall", 19, 0, 3, 3, 1e-20, true}, {"mode 11, laminar k", 11, 0, 3, 3, 1e-20, true},
    {"transitional, no k floor", 8, 0, 0, 0, 0.0, false},  {"mode 9, no k floor", 9, 0, 0, 0, 0.0, false},
};

TEST(WallGuards, NoKineticEnergyLeavesEveryTermFinite) {
  const double y = 0.25, area = 4.0 * y * y;
  for (const Setting& s : Settings) {
    SCOPED_TRACE(s.label);
    test::WallBox b(3, 3, 2, y);
    Model& m = b.m;
    b.setRoughness(0.01);
    b.setFlow(0.8, 0.3, 0.1, 0.0);
    m.ctl.WallLawMode = s.mode;
    m.ctl.F305Option = s.faceSwitch;
    m.ctl.F397Value1 = s.nearWall;
    m.ctl.F397Value2 = s.kMode;
    m.ctl.MinKinEnergy = s.minK;
    const int bed = b.cellAt(1, 1, 0);
    for (const int eq : {1, 2, 3, 5, 6}) {
      m.eq.Equation = eq;
      b.fill(0.0, 0.0);
      WallLaws(m, 1, m.grid.NoCells);
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        ASSERT_TRUE(std::isfinite(m.Cap[c]) && std::isfinite(m.Csource[c]))
            << "equation " << eq << ", cell " << c << ": " << m.Cap[c] << " " << m.Csource[c];
      }
      if (eq == 1 && s.laminar) {
        EXPECT_NEAR(m.Cap[bed], 0.001 * area / y, 1e-12);
      }
    }
  }
}

// Mode 11 with the laminar k law, k = 0 and no lower limit of U+ (F 139
// value 2 = 0): k is imposed from the viscous wall shear, u*^2 = nu |u| / y.
TEST(WallGuards, ImposedKWithoutALawComesFromTheViscousShear) {
  const double y = 0.25, speed = 0.5;
  test::WallBox b(3, 3, 1, y);
  b.setRoughness(0.01);
  b.setFlow(speed, 0.0, 0.0, 0.0);
  b.m.ctl.WallLawMode = 11;
  b.m.ctl.F397Value2 = 3;
  b.m.ctl.WallLawCoeff2 = 0.0;
  b.m.eq.Equation = 5;
  WallLaws(b.m, 1, b.m.grid.NoCells);
  const int bed = b.cellAt(1, 1, 0);
  const double k = 1e-6 * speed / y / 0.3;
  EXPECT_NEAR(b.m.Csource[bed] / b.m.Cap[bed], k, 1e-5 * k);
}

// A cell without roughness has the smallest roughness of the laws, 1e-6 m,
// on every path.
TEST(WallGuards, ZeroCellRoughnessIsTheSmallestRoughness) {
  for (const int faceSwitch : {0, 1}) {
    for (const int mode : {0, 8}) {
      SCOPED_TRACE(std::to_string(mode) + (faceSwitch ? " per face" : ""));
      test::WallBox b(3, 3, 1, 0.25);
      Model& m = b.m;
      b.setFlow(1.0, 0.0, 0.0, 0.01);
      m.ctl.WallLawMode = mode;
      m.ctl.F305Option = faceSwitch;
      m.eq.Equation = 1;
      const int bed = b.cellAt(1, 1, 0);
      b.setRoughness(1e-6);
      WallLaws(m, 1, m.grid.NoCells);
      const double smallest = m.Cap[bed];
      b.setRoughness(0.0);
      WallLaws(m, 1, m.grid.NoCells);
      EXPECT_GT(smallest, 0.0);
      EXPECT_NEAR(m.Cap[bed], smallest, 1e-6 * smallest);
    }
  }
}

// Pieces of the cell range that end at the top of a water column, about
// equal in size. A stand-in for the solver core's piece-bound helper in
// its column-aligned mode; to be replaced by that helper when it lands.
std::vector<int> columnPieces(const Model& m, int pieces) {
  std::vector<int> bounds{1};
  const int n = m.grid.NoCells;
  for (int p = 1; p < pieces; ++p) {
    int b = 1 + p * n / pieces;
    while (b <= n && m.Ccellb[b] != 0) ++b;  // the next bed cell
    if (b > bounds.back() && b <= n) bounds.push_back(b);
  }
  bounds.push_back(n + 1);
  return bounds;
}

// Shallow columns (F 92) make the laws write whole columns: pieces of whole
// columns on a team of threads give the bits of one call.
TEST(WallGuards, ColumnPiecesOnThreadsWriteWhatTheWholeRangeWrites) {
  for (const int mode : {0, 11, 9}) {
    for (const int eq : {1, 3, 5, 6}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", equation " + std::to_string(eq));
      test::WallBox b(5, 4, 3, 0.1);
      Model& m = b.m;
      b.setRoughness(0.005);
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        m.Cxvel[c] = 0.3 + 0.01 * c, m.Cyvel[c] = 0.1 - 0.002 * c, m.Czvel[c] = 0.001 * (c % 3);
        m.Ckinen[c] = 1e-3 * (1 + c % 5), m.Pres[c] = 10.0 * c;
      }
      m.ctl.WallLawMode = mode;
      m.ctl.F92Option = 1;
      m.ctl.F86Value = 1.0;  // every column is shallow
      m.eq.Equation = eq;
      b.fill(1.0, 2.0);
      WallLaws(m, 1, m.grid.NoCells);
      const std::vector<double> cap(m.Cap.data(), m.Cap.data() + m.grid.NoCells + 1);
      const std::vector<double> source(m.Csource.data(), m.Csource.data() + m.grid.NoCells + 1);
      b.fill(1.0, 2.0);
      const std::vector<int> bounds = columnPieces(m, 4);
      const int pieces = static_cast<int>(bounds.size()) - 1;
      ASSERT_GE(pieces, 3);
#pragma omp parallel for num_threads(4) schedule(static, 1)
      for (int p = 0; p < pieces; ++p) WallLaws(m, bounds[p], bounds[p + 1] - 1);
      for (int c = 1; c <= m.grid.NoCells; ++c) {
        EXPECT_EQ(m.Cap[c], cap[c]) << "cell " << c;
        EXPECT_EQ(m.Csource[c], source[c]) << "cell " << c;
      }
    }
  }
}

}  // namespace
}  // namespace nivra
