// The ParaView files read back by VTK's own legacy reader (Debian's
// python3-vtk9 under Debian's /usr/bin/python3, through vtk_read_check.py),
// skipped when /usr/bin/python3 cannot import vtk:
// - the 3-D file of a converged reach: no warning, the cells and points of
//   the grid, the velocity and one field per G 24 record with the values
//   written, and the velocity over the inflow cross-section equal to the
//   discharge over its area;
// - the plan file of a small channel: a structured grid of the plan points
//   with one field per G 24 record and the velocities;
// - the bed-layer file of a small stack: one quadrilateral per layer with
//   the fractions, median and dominant size as cell data.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "vtk_read.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::Python;
using test::readWithVtk;
using test::vtkReadable;
using test::VtkRead;

// The mean of a cell quantity over the cells having point p as a corner,
// gathered here by going through the corners of every cell.
std::vector<double> cornerMeans(const Model& m, const std::function<double(int)>& value) {
  std::vector<double> sum(static_cast<size_t>(m.grid.NoPoints) + 1, 0.0), count(sum.size(), 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int K = 1; K <= 8; ++K) {
      const int p = m.mesh.corner[K][c];
      sum[static_cast<size_t>(p)] += value(c);
      count[static_cast<size_t>(p)] += 1.0;
    }
  for (size_t p = 1; p < sum.size(); ++p) sum[p] = count[p] > 0.0 ? sum[p] / count[p] : 0.0;
  return sum;
}

bool near(double a, double b, double relative, double absolute) {
  return std::fabs(a - b) <= relative * std::fabs(b) + absolute;
}

TEST(ParaView3DInVtk, AConvergedReachReadByVtksLegacyReader) {
  if (!vtkReadable()) GTEST_SKIP() << Python << " cannot import vtk (Debian's python3-vtk9)";
  // The reach with a level bed, so that the cells next to the inflow carry
  // the velocity of the inflow cross-section itself.
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf(0.0));
  test::runCase(*r, test::reachControl("YHUW", 2, "G 24 5 p 0 0 k 0 0 y 0 0 D 0 0 H 0 0\n"));
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  Model& m = *r->m;
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  const VtkRead vtk = readWithVtk(r->dir / "ParaView3U.vtk", r->dir.path());

  EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"}));
  const std::string points = std::to_string(m.grid.NoPoints);
  EXPECT_EQ(vtk.item("points"), (std::vector<std::string>{"points", points}));
  EXPECT_EQ(vtk.item("cells"), (std::vector<std::string>{"cells", std::to_string(m.grid.NoCells)}));
  EXPECT_EQ(vtk.item("celltypes"), (std::vector<std::string>{"celltypes", "12"}));  // hexahedra only
  const std::vector<std::vector<std::string>> arrays = {
      {"array", "Velocity", "3", points},
      {"array", "Pressure", "1", points},
      {"array", "Turbulent_k", "1", points},
      {"array", "Depth", "1", points},
      {"array", "Depth-averaged_velocity", "1", points},
      {"array", "Residual_horizontal_velocity", "1", points},
  };
  EXPECT_EQ(vtk.arrays(), arrays);
  ASSERT_EQ(vtk.values.size(), static_cast<size_t>(m.grid.NoPoints));

  // x y z, u v w, p, k, depth, depth-averaged velocity, residual
  const auto u = cornerMeans(m, [&](int c) { return m.Cxvel[c]; });
  const auto v = cornerMeans(m, [&](int c) { return m.Cyvel[c]; });
  const auto w = cornerMeans(m, [&](int c) { return m.Czvel[c]; });
  const auto p = cornerMeans(m, [&](int c) { return m.Pres[c]; });
  const auto k = cornerMeans(m, [&](int c) { return m.Ckinen[c]; });
  const auto H = cornerMeans(m, [&](int c) { return std::hypot(m.Cxvel_res[c], m.Cyvel_res[c]); });
  selectOutputVariable(m, {0, 0, 0, 'D'});
  const auto D = cornerMeans(m, [&](int c) { return cellOutputValue(m, {0, 0, 0, 'D'}, c, 0.5); });
  double minX = 1e300;
  for (const auto& row : vtk.values) minX = std::min(minX, row.empty() ? minX : row[0]);
  double inflowU = 0.0;
  int inflowPoints = 0;
  for (int n = 1; n <= m.grid.NoPoints; ++n) {
    const std::vector<double>& row = vtk.values[static_cast<size_t>(n - 1)];
    ASSERT_EQ(row.size(), 11u) << "point " << n;
    EXPECT_TRUE(near(row[0], m.Px[n], 1e-6, 1e-6) && near(row[1], m.Py[n], 1e-6, 1e-6) &&
                near(row[2], m.Pz[n], 1e-6, 1e-6))
        << "point " << n;
    EXPECT_TRUE(near(row[3], u[n], 1e-6, 2e-6) && near(row[4], v[n], 1e-6, 2e-6) && near(row[5], w[n], 1e-6, 2e-6))
        << "velocity of point " << n;
    EXPECT_TRUE(near(row[6], p[n], 1e-5, 1e-9)) << "pressure of point " << n;
    EXPECT_TRUE(near(row[7], k[n], 1e-5, 1e-12)) << "k of point " << n;
    // the water stands at 10 m over a bed at 8 m
    EXPECT_TRUE(near(row[8], 2.0, 1e-6, 2e-6)) << "depth of point " << n;
    EXPECT_TRUE(near(row[9], D[n], 1e-5, 1e-12)) << "depth-averaged velocity of point " << n;
    EXPECT_TRUE(near(row[10], H[n], 1e-5, 1e-12)) << "horizontal residual of point " << n;
    if (std::fabs(row[0] - minX) < 1e-6) inflowU += row[3], ++inflowPoints;
  }

  // The inflow cross-section: 15 m wide, 2 m deep.
  int levels = 1;  // the points of a grid line: one above each cell of its column, and the bed
  for (int c = bottomCell(m, 2, 2); c > 0; c = m.Ccellt[c]) ++levels;
  ASSERT_EQ(inflowPoints, test::Reach::PointsJ * levels);
  const double width = 5.0 * (test::Reach::PointsJ - 1), depth = 10.0 - 8.0;
  const double expected = test::Reach::Discharge / (width * depth);
  EXPECT_NEAR(inflowU / inflowPoints, expected, 0.02 * expected);
}

