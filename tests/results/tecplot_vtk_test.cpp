// The Tecplot files read back by VTK's Tecplot reader and the cross-section
// file by VTK's legacy reader (Debian's python3-vtk9 under Debian's
// /usr/bin/python3, through vtk_read_check.py), skipped when that Python
// cannot import vtk:
// - the finite-element file of a converged reach: the points and bricks of
//   the grid, bricks of positive volume that fill the reach's water, the
//   velocities of the 3-D ParaView file;
// - the plan file of block 1 and of a second block: a structured zone of
//   the plan points, the write label in the title, the water level as the
//   height; its SOLUTIONTIME line draws the reader's one warning;
// - a cross section of the reach: a polygon per cell, one field per record,
//   polygons that fill the wetted section and carry its discharge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/reach_case.h"
#include "vtk_read.h"

namespace nivra {
namespace {

using test::readWithVtk;
using test::VtkRead;
using test::VtkReader;

using Point = std::array<double, 3>;

// The signed volume of a brick (VTK's hexahedron: 0..3 the lower face
// counter-clockwise seen from above, 4..7 above them), as six tetrahedra
// around the diagonal from corner 0 to corner 6.
double brickVolume(const std::array<Point, 8>& p) {
  auto tet = [&](int a, int b, int c, int d) {
    Point u, v, w;
    for (int k = 0; k < 3; ++k) u[k] = p[b][k] - p[a][k], v[k] = p[c][k] - p[a][k], w[k] = p[d][k] - p[a][k];
    return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
            u[2] * (v[0] * w[1] - v[1] * w[0])) /
           6.0;
  };
  return tet(0, 1, 2, 6) + tet(0, 2, 3, 6) + tet(0, 3, 7, 6) + tet(0, 7, 4, 6) + tet(0, 4, 5, 6) + tet(0, 5, 1, 6);
}

std::unique_ptr<test::ReachRun> convergedLevelReach(const std::string& extra) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf(0.0));
  test::runCase(*r, test::reachControl("YHUW", 2, extra));
  EXPECT_EQ(r->code, 0) << r->log;
  EXPECT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  return r;
}

// The reach: 40 m long, 15 m wide, the water 2 m deep over a level bed.
constexpr double ReachLength = 40.0, ReachWidth = 15.0, ReachDepth = 2.0;

TEST(TecplotFEInVtk, AConvergedReachReadByVtksTecplotReader) {
  if (!test::vtkReadable()) GTEST_SKIP() << test::Python << " cannot import vtk (Debian's python3-vtk9)";
  auto r = convergedLevelReach("G 24 3 k 3 0 B 0 0 z 0 0\n");
  Model& m = *r->m;
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  ASSERT_EQ(writeTecplotFE(m, 0), 0);
  const VtkRead pv = readWithVtk(r->dir / "ParaView3U.vtk", r->dir.path());
  const VtkRead fe = readWithVtk(r->dir / "tecplfe.dat", r->dir.path(), VtkReader::Tecplot);

  EXPECT_EQ(fe.item("messages"), (std::vector<std::string>{"messages", "0"}));
  EXPECT_EQ(fe.item("dataset"), (std::vector<std::string>{"dataset", "vtkUnstructuredGrid"}));
  EXPECT_EQ(fe.item("points"), pv.item("points"));
  EXPECT_EQ(fe.item("points"), (std::vector<std::string>{"points", std::to_string(m.grid.NoPoints)}));
  EXPECT_EQ(fe.item("cells"), (std::vector<std::string>{"cells", std::to_string(m.grid.NoCells)}));
  EXPECT_EQ(fe.item("celltypes"), (std::vector<std::string>{"celltypes", "12"}));  // hexahedra only
  const std::vector<std::string> title = fe.item("title");
  ASSERT_EQ(title.size(), 2u);
  EXPECT_EQ(title[1].rfind("FE_", 0), 0u) << title[1];
  EXPECT_EQ(fe.item("zone").at(1).rfind("Discharge: ", 0), 0u);
  std::vector<std::vector<std::string>> arrays;
  const std::string points = std::to_string(m.grid.NoPoints);
  for (const char* name : {"X1", "X2", "X3", "Ux", "Uy", "No", "Turbulent k 3 ", "Bed slope ", "Bed level"})
    arrays.push_back({"array", name, "1", points});
  EXPECT_EQ(fe.arrays(), arrays);

  // x y z (VTK takes none of the variables as coordinates), X1 X2 X3 Ux Uy
  // No, k, slope, bed level
  ASSERT_EQ(fe.values.size(), static_cast<size_t>(m.grid.NoPoints));
  ASSERT_EQ(pv.values.size(), fe.values.size());
  for (size_t p = 0; p < fe.values.size(); ++p) {
    const std::vector<double>& row = fe.values[p];
    ASSERT_EQ(row.size(), 12u);
    EXPECT_NEAR(row[6], pv.values[p][3], 2e-6) << "Ux of point " << p;  // the 3-D file's velocity
    EXPECT_NEAR(row[7], pv.values[p][4], 2e-6) << "Uy of point " << p;
    EXPECT_EQ(row[8], 0.0);
    EXPECT_NEAR(row[11], 8.0, 1e-9) << "bed level at point " << p;
  }
  double volume = 0.0;
  ASSERT_EQ(fe.cellValues.size(), static_cast<size_t>(m.grid.NoCells));
  for (const std::vector<double>& cell : fe.cellValues) {
    ASSERT_EQ(cell.size(), 9u);
    ASSERT_EQ(cell[0], 8.0);
    std::array<Point, 8> corners;
    for (size_t k = 0; k < 8; ++k) {
      const std::vector<double>& row = fe.values.at(static_cast<size_t>(cell[1 + k]));
      corners[k] = {row[3], row[4], row[5]};
    }
    const double v = brickVolume(corners);
    EXPECT_GT(v, 0.0);
    volume += v;
  }
  EXPECT_NEAR(volume, ReachLength * ReachWidth * ReachDepth, 1e-3);
}

