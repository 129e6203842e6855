// The values of the output letters: in one cell (cellOutputValue) and as
// the 3-D ParaView file writes them at a point touched by four cells of two
// columns (the mean of the four cell values, or the grid point's own value
// for the grid-point letters). Every expectation is worked out here from the
// values the test puts into the arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "vtk_text.h"

namespace nivra {
namespace {

// Degrees per radian as the program shows angles (180 / 3.1415).
constexpr double DEG = 57.29746936176985;
const double G = std::sqrt(9.81);

// Two columns along x (a = 0: x 0..2 m, a = 1: x 2..4 m) of two cells each
// (k = 0 at the bed, 1 at the surface), bed at 10 m, water at 11 m, so every
// cell is 0.5 m high. Two sizes, three bed layers, three water-quality
// components and the arrays of stresses, groundwater, bed angles, bed
// defects, cohesion, vegetation and the planes of averaged bed movement.
test::BoxChannelShape letterShape(int sizes) {
  test::BoxChannelShape s =
      test::boxShape(2, 1, 2, 2.0, 1.0, 11.0, [sizes](ControlVars& c) { test::everyLetterTable(c, sizes); });
  s.bedLevel = 10.0;
  return s;
}

struct LetterBox : test::BoxChannel {
  int cell[2][2] = {};  // cell[a][k]
  int column[2] = {};   // the column of a

  // 1, 2, 3, 4 for the cells (0, 0), (0, 1), (1, 0), (1, 1).
  static int n(int a, int k) { return 1 + 2 * a + k; }

  explicit LetterBox(int sizes = 2) : BoxChannel(letterShape(sizes)) {
    for (int a = 0; a < 2; ++a) {
      cell[a][0] = bottomCell(m, 2 + a, 2);
      cell[a][1] = m.Ccellt[cell[a][0]];
      column[a] = m.Cbedcell[cell[a][0]];
    }
    fillCells();
    fillColumns();
    fillGridPoints();
    m.view.AngleOfReposeKind = 1;
    m.view.StressComponent = 3;
    m.ctl.ResultSieveFraction = 0.5;
    m.ctl.SedDiameter[1] = 0.004;  // size 1 the coarsest
    m.ctl.SedDiameter[2] = 0.001;
  }

  void fillCells() {
    // Horizontal velocities of speeds 0.5, 1.0 (column 0) and 1.3, 1.0 (column 1).
    const double u[2][2] = {{0.3, 0.6}, {0.5, 0.8}}, v[2][2] = {{0.4, 0.8}, {1.2, 0.6}};
    const double k[2][2] = {{0.02, 0.01}, {0.03, 0.04}};
    for (int a = 0; a < 2; ++a)
      for (int l = 0; l < 2; ++l) {
        const int c = cell[a][l], x = n(a, l);
        m.Cxvel[c] = u[a][l];
        m.Cyvel[c] = v[a][l];
        m.Ckinen[c] = k[a][l];
        m.Czvel[c] = 0.003 * x;
        m.Cepsilon_res[c] = 0.1 * x;
        m.Cxvel_res[c] = 0.3 * x;
        m.Cyvel_res[c] = 0.4 * x;
        m.Cgammaz[c] = 0.01 * x;
        m.Ckinen_res[c] = 0.2 * x;
        m.Cporosity[c] = 0.05 * x;
        m.Cpres_res[c] = 2.0 * x;
        m.Czvel_res[c] = -0.01 * x;
        m.Cgamma[c] = 0.02 * x;
        m.Cepsilon[c] = 0.001 * x;
        m.Pres[c] = 100.0 * x;
        m.Cconc(0, c) = 0.01 * x;
        m.Cconc(2, c) = 0.002 * x;
        m.Cquality(2, c) = 10.0 * x;
        m.Cstress(3, c) = 1000.0 * x;
        m.Croughness[c] = 0.01 * x;
      }
    m.Fvec_z[m.Csurfb[cell[0][0]]] = 0.5;  // a bed sloping at 60 degrees under column 0
    m.Fvec_z[m.Csurfb[cell[1][0]]] = 1.0;
  }