// Columns 2..4 by 2..3 of 2 m x 1 m, two cells each: a plan of 5 x 4 points.
TEST(ParaView2DInVtk, ThePlanOfASmallChannelReadByVtksLegacyReader) {
  if (!vtkReadable()) GTEST_SKIP() << Python << " cannot import vtk (Debian's python3-vtk9)";
  test::BoxChannel box(test::boxShape(3, 2, 2, 2.0, 1.0, 1.0));
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  m.ctl.NoOutputVars = 3;
  m.ctl.OutputVar[0] = {0, 0, 0, 'D'};
  m.ctl.OutputVar[1] = {1, 0, 0, 'k'};
  m.ctl.OutputVar[2] = {0, 0, 0, 'y'};
  m.ctl.PlotLevel = 1;
  ASSERT_EQ(writeParaView2D(m, 0, 1), 0) << box.log();
  const VtkRead vtk = readWithVtk(box.dir / "ParaView2_n1.vtk", box.dir.path());

  EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"}));
  EXPECT_EQ(vtk.item("dataset"), (std::vector<std::string>{"dataset", "vtkStructuredGrid"}));
  EXPECT_EQ(vtk.item("dimensions"), (std::vector<std::string>{"dimensions", "5", "4", "1"}));
  EXPECT_EQ(vtk.item("points"), (std::vector<std::string>{"points", "20"}));
  const std::vector<std::vector<std::string>> arrays = {
      {"array", "Depth-averaged_velocity", "1", "20"},
      {"array", "Turbulent_k_1", "1", "20"},
      {"array", "Depth", "1", "20"},
      {"array", "Velocities", "3", "20"},
  };
  EXPECT_EQ(vtk.arrays(), arrays);
  ASSERT_EQ(vtk.values.size(), 20u);

  // x y z, D, k, depth, u v w; the points row by row, i fastest
  const double x[] = {0.0, 1.0, 3.0, 5.0, 6.0}, y[] = {0.0, 0.5, 1.5, 2.0};
  const int columnI[] = {2, 2, 3, 4, 4}, columnJ[] = {2, 2, 3, 3};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      const std::vector<double>& row = vtk.values[static_cast<size_t>(5 * j + i)];
      ASSERT_EQ(row.size(), 9u);
      EXPECT_NEAR(row[0], x[i], 1e-6);
      EXPECT_NEAR(row[1], y[j], 1e-6);
      EXPECT_NEAR(row[2], 0.0, 1e-6);  // the bed
      std::vector<int> cells;
      for (int c = bottomCell(m, columnI[i], columnJ[j]); c > 0; c = m.Ccellt[c]) cells.push_back(c);
      ASSERT_EQ(cells.size(), 2u);
      double half = 0.0, weighted = 0.0;
      for (int c : cells) half += m.Ckdist[c], weighted += std::hypot(m.Cxvel[c], m.Cyvel[c]) * m.Ckdist[c];
      EXPECT_TRUE(near(row[3], weighted / half, 1e-5, 1e-9)) << i << " " << j;
      EXPECT_TRUE(near(row[4], m.Ckinen[cells[0]], 1e-5, 1e-12)) << i << " " << j;
      EXPECT_TRUE(near(row[5], 1.0, 1e-6, 1e-9));  // water from 0 to 1 m
      const bool inner = i > 0 && i < 4 && j > 0 && j < 3;
      const int c = cells[0];
      const double u = inner ? m.Cxvel[c] : 0.0, v = inner ? m.Cyvel[c] : 0.0, w = inner ? m.Czvel[c] : 0.0;
      EXPECT_TRUE(near(row[6], u, 1e-6, 1e-6) && near(row[7], v, 1e-6, 1e-6) && near(row[8], w, 1e-6, 1e-6))
          << "velocity of point " << i << " " << j;
    }
}