void setTitle(Model& m, const char* text) {
  m.ctl.Title.fill('\0');
  std::strncpy(m.ctl.Title.data() + 1, text, m.ctl.Title.size() - 2);
}

// Columns 2..4 by 2..3 of 2 m x 1 m, two cells each, the water at 1.5 m
// over a sloping bed; a second block of columns 3..4 by 3..3, whose j range
// begins one line after block 1's ends (not two).
TEST(TecplotPlanInVtk, ThePlansOfTwoBlocksReadByVtksTecplotReader) {
  if (!test::vtkReadable()) GTEST_SKIP() << test::Python << " cannot import vtk (Debian's python3-vtk9)";
  test::BoxChannelShape shape = test::boxShape(3, 2, 2, 2.0, 1.0, 1.0);
  shape.bedSlope = 0.05;
  shape.waterLevel = 1.5;
  test::BoxChannel box(shape);
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  setTitle(m, "Reach 1");
  m.ResultLabel = "Written from initial";
  m.ctl.NoOutputVars = 2;
  m.ctl.OutputVar[0] = {1, 0, 0, 'u'};
  m.ctl.OutputVar[1] = {0, 0, 0, 'z'};
  m.ctl.PlotLevel = m.ctl.MaxK + 1;
  GridState& g = m.grid;
  g.NoBlocks = 2;
  g.blocks[2] = g.blocks[1];
  g.blocks[2].level = 1;
  g.blocks[2].istart = 3, g.blocks[2].jstart = 3, g.blocks[2].jend = 3;
  struct Case {
    int view, I, J;
    std::vector<double> x, y;  // the plan points along i and along j
  };
  const Case cases[] = {
      {0, 5, 4, {0.0, 1.0, 3.0, 5.0, 6.0}, {0.0, 0.5, 1.5, 2.0}},
      {2, 4, 3, {2.0, 3.0, 5.0, 6.0}, {1.0, 1.5, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    m.ctl.NestedBlockView = c.view;
    ASSERT_EQ(writeTecplot2D(m, 1, 0), 0);
    const VtkRead vtk = readWithVtk(box.dir / "tecplot2.dat", box.dir.path(), VtkReader::Tecplot);
    const std::vector<std::string> messages = vtk.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("'SOLUTIONTIME' is currently unsupported"), std::string::npos) << messages[0];
    EXPECT_EQ(vtk.item("title"), (std::vector<std::string>{"title", "PLAN-2_Reach 1 Written from initial"}));
    EXPECT_EQ(vtk.item("dataset"), (std::vector<std::string>{"dataset", "vtkStructuredGrid"}));
    const std::vector<std::string> dimensions{"dimensions", std::to_string(c.I), std::to_string(c.J), "1"};
    EXPECT_EQ(vtk.item("dimensions"), dimensions);
    const std::string n = std::to_string(c.I * c.J);
    EXPECT_EQ(vtk.item("points"), (std::vector<std::string>{"points", n}));
    std::vector<std::vector<std::string>> arrays;
    for (const char* name : {"X1", "X2", "X3", "Ux", "Uy", "Horiz. velocity", "Bed level"})
      arrays.push_back({"array", name, "1", n});
    EXPECT_EQ(vtk.arrays(), arrays);
    ASSERT_EQ(vtk.values.size(), static_cast<size_t>(c.I * c.J));
    for (int j = 0; j < c.J; ++j)
      for (int i = 0; i < c.I; ++i) {
        const std::vector<double>& row = vtk.values[static_cast<size_t>(c.I * j + i)];
        ASSERT_EQ(row.size(), 10u);
        EXPECT_NEAR(row[3], c.x[static_cast<size_t>(i)], 1e-6);
        EXPECT_NEAR(row[4], c.y[static_cast<size_t>(j)], 1e-6);
        EXPECT_NEAR(row[5], 1.5, 1e-6);  // the water level
        EXPECT_NEAR(row[9], -0.05 * row[3], 1e-6);  // the bed under the plan point
      }
  }
}

// Grid line 3 of the reach (columns 3, 2..4): a polygon per cell filling
// the wetted section, whose horizontal speed times area carries the
// discharge; the names of the residuals, the potential concentration and
// the grain size hold an underscore where a blank would split the field line.
TEST(ParaCrossInVtk, ACrossSectionOfTheReachReadByVtksLegacyReader) {
  if (!test::vtkReadable()) GTEST_SKIP() << test::Python << " cannot import vtk (Debian's python3-vtk9)";
  auto r = convergedLevelReach("F 265 0.05\nG 24 5 H 0 0 W 0 0 O 0 0 a 1 0 V 0 0\n");
  Model& m = *r->m;
  ASSERT_EQ(writeParaCross(m, 1, 3), 0);
  const VtkRead vtk = readWithVtk(r->dir / "ParaCross_1_3.vtk", r->dir.path());
  int n = 0;
  for (int j = 2; j <= test::Reach::PointsJ; ++j)
    for (int c = bottomCell(m, 3, j); c > 0; c = m.Ccellt[c]) ++n;
  ASSERT_GT(n, 0);
  EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"}));
  EXPECT_EQ(vtk.item("dataset"), (std::vector<std::string>{"dataset", "vtkPolyData"}));
  EXPECT_EQ(vtk.item("points"), (std::vector<std::string>{"points", std::to_string(4 * n)}));
  EXPECT_EQ(vtk.item("cells"), (std::vector<std::string>{"cells", std::to_string(n)}));
  EXPECT_EQ(vtk.item("celltypes"), (std::vector<std::string>{"celltypes", "9"}));  // quadrilaterals
  std::vector<std::vector<std::string>> arrays;
  for (const char* name : {"Residual_horizontal_velocity", "Residual_vertical_velocity", "Potential_bed_concentration",
                           "D_5_level1", "Horiz_velocity"})
    arrays.push_back({"cellarray", name, "1", std::to_string(n)});
  arrays.insert(arrays.begin(), {"cellarray", "Velocity", "3", std::to_string(n)});
  EXPECT_EQ(vtk.arrays("cellarray"), arrays);

  double area = 0.0, discharge = 0.0;
  ASSERT_EQ(vtk.cellValues.size(), static_cast<size_t>(n));
  for (const std::vector<double>& cell : vtk.cellValues) {
    ASSERT_EQ(cell.size(), 1u + 4u + 3u + 5u);
    double a = 0.0;  // the shoelace formula in the plane of the section (x along it, z up)
    for (size_t k = 0; k < 4; ++k) {
      const auto& p = vtk.values.at(static_cast<size_t>(cell[1 + k]));
      const auto& q = vtk.values.at(static_cast<size_t>(cell[1 + (k + 1) % 4]));
      a += 0.5 * (p[0] * q[2] - q[0] * p[2]);
    }
    EXPECT_GT(a, 0.0);
    area += a;
    discharge += a * cell[12];
  }
  EXPECT_NEAR(area, ReachWidth * ReachDepth, 1e-4);
  EXPECT_NEAR(discharge, test::Reach::Discharge, 0.01 * test::Reach::Discharge);
}

}  // namespace
}  // namespace nivra