  void fillColumns() {
    const double thickness[2][4] = {{0.1, 0.2, 0.3, 9.0}, {0.4, 0.5, 0.6, 9.0}};  // layers 0..3
    const double layer0[2][2] = {{0.5, 0.5}, {0.2, 0.8}}, layer1[2][2] = {{0.3, 0.7}, {0.5, 0.5}};
    for (int a = 0; a < 2; ++a) {
      const int b = column[a];
      m.Bgroundwater[b] = 5.0 + a;
      m.Bsolidfraction(1, b) = 0.6 + 0.1 * a;
      m.Bconc(2, b) = 0.001 * (1 + a);
      m.Bdefect[b] = -0.01 * (1 + a);
      m.Bedmove[b] = 0.002 * (1 + a);
      m.Bdebug[b] = a == 0 ? -0.3 : 0.5;
      m.Bformheight[b] = 0.1 * (1 + a);
      m.Bcohesion(1, b) = 100.0 * (1 + a);
      m.Broughness[b] = a == 0 ? 0.05 : 0.0;  // column 1 takes the roughness of its cells
      m.BShieldsUp[b] = a == 0 ? 1.0 : std::sqrt(3.0);
      for (int l = 0; l < 4; ++l) m.BSedDistrib(l, 0, b) = thickness[a][l];
      for (int s = 1; s <= 2; ++s) {
        m.BSedDistrib(0, s, b) = layer0[a][s - 1];
        m.BSedDistrib(1, s, b) = layer1[a][s - 1];
      }
    }
  }