// Three columns on the middle line j = 3 of a block of 3 x 3 columns, with
// one, two and three layers of two sizes.
TEST(ParaBed2DInVtk, TheLayersOfASmallStackReadByVtksLegacyReader) {
  if (!vtkReadable()) GTEST_SKIP() << Python << " cannot import vtk (Debian's python3-vtk9)";
  test::BoxChannel box(test::boxShape(3, 3, 1, 2.0, 1.0, 1.0, [](ControlVars& c) {
    c.NoSizes = 2;
    c.NoLayers = 3;
  }));
  Model& m = box.m;
  m.ctl.SedDiameter[1] = 0.01;
  m.ctl.SedDiameter[2] = 0.001;
  struct Layer {
    double thickness, coarse;
  };
  const std::vector<std::vector<Layer>> stacks = {
      {{0.5, 0.5}}, {{0.2, 1.0}, {0.3, 0.0}}, {{0.1, 0.25}, {0.2, 0.6}, {0.4, 0.0}}};
  for (int i = 2; i <= 4; ++i) {
    const int b = m.BcellIJ(i, 3);
    const auto& stack = stacks[static_cast<size_t>(i - 2)];
    m.Bnolayers[b] = static_cast<int>(stack.size()) - 1;
    for (size_t l = 0; l < stack.size(); ++l) {
      m.BSedDistrib(l, 0, b) = stack[l].thickness;
      m.BSedDistrib(l, 1, b) = stack[l].coarse;
      m.BSedDistrib(l, 2, b) = 1.0 - stack[l].coarse;
    }
  }
  ASSERT_EQ(writeParaBed2D(m, 1), 0) << box.log();
  const VtkRead vtk = readWithVtk(box.dir / "ParaBed2D.vtk", box.dir.path());

  EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"}));
  EXPECT_EQ(vtk.item("dataset"), (std::vector<std::string>{"dataset", "vtkPolyData"}));
  EXPECT_EQ(vtk.item("points"), (std::vector<std::string>{"points", "24"}));
  EXPECT_EQ(vtk.item("cells"), (std::vector<std::string>{"cells", "6"}));
  EXPECT_EQ(vtk.item("celltypes"), (std::vector<std::string>{"celltypes", "9"}));  // quadrilaterals
  const std::vector<std::vector<std::string>> arrays = {
      {"cellarray", "Sediment_fraction_1", "1", "6"},
      {"cellarray", "Sediment_fraction_2", "1", "6"},
      {"cellarray", "D50", "1", "6"},
      {"cellarray", "Dominant_size", "1", "6"},
  };
  EXPECT_EQ(vtk.arrays("cellarray"), arrays);
  ASSERT_EQ(vtk.cellValues.size(), 6u);
  ASSERT_EQ(vtk.values.size(), 24u);
  size_t cell = 0;
  for (const auto& stack : stacks) {
    double volume = 0.0;  // the layers of a column fill its stack without gaps
    for (const Layer& layer : stack) {
      const std::vector<double>& row = vtk.cellValues[cell];
      ASSERT_EQ(row.size(), 9u);
      EXPECT_EQ(row[0], 4.0);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(row[1 + k], 4.0 * cell + k);
      const std::vector<double>& lower = vtk.values[static_cast<size_t>(row[1])];
      const std::vector<double>& upper = vtk.values[static_cast<size_t>(row[3])];
      EXPECT_NEAR(upper[2] - lower[2], layer.thickness, 1e-6);
      volume += (upper[0] - lower[0]) * (upper[2] - lower[2]);
      // the file's values as floats
      EXPECT_NEAR(row[5], layer.coarse, 1e-6);
      EXPECT_NEAR(row[6], 1.0 - layer.coarse, 1e-6);
      EXPECT_NEAR(row[5] + row[6], 1.0, 1e-6);
      EXPECT_NEAR(row[8], layer.coarse >= 0.5 ? 0.01 : 0.001, 1e-8);
      ++cell;
    }
    double thickness = 0.0;
    for (const Layer& layer : stack) thickness += layer.thickness;
    EXPECT_NEAR(volume, 2.0 * thickness, 1e-5);  // the columns are 2 m long
  }
}

}  // namespace
}  // namespace nivra
