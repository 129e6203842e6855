// The quantities of the map letters on one water column whose velocities,
// cell heights, k and roughness are set by the test, worked out by hand
// from the physics (Froude number, depth-averaged speed, Reynolds number of
// the mean speed), and the title lines of the letters.
#include "gui/views/map_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "model/model.h"
#include "support/box_channel.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

// One column of three cells at grid position (2, 2); from the bed up:
// half heights 0.1, 0.2, 0.3 m (depth 1.2 m), velocities (0.3, 0.4),
// (0.6, 0.8) and (0.8, 0.6) m/s (speeds 0.5, 1, 1), vertical velocities
// 0.01, 0.02, 0.03, k 0.01, 0.02, 0.03, bed roughness 0.06 m.
struct Column : test::BoxChannel {
  static constexpr double Half[3] = {0.1, 0.2, 0.3};
  static constexpr double U[3] = {0.3, 0.6, 0.8}, V[3] = {0.4, 0.8, 0.6};
  int cell[3] = {};
  int b = 0;
  Column() : BoxChannel(test::boxShape(1, 1, 3, 1.0, 1.0, 1.5)) {
    cell[0] = static_cast<int>(m.Zgrid(2, 2, 0));
    cell[1] = m.Ccellt[cell[0]];
    cell[2] = m.Ccellt[cell[1]];
    EXPECT_EQ(m.Ccellt[cell[2]], 0);
    for (int n = 0; n < 3; ++n) {
      const int c = cell[n];
      m.Ckdist[c] = Half[n];
      m.Cxvel[c] = U[n];
      m.Cyvel[c] = V[n];
      m.Czvel[c] = 0.01 * (n + 1);
      m.Ckinen[c] = 0.01 * (n + 1);
    }
    b = m.Cbedcell[cell[0]];
    EXPECT_GT(b, 0);
    m.Broughness[b] = 0.06;
    m.Zgrid(2, 2, 1) = -0.25;
    m.Zgrid(2, 2, m.ctl.MaxK) = 1.5;
  }
  double value(char letter, int c) {
    const auto v = mapValue(m, letter, c, 2, 2);
    EXPECT_TRUE(v.has_value()) << letter;
    return v.value_or(NAN);
  }
};