  // Columns (2, 2) and (3, 2), and grid point (2, 1) between them.
  void fillGridPoints() {
    m.BedIJ(5, 2, 2) = 0.9, m.BedIJ(5, 3, 2) = 1.1;
    m.BedIJ(6, 2, 2) = 0.05, m.BedIJ(6, 3, 2) = 0.07;
    m.BedIJ(7, 2, 2) = 1.5, m.BedIJ(7, 3, 2) = 1.7;
    m.BedIJ(1, 2, 1) = 0.012;
    m.BedIJ(3, 2, 1) = 9.3;
    m.BedIJ(5, 2, 1) = 0.034;
    m.BedIJ(6, 2, 1) = -0.05;
  }
};

struct LetterCase {
  OutputVarRec var;
  int a, k;            // the cell whose value is checked
  double cellValue;    // cellOutputValue there
  double pointValue;   // the file's value at (2 m, 0 m, 10.5 m)
};

OutputVarRec rec(char letter, int int1 = 0, int int2 = 0, int int3 = 0) { return {int1, int2, int3, letter}; }

const double Atan30 = std::atan(1.0 / std::sqrt(3.0)) * DEG;
const double Secondary = std::asin((0.5 * 0.6 - 1.2 * 0.8) / 1.3) * DEG;  // column 1: bed (0.5, 1.2), top (0.8, 0.6)

const std::vector<LetterCase> Letters = {
    // the water column: depth 1 m, speeds 0.5, 1.0 (column 0) and 1.3, 1.0 (column 1)
    {rec('A'), 1, 0, 1.0 * (2.3e6 / 2), (0.75e6 + 1.15e6) / 2},
    {rec('D'), 0, 0, 0.75, (0.75 + 1.15) / 2},
    {rec('F'), 0, 1, 1.5 / (2 * G), (1.5 / (2 * G) + 2.3 / (2 * G)) / 2},
    {rec('B'), 0, 1, std::acos(0.5) * DEG, std::acos(0.5) * DEG / 2},
    {rec('C'), 1, 0, Secondary, Secondary / 2},  // column 0 turns by nothing
    {rec('V'), 1, 0, 1.3, (0.5 + 1.0 + 1.3 + 1.0) / 4},
    {rec('u'), 0, 1, 1.0, (0.5 + 1.0 + 1.3 + 1.0) / 4},
    {rec('J'), 0, 0, 0.02, (0.02 + 0.01 + 0.04 + 0.04) / 4},  // the largest k from the cell up
    {rec('h'), 0, 1, 0.05 / 0.5, (0.05 / 1.0 + 0.05 / 0.5) / 4},
    {rec('i'), 0, 0, 2, (2 + 1 + 2 + 1) / 4.0},
    {rec('m'), 0, 1, 0.0, (300 * 0.02 + 300 * 0.03) / 4},  // bed shear in the bottom cells only
    // cell fields (the four cells hold 1, 2, 3 and 4 times a base value)
    {rec('E'), 1, 1, 0.4, 0.25},
    {rec('H'), 0, 0, 0.5, 1.25},
    {rec('I'), 1, 0, 0.03, 0.025},
    {rec('K'), 0, 1, 0.4, 0.5},
    {rec('P'), 1, 1, 0.2, 0.125},
    {rec('R'), 0, 1, 4.0, 5.0},
    {rec('T'), 1, 0, 3000.0, 2500.0},
    {rec('W'), 0, 0, -0.01, -0.025},
    {rec('c', 0, 2), 1, 1, 0.008, 0.005},
    {rec('d'), 0, 1, 0.04, 0.05},
    {rec('e'), 1, 0, 0.003, 0.0025},
    {rec('k'), 1, 1, 0.04, 0.025},
    {rec('p'), 1, 0, 300.0, 250.0},
    {rec('q', 0, 2), 0, 1, 20.0, 25.0},
    {rec('q', 0, 5), 0, 1, 0.0, 0.0},  // no such component
    {rec('w'), 0, 0, 0.003, 0.0075},
    {rec('r'), 1, 1, 0.04, (0.05 + 0.05 + 0.03 + 0.04) / 4},  // column 1 has no bed roughness
    {rec('Z', 0, 2, 102), 0, 1, 0.2, 0.2},  // share of size 2 in the concentration
    // column fields
    {rec('G'), 1, 0, 6.0, 5.5},
    {rec('L', 2), 0, 0, 0.2, 0.35},
    {rec('L', 9), 0, 0, 0.0, 0.0},  // no such layer
    {rec('N', 2), 1, 1, 0.7, 0.65},
    {rec('O', 0, 2), 0, 0, 0.001, 0.0015},
    {rec('Q'), 1, 0, -0.02, -0.015},
    {rec('S'), 0, 0, std::atan(1.0) * DEG, (std::atan(1.0) * DEG + Atan30) / 2},
    {rec('U'), 1, 1, 0.004, 0.003},
    {rec('Y'), 0, 1, 0.3, 0.4},
    {rec('b'), 1, 0, 0.2, 0.15},
    {rec('f', 1, 2), 1, 0, 0.8, 0.65},
    {rec('j', 2), 1, 1, 200.0, 150.0},
    {rec('l'), 0, 0, 0.1 + 0.2 + 0.3, (0.6 + 1.5) / 2},
    {rec('o'), 0, 0, 2, 1.5},  // column 1: equal fractions, the first size wins
    {rec('a', 1), 0, 0, (0.004 + 0.001) / 2, ((0.004 + 0.001) / 2 + 0.0016) / 2},
    {rec('X'), 0, 0, 0.9, 0.034},   // the column's grid position; the grid point's own value
    {rec('Z', 0, 0, 100), 1, 0, 0.07, 0.06},
    {rec('Z', 0, 0, 101), 0, 0, 1.5, 1.6},
    {rec('Z', 0, 0, 555), 0, 0, 0.0, 0.0},
    // grid-point letters: no cell value, the grid point's own value in the file
    {rec('z'), 0, 0, 0.0, 10.0},
    {rec('y'), 0, 0, 0.0, 1.0},
    {rec('v'), 0, 0, 0.0, 11.0},
    {rec('t'), 0, 0, 0.0, 10.0 - 9.3},
    {rec('s'), 0, 0, 0.0, 0.012},
    {rec('M'), 0, 0, 0.0, -0.05},
    // no value
    {rec('g'), 0, 0, 0.0, 0.0},
    {rec('x'), 0, 0, 0.0, 0.0},  // the temperature gradient needs 12 or 20 levels
};

double tolerance(double expected) { return 1e-5 * std::fabs(expected) + 1e-6; }

TEST(OutputValues, EveryLetterInACellAndAtAPointOfFourCells) {
  LetterBox box;
  Model& m = box.m;
  for (int a = 0; a < 2; ++a)
    for (int k = 0; k < 2; ++k) ASSERT_NEAR(m.Ckdist[box.cell[a][k]], 0.25, 1e-9);
  // the sieve curve of column 1, layer 0: 0.8 of size 2 below 0.9 of the curve,
  // w = 2 (0.9 - 0.5) / (0.2 + 0.8) = 0.8 of the finer size
  ASSERT_NEAR(0.8 * 0.001 + 0.2 * 0.004, 0.0016, 1e-15);

  ControlVars& c = m.ctl;
  c.NoOutputVars = static_cast<int>(Letters.size());
  for (size_t r = 0; r < Letters.size(); ++r) c.OutputVar[r] = Letters[r].var;
  ASSERT_EQ(writeParaView3D(m, 0), 0) << box.log();
  const test::VtkText vtk = test::parseVtk(box.dir.read("ParaView3U.vtk"));
  ASSERT_EQ(vtk.fields.size(), Letters.size());
  const int p = test::pointAt(vtk, 2.0, 0.0, 10.5);
  ASSERT_GE(p, 0);

  for (size_t r = 0; r < Letters.size(); ++r) {
    const LetterCase& l = Letters[r];
    SCOPED_TRACE(std::string("letter ") + l.var.letter + " " + std::to_string(l.var.int1) + " " +
                 std::to_string(l.var.int2) + " " + std::to_string(l.var.int3));
    selectOutputVariable(m, l.var);
    EXPECT_NEAR(cellOutputValue(m, l.var, box.cell[l.a][l.k], 0.5), l.cellValue, tolerance(l.cellValue));
    EXPECT_NEAR(vtk.fields[r][static_cast<size_t>(p)], l.pointValue, tolerance(l.pointValue));
  }
}

// Grain diameters at the sieve fraction: the two-size example, one size
// only (its diameter whatever the fractions), three sizes, and a fraction
// above the whole curve (the coarsest size).
TEST(OutputValues, GrainDiameterAtTheSieveFraction) {
  struct Case {
    const char* what;
    int sizes;
    double f1, f2, f3;  // fractions of sizes 1..3
    double sieve, expected;
  };
  const Case cases[] = {
      {"two equal sizes", 2, 0.5, 0.5, 0.0, 0.5, (0.008 + 0.004) / 2},
      {"one size", 1, 0.3, 0.0, 0.0, 0.9, 0.008},
      // P: 0.25, 0.5, 0.65, 0.8, 0.9 > 0.84 at size 1; w = 2 (0.9 - 0.84) / (0.2 + 0.3)
      {"three sizes", 3, 0.2, 0.3, 0.5, 0.84, 0.24 * 0.004 + 0.76 * 0.008},
      {"above the curve", 2, 0.1, 0.1, 0.0, 0.9, 0.008},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LetterBox box(3);
    Model& m = box.m;
    m.ctl.NoSizes = k.sizes;
    m.ctl.SedDiameter[1] = 0.008, m.ctl.SedDiameter[2] = 0.004, m.ctl.SedDiameter[3] = 0.001;
    const int b = box.column[0];
    m.BSedDistrib(0, 1, b) = k.f1, m.BSedDistrib(0, 2, b) = k.f2, m.BSedDistrib(0, 3, b) = k.f3;
    const OutputVarRec a = rec('a', 1);
    selectOutputVariable(m, a);
    EXPECT_NEAR(cellOutputValue(m, a, box.cell[0][0], k.sieve), k.expected, 1e-15);
  }
}

// The temperature gradient near the surface from the first water-quality
// component, on grids of 12 and 20 levels (10 and 18 cells in a column):
// the same for every cell of the column; a column cut short reads entry 0
// for the cells it lacks.
TEST(OutputValues, TemperatureGradientOfTwelveAndTwentyLevels) {
  for (const int cells : {10, 18}) {
    SCOPED_TRACE(cells);
    test::BoxChannel box(test::boxShape(1, 1, cells, 1.0, 1.0, 1.0, [](ControlVars& c) { c.NoComponents = 1; }));
    Model& m = box.m;
    ASSERT_EQ(m.ctl.MaxK, cells + 2);
    // T[n]: the n-th cell down from the top
    std::vector<int> fromTop;
    for (int c = bottomCell(m, 2, 2); c > 0; c = m.Ccellt[c]) fromTop.insert(fromTop.begin(), c);
    ASSERT_EQ(static_cast<int>(fromTop.size()), cells);
    auto T = [](int n) { return 20.0 - 0.5 * n * n; };
    for (int n = 0; n < cells; ++n) m.Cquality(0, fromTop[static_cast<size_t>(n)]) = T(n);
    const double expected = cells == 10 ? -0.222 * T(0) - 0.639 * T(1) + 0.444 * T(2) + 0.417 * T(3)
                                        : -0.1667 * T(1) - 0.5 * T(2) - 0.3333 * T(3) + 0.4167 * T(4) +
                                              0.0833 * T(5) + 0.4167 * T(6) + 0.0833 * T(7);
    for (int c : {fromTop.front(), fromTop[4], fromTop.back()})
      EXPECT_NEAR(cellOutputValue(m, rec('x'), c, 0.5), expected, 1e-12);
    // the column ends below the second cell from the top; entry 0 stands in
    m.Ccellb[fromTop[1]] = 0;
    m.Cquality(0, 0) = 7.0;
    const double cut = cells == 10 ? -0.222 * T(0) - 0.639 * T(1) + 0.444 * 7.0 + 0.417 * 7.0
                                   : -0.1667 * T(1) + (-0.5 - 0.3333 + 0.4167 + 0.0833 + 0.4167 + 0.0833) * 7.0;
    EXPECT_NEAR(cellOutputValue(m, rec('x'), fromTop.front(), 0.5), cut, 1e-12);
  }
}

}  // namespace
}  // namespace nivra
