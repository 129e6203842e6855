// The value of each display letter in the cells of one column of three
// cells, worked out by hand from the numbers put into the model: column
// quantities equal in every cell, the water above a cell for h, i and J,
// the bed under it for the bed letters, and 0 for a letter without a value.
#include "gui/views/section_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/model.h"
#include "support/sized_model.h"

namespace nivra::gui {
namespace {

constexpr double Deg = 180.0 / 3.1415;

// Cells 1 (bottom), 2 and 3 (top) over column 1 at grid position (2, 2).
struct OneColumn : test::SizedModel {
  OneColumn()
      : SizedModel({.maxI = 4, .maxJ = 4, .maxK = 12, .cells = 10, .surfaces = 40, .points = 40}, test::Arrays::All,
                   [](Model& m) {
                     ControlVars& c = m.ctl;
                     c.NoComponents = 1, c.NoSizes = 3, c.NoLayers = 2;
                     c.VegetationMode = 1, c.StressMode = 1, c.GroundwaterMode = 1, c.BedAngleMode = 1;
                     c.F277Option = 1, c.ResidualNorm = 1, c.TransientSediment = 3;
                   }) {
    m.grid.NoCells = 3;
    for (int c = 1; c <= 3; ++c) {
      m.Ccellb[c] = c - 1;
      m.Ccellt[c] = c < 3 ? c + 1 : 0;
      m.Cbedcell[c] = 1;
      m.Ckdist[c] = 0.1 * c;
    }
    refreshMeshView(m);
    const double u[4] = {0, 0, 3, 3}, v[4] = {0, 1, 4, 0};  // speeds 1, 5, 3
    for (int c = 1; c <= 3; ++c) m.Cxvel[c] = u[c], m.Cyvel[c] = v[c];
    m.Bkooi[1] = 2, m.Bkooj[1] = 2;
    m.Csurfb[1] = 7;
    m.Fvec_z[7] = 0.5;
    m.Czvel[2] = -0.25, m.Pres[2] = 980.0, m.Ckinen[2] = 0.02, m.Ckinen[3] = 0.05, m.Cepsilon[2] = 0.003;
    m.Cgamma[2] = 0.4, m.Cgammaz[2] = 0.04, m.Cporosity[2] = 0.9;
    m.Cxvel_res[2] = 6, m.Cyvel_res[2] = 8, m.Czvel_res[2] = 0.3, m.Cpres_res[2] = 0.2;
    m.Ckinen_res[2] = 0.1, m.Cepsilon_res[2] = 0.05;
    m.Cconc(1, 2) = 0.002, m.Cconc(0, 2) = 0.008, m.Cquality(0, 2) = 7.5;
    m.Cquality(0, 1) = 1.0, m.Cquality(0, 3) = 3.0;
    m.Cstress(4, 2) = 12.5;
    m.Bgroundwater[1] = 3.25, m.Bdebug[1] = -0.7, m.Bdefect[1] = 0.01, m.Broughness[1] = 0.6;
    m.BShieldsUp[1] = 1.0, m.BShieldsDown[1] = 2.0, m.BLimiter[1] = 0.8, m.BSandslide[1] = 0.5;
    m.BSedDistrib(0, 0, 1) = 0.3, m.BSedDistrib(1, 0, 1) = 0.4;
    m.BSedDistrib(1, 1, 1) = 0.2, m.BSedDistrib(1, 2, 1) = 0.5, m.BSedDistrib(1, 3, 1) = 0.5;
    m.Bsolidfraction(1, 1) = 0.6, m.Bconc(1, 1) = 0.004;
    m.BedIJ(5, 2, 2) = 0.15;
    m.view.StressComponent = 4, m.view.PlotBedLayer = 1, m.ctl.PlotSize = 1;
  }
};

TEST(SectionValues, EveryLetterInTheCellsOfOneColumn) {
  OneColumn f;
  Model& m = f.m;
  const double h = 2 * (0.1 + 0.2 + 0.3), meanSpeed = (1.0 + 5.0 + 3.0) / 3;
  struct Case {
    char letter;
    int cell;
    double value;
  };
  const Case cases[] = {
      // the whole column, the same in every cell
      {'A', 1, h * meanSpeed * 1e6}, {'A', 3, h * meanSpeed * 1e6},
      {'B', 2, std::acos(0.5) * Deg},
      {'C', 3, std::asin(-3.0 / 3.0) * Deg},  // bottom (0, 1) against top (3, 0)
      {'D', 2, (0.1 * 1 + 0.2 * 5 + 0.3 * 3) / 0.6},
      // the water above the cell
      {'h', 2, 0.6 / (2 * (0.2 + 0.3))}, {'i', 1, 3}, {'i', 2, 2}, {'i', 3, 1}, {'J', 2, 0.05}, {'J', 3, 0.05},
      // one array at the cell
      {'u', 2, 5.0}, {'w', 2, -0.25}, {'p', 2, 980.0}, {'k', 2, 0.02}, {'e', 2, 0.003}, {'d', 2, 0.4},
      {'I', 2, 0.04}, {'P', 2, 0.9}, {'c', 2, 0.002}, {'q', 2, 7.5}, {'T', 2, 12.5},
      {'H', 2, 10.0}, {'W', 2, 0.3}, {'R', 2, 0.2}, {'K', 2, 0.1}, {'E', 2, 0.05},
      // the bed under the cell
      {'G', 3, 3.25}, {'Y', 1, 0.7}, {'Q', 2, 0.01}, {'L', 2, 0.4}, {'N', 2, 0.6}, {'O', 2, 0.004},
      {'X', 2, 0.15}, {'l', 2, 0.3 + 0.4}, {'o', 2, 2},  // sizes 2 and 3 tie: the first
      // near the surface with 12 levels: the top cell, the two below and cell 0
      {'x', 1, -0.222 * 3.0 - 0.639 * 7.5 + 0.444 * 1.0},
      // letters without a value
      {'M', 2, 0.0}, {'#', 2, 0.0}, {'g', 2, 0.0}, {'V', 2, 0.0},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(sectionCellValue(m, k.letter, k.cell), k.value, 1e-9 * std::fabs(k.value) + 1e-12)
        << k.letter << " in cell " << k.cell;
}

TEST(SectionValues, AngleOfReposeAndSpecialFieldsByTheirKinds) {
  OneColumn f;
  Model& m = f.m;
  struct Case {
    int kind;
    double value;
  };
  // BShieldsUp and BSandslide hold 1 / tan of an angle, BShieldsDown tan of one
  for (const Case k : {Case{1, std::atan(1.0 / 1.0) * Deg}, {2, std::atan(1.0 / 0.5) * Deg}, {3, 0.8},
                       {4, std::atan(2.0) * Deg}, {0, 0.0}, {5, 0.0}}) {
    m.view.AngleOfReposeKind = k.kind;
    EXPECT_NEAR(sectionCellValue(m, 'S', 2), k.value, 1e-12) << k.kind;
  }
  m.view.OutputVarIndex2 = 1;
  for (const Case k : {Case{102, 0.002 / 0.008}, {99, 0.0}, {103, 0.0}}) {
    m.view.PlotOption100 = k.kind;
    EXPECT_NEAR(sectionCellValue(m, 'Z', 2), k.value, 1e-12) << k.kind;
  }
  m.ctl.MaxK = 11;  // the near-surface sum has weights for 12 and 20 levels only
  EXPECT_EQ(sectionCellValue(m, 'x', 2), 0.0);
}

TEST(SectionValues, ArraysThatWereNotMadeReadAsZero) {
  OneColumn f;
  Model& m = f.m;
  m.Bgroundwater = Array<double>();
  m.Cquality = Array2<double>();
  m.view.WqComponent = 5;
  EXPECT_EQ(sectionCellValue(m, 'G', 2), 0.0);
  EXPECT_EQ(sectionCellValue(m, 'q', 2), 0.0);
  m.Cbedcell[2] = 0;  // a cell without a column reads entry 0 of the column arrays
  EXPECT_EQ(sectionCellValue(m, 'Y', 2), std::fabs(m.Bdebug[0]));
}

}  // namespace
}  // namespace nivra::gui