TEST(MapValues, ColumnQuantitiesFollowFromTheVelocitiesAndCellHeights) {
  Column col;
  const double depth = 2 * (0.1 + 0.2 + 0.3), meanSpeed = (0.5 + 1.0 + 1.0) / 3;
  const int bottom = col.cell[0], middle = col.cell[1], top = col.cell[2];
  // Froude number of the mean speed over the column's depth
  EXPECT_NEAR(col.value('F', middle), meanSpeed / std::sqrt(9.81 * depth), 1e-12);
  // depth-averaged speed, each cell weighted by its height
  EXPECT_NEAR(col.value('D', top), (0.2 * 0.5 + 0.4 * 1.0 + 0.6 * 1.0) / depth, 1e-12);
  // Reynolds number h U / nu with nu = 1e-6 m2/s
  EXPECT_NEAR(col.value('A', top), depth * meanSpeed / 1e-6, 1e-3);
  // roughness over the depth of the cell and those above it
  EXPECT_NEAR(col.value('h', bottom), 0.06 / depth, 1e-12);
  EXPECT_NEAR(col.value('h', middle), 0.06 / (0.4 + 0.6), 1e-12);
  EXPECT_NEAR(col.value('u', middle), 1.0, 1e-12);
  EXPECT_NEAR(col.value('u', bottom), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(col.value('w', top), 0.03);
  // structured letters at the grid position: depth and bed level
  EXPECT_DOUBLE_EQ(col.value('y', 0), 1.5 - -0.25);
  EXPECT_DOUBLE_EQ(col.value('z', 0), -0.25);
  // bed shear stress only in the bed cell; the largest k from a cell up
  EXPECT_DOUBLE_EQ(col.value('m', bottom), 300 * 0.01);
  EXPECT_DOUBLE_EQ(col.value('m', middle), 0.0);
  EXPECT_DOUBLE_EQ(col.value('J', bottom), 0.03);
  EXPECT_DOUBLE_EQ(col.value('i', middle), 2.0);
}

TEST(MapValues, AngleOfTheVelocityBetweenBedAndSurface) {
  Column col;
  // bed (0.3, 0.4) and surface (0.8, 0.6): turned by the difference of their directions
  const double expected = (std::atan2(0.6, 0.8) - std::atan2(0.4, 0.3)) * 57.29746936176985;
  EXPECT_NEAR(col.value('C', col.cell[1]), expected, 1e-9);
}

TEST(MapValues, BedGrainDiameterInterpolatesBetweenTheCentresOfTheFractionSteps) {
  Column col;
  Model& m = col.m;
  m.view.PlotBedLayer = 0;
  ASSERT_TRUE(m.BSedDistrib.allocate(2, 4, static_cast<long long>(m.Bkooi.size())));
  auto set = [&](std::initializer_list<double> fractions) {
    int s = 1;
    for (double f : fractions) m.BSedDistrib(0, s++, col.b) = f;
    m.ctl.NoSizes = s - 1;
  };
  auto diameter = [&](double p) { return grainDiameterAt(m, 0, col.b, p).value_or(NAN); };
  m.ctl.SedDiameter[1] = 0.004, m.ctl.SedDiameter[2] = 0.002, m.ctl.SedDiameter[3] = 0.001;
  set({1.0});
  EXPECT_DOUBLE_EQ(diameter(0.5), 0.004);
  set({0.5, 0.5});
  EXPECT_DOUBLE_EQ(diameter(0.5), 0.003);
  // finest first: step centres at 0.25 (size 3) and 0.65 (size 2); D50 lies
  // 0.625 of the way from the first to the second
  set({0.2, 0.3, 0.5});
  EXPECT_NEAR(diameter(0.5), 0.001 + 0.625 * (0.002 - 0.001), 1e-15);
  // beyond the coarsest centre: the coarsest diameter; below the finest: the finest
  EXPECT_DOUBLE_EQ(diameter(0.95), 0.004);
  EXPECT_DOUBLE_EQ(diameter(0.1), 0.001);
  // the map's letter a reads the fraction the drawing set
  m.view.SieveFraction = 0.5;
  EXPECT_NEAR(col.value('a', col.cell[0]), 0.001625, 1e-15);
}

TEST(MapValues, LettersWhoseArraysAreMissingHaveNoValue) {
  test::CaseDir dir;
  Model m{dir.path()};
  m.ctl.MaxK = 12;  // letter x then reads the water quality, which is missing
  for (const char* p = "ABCDEFGHIJKLMNOPQRSTWXYZabcdefhijklmopqrstuvwxyz"; *p; ++p)
    EXPECT_FALSE(mapValue(m, *p, 1, 1, 1).has_value()) << *p;
  Column col;
  col.m.view.AngleOfReposeKind = 1;
  for (char letter : {'T', 'Q', 'G', 'S', 'q'})
    EXPECT_FALSE(mapValue(col.m, letter, col.cell[0], 2, 2).has_value()) << letter;
  // letter x on a grid of 11 levels is 0
  EXPECT_EQ(mapValue(col.m, 'x', col.cell[0], 2, 2), 0.0);
}

struct TitleCase {
  char letter;
  const char* title;
};

TEST(MapValues, TitlesShowTheFirstAndLastContourValue) {
  test::CaseDir dir;
  Model m{dir.path()};
  m.ctl.ContourValues[0] = 0.12;
  m.ctl.ContourValues[6] = 2.5;
  m.ctl.ContourValues[7] = 99.0;  // past the levels in use
  m.view.ContourLevels = 7;
  m.ctl.PlotLevel = 2;
  const TitleCase cases[] = {
      {'A', "Reynolds number, min=   0.12, max=    2.5 "},
      {'D', "Depth-averaged velocity, min=  0.12 m/s, max=   2.50 m/s"},
      {'F', "Froude number, min=   0.12, max=   2.50 "},
      {'h', "Roughness/Depth, min=  0.120, max=  2.500 "},
      {'u', "Horiz. velocity, level 2, min= 0.1200 m/s, max= 2.5000 m/s"},
      {'w', "Vert. velocity, level 2, min= 0.1200 m/s, max= 2.5000 m/s"},
      {'y', "Depth, min=   0.120 m, max=   2.500 m"},
      {'z', "Bed levels, min=   0.120 m, max=   2.500 m"},
      {'r', "Roughness, min=  120.00 mm, max= 2500.00 mm"},
      {'e', "Epsilon, level 2, min= 1.200e-01, max= 2.500e+00"},
      {'J', ""}, {'T', ""}, {'X', ""}, {'Z', ""}, {'o', ""}, {'x', ""}, {'V', ""}, {'g', ""},
  };
  for (const TitleCase& c : cases) {
    m.view.PlotVariable = c.letter;
    EXPECT_EQ(mapTitle(m), c.title) << c.letter;
  }
  m.view.PlotVariable = 'e';
  m.ctl.TurbulenceModel = 15;
  EXPECT_EQ(mapTitle(m), "Omega, level 2, min= 1.200e-01, max= 2.500e+00");
  // bed fractions in per cent with the sign, layer counted from 1
  m.view.PlotVariable = 'f';
  m.view.PlotBedLayer = 1;
  m.ctl.PlotSize = 3;
  m.ctl.ContourValues[0] = 0.1, m.ctl.ContourValues[6] = 0.9;
  EXPECT_EQ(mapTitle(m), "Bed sediment fraction, layer 2, size 3, min= 10.000 %, max= 90.000 %");
  // a component name of 39 characters stays whole, a longer one is cut there
  m.view.PlotVariable = 'q';
  std::memset(m.ctl.componentName(0), 'N', 40);
  EXPECT_EQ(mapTitle(m), std::string(39, 'N') + ", level 2, min=1.000000e-01, max=9.000000e-01");
}

}  // namespace
}  // namespace nivra::gui
